// `pelvane-cli discover` on loopback: the search goes to the loopback
// broadcast address on a free port, where the stand-in or the test answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "CliProcess.h"
#include "SimProcess.h"
#include "discovery/UdpProbe.h"

using Json = nlohmann::ordered_json;
using pelvane::test::CliRun;
using pelvane::test::runCli;
using pelvane::test::SimProcess;
using pelvane::testing::freeUdpPort;
using pelvane::testing::UdpProbe;

namespace {

// Every socket on the port gets a broadcast; a unicast goes to one of them.
constexpr const char* kLoopbackBroadcast = "127.255.255.255";

CliRun discover(uint16_t port, std::vector<std::string> options = {}) {
  std::vector<std::string> args{"discover",          "--wait",           "1",
                                "--broadcast",       kLoopbackBroadcast, "--discovery-port",
                                std::to_string(port)};
  args.insert(args.end(), options.begin(), options.end());
  return runCli(args);
}

}  // namespace

TEST(DiscoverCommand, FindsTheStandInAsTextAndAsJson) {
  const uint16_t port = freeUdpPort();
  const SimProcess sim({"--discovery-port", std::to_string(port)});

  const CliRun text = discover(port);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "127.0.0.1:" + std::to_string(sim.port()) + "\n");

  const CliRun json = discover(port, {"--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(Json::parse(json.out), Json::array({{{"host", "127.0.0.1"}, {"port", sim.port()}}}));
}

// A port is printed as a number only when it reads back as the same text.
TEST(DiscoverCommand, JsonKeepsAnyOtherPortAsTheTextReceived) {
  const uint16_t port = freeUdpPort();
  const UdpProbe server("0.0.0.0", port);
  const char* ports[] = {"3774", "0", "65535", "65536", "03774", "+80", "-1", " 80", "abc", ""};
  std::thread answering([&] {
    if (server.receive(10000) != "IPSSOAP:FND:") return;
    for (const char* p : ports)
      server.sendTo("127.0.0.1", port, "IPSSOAP:SRV:" + std::string(p) + ":");
  });
  const CliRun run = discover(port, {"--json"});
  answering.join();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json expected = Json::parse(R"([
    {"host": "127.0.0.1", "port": 3774}, {"host": "127.0.0.1", "port": 0},
    {"host": "127.0.0.1", "port": 65535}, {"host": "127.0.0.1", "port": "65536"},
    {"host": "127.0.0.1", "port": "03774"}, {"host": "127.0.0.1", "port": "+80"},
    {"host": "127.0.0.1", "port": "-1"}, {"host": "127.0.0.1", "port": " 80"},
    {"host": "127.0.0.1", "port": "abc"}, {"host": "127.0.0.1", "port": ""}])");
  EXPECT_EQ(Json::parse(run.out), expected);
}
