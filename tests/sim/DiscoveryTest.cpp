// The discovery responder, spoken to over loopback on a port of its own.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SoapCall.h"

using namespace pelvane::test;

namespace {

// A UDP socket bound to 127.0.0.1:port, as the console's socket would be.
class UdpSocket {
 public:
  UdpSocket(uint16_t port, bool reuse) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = reuse ? 1 : 0;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = address("127.0.0.1", port);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~UdpSocket() { close(fd_); }
  bool bound() const { return bound_; }

  uint16_t port() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
  }
  void sendTo(const char* host, uint16_t port, std::string_view data) {
    sockaddr_in a = address(host, port);
    sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  std::optional<std::string> receive(int timeoutMs = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    char buffer[512];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    return n < 0 ? std::nullopt : std::optional(std::string(buffer, std::size_t(n)));
  }

 private:
  static sockaddr_in address(const char* host, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, host, &a.sin_addr);
    return a;
  }
  int fd_ = -1;
  bool bound_ = false;
};

uint16_t freeUdpPort() {
  return UdpSocket(0, false).port();
}

TEST(SimDiscovery, AnswersTheSearchRequestOnly) {
  const uint16_t port = freeUdpPort();
  SimProcess sim({"--discovery-port", std::to_string(port)});
  UdpSocket console(port, true);
  ASSERT_TRUE(console.bound());
  // The console's socket holds 127.0.0.1 itself, so the search goes to
  // another loopback address, where only the stand-in's 0.0.0.0 socket listens.
  for (const char* ignored : {"IPSSOAP:SRV:3773:", "ipssoap:FND:", "IPSSOAP:FND", "hello"})
    console.sendTo("127.0.0.2", port, ignored);
  console.sendTo("127.0.0.2", port, "IPSSOAP:FND:");
  EXPECT_EQ(console.receive(), "IPSSOAP:SRV:" + std::to_string(sim.port()) + ":");
  EXPECT_EQ(console.receive(300), std::nullopt) << "nothing else was answered";
}

TEST(SimDiscovery, CarriesOnWithHttpWhenThePortIsTaken) {
  UdpSocket holder(0, false);  // bound without address reuse
  SimProcess sim({"--discovery-port", std::to_string(holder.port())});
  EXPECT_TRUE(sim.waitForLine([](const std::string& l) {
    return l.starts_with("pelvane-sim: warning: no discovery responder:");
  }));
  SoapClient client(sim);
  EXPECT_EQ(client
                .call("IIPSSimpleKernel", "GetKernelVersion",
                      R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)")
                .status,
            200);
}

}  // namespace
