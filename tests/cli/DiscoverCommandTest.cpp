// `pelvane-cli discover` on loopback: the search goes to the loopback
// broadcast address on a free port, where the stand-in or the test answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/HostileInput.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UdpProbe.h"

using Json = nlohmann::ordered_json;
using pelvane::test::CliRun;
using pelvane::test::freeUdpPort;
using pelvane::test::runCli;
using pelvane::test::SimProcess;
using pelvane::test::UdpProbe;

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

// Only a decimal port from 1 to 65535 makes an entry; anything else in the
// answer, terminal escapes and forged lines included, never reaches the output.
TEST(DiscoverCommand, HostileAnswersPrintNothingButValidServers) {
  const std::string datagrams[] = {
      pelvane::test::hostileInput("discovery_escape.bin"),
      "IPSSOAP:SRV:0:",
      "IPSSOAP:SRV:65536:",
      "IPSSOAP:SRV:+80:",
      "IPSSOAP:SRV:-1:",
      "IPSSOAP:SRV: 80:",
      "IPSSOAP:SRV:\xff\xfe:",
      "IPSSOAP:SRV::",
      "IPSSOAP:SRV:65535:",
      "IPSSOAP:SRV:03774:",
  };
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    const uint16_t port = freeUdpPort();
    const UdpProbe server("0.0.0.0", port);
    std::thread answering([&] {
      if (server.receive(10000) != "IPSSOAP:FND:") return;
      for (const std::string& d : datagrams) server.sendTo("127.0.0.1", port, d);
    });
    const CliRun run = json ? discover(port, {"--json"}) : discover(port);
    answering.join();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    if (json)
      EXPECT_EQ(Json::parse(run.out), Json::parse(R"([{"host": "127.0.0.1", "port": 65535},
                                                    {"host": "127.0.0.1", "port": 3774}])"));
    else
      EXPECT_EQ(run.out, "127.0.0.1:65535\n127.0.0.1:3774\n");
  }
}
