// Which searches the discovery responder answers, and from which address,
// for each kind of HTTP bind address, on a made-up host with three
// interfaces.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "sim/AnswerRoute.h"

using namespace pelvane::sim;

namespace {

in_addr_t ip(const char* text) {
  return inet_addr(text);
}

constexpr unsigned kLo = 1, kEth0 = 2, kEth1 = 3, kNoAddress = 4;

const std::vector<LocalAddress> kHost = {
    {kLo, ip("127.0.0.1"), ip("255.0.0.0")},
    {kEth0, ip("192.0.2.2"), ip("255.255.255.0")},
    {kEth1, ip("198.51.100.7"), ip("255.255.255.0")},
    {kEth1, ip("203.0.113.9"), ip("255.255.255.0")},
};

TEST(SimAnswerRoute, AnswersOnlyWhereTheHttpSideCanBeReached) {
  struct Case {
    const char* bound;
    const char* sender;
    unsigned arrival;
    std::optional<AnswerRoute> route;
  } cases[] = {
      // Loopback: this host only, answered from the bound address.
      {"127.0.0.1", "127.0.0.1", kLo, AnswerRoute{ip("127.0.0.1"), 0}},
      {"127.0.0.1", "192.0.2.2", kEth0, AnswerRoute{ip("127.0.0.1"), 0}},
      {"127.0.0.5", "127.0.0.1", kLo, AnswerRoute{ip("127.0.0.5"), 0}},
      {"127.0.0.1", "192.0.2.50", kEth0, std::nullopt},
      // Every interface: from the arrival interface's address on the
      // sender's subnet, else its first one.
      {"0.0.0.0", "192.0.2.50", kEth0, AnswerRoute{ip("192.0.2.2"), kEth0}},
      {"0.0.0.0", "203.0.113.40", kEth1, AnswerRoute{ip("203.0.113.9"), kEth1}},
      {"0.0.0.0", "10.1.1.1", kEth1, AnswerRoute{ip("198.51.100.7"), kEth1}},
      {"0.0.0.0", "127.0.0.1", kLo, AnswerRoute{ip("127.0.0.1"), 0}},
      {"0.0.0.0", "192.0.2.2", kEth0, AnswerRoute{ip("192.0.2.2"), 0}},
      {"0.0.0.0", "192.0.2.50", kNoAddress, std::nullopt},
      // One address: searches that came in where it lives, or from this host.
      {"192.0.2.2", "192.0.2.50", kEth0, AnswerRoute{ip("192.0.2.2"), kEth0}},
      {"192.0.2.2", "198.51.100.20", kEth1, std::nullopt},
      {"192.0.2.2", "127.0.0.1", kLo, AnswerRoute{ip("192.0.2.2"), 0}},
      {"192.0.2.2", "198.51.100.7", kEth1, AnswerRoute{ip("192.0.2.2"), 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bound) + " <- " + c.sender);
    EXPECT_EQ(answerRoute(ip(c.bound), {ip(c.sender), c.arrival}, kHost), c.route);
  }
}

}  // namespace
