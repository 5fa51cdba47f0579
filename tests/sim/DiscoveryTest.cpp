// The discovery responder, spoken to over loopback on a port of its own. A
// console's socket holds 127.0.0.1 itself, so unicast searches go to another
// loopback address, where only the stand-in's 0.0.0.0 socket listens.
#include <gtest/gtest.h>

#include "tests/sim/SoapCall.h"
#include "tests/support/UdpProbe.h"

using namespace pelvane::test;

namespace {

constexpr std::string_view kSearch = "IPSSOAP:FND:";
constexpr std::string_view kKernelVersion =
    R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)";

TEST(SimDiscovery, AnswersTheSearchRequestOnly) {
  const uint16_t port = freeUdpPort();
  SimProcess sim({"--discovery-port", std::to_string(port)});
  UdpProbe console("127.0.0.1", port, true);
  for (const char* ignored : {"IPSSOAP:SRV:3773:", "ipssoap:FND:", "IPSSOAP:FND", "hello"})
    console.sendTo("127.0.0.2", port, ignored);
  console.sendTo("127.0.0.2", port, kSearch);
  const auto answer = console.receiveFrom();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->text, "IPSSOAP:SRV:" + std::to_string(sim.port()) + ":");
  EXPECT_EQ(console.receive(300), std::nullopt) << "nothing else was answered";
}

// Bound to loopback (the default), the stand-in answers from 127.0.0.1, so
// what a console on this machine lists is an address that takes calls.
TEST(SimDiscovery, FoundOnLoopbackWhereItTakesCalls) {
  const std::pair<const char*, void (*)(UdpProbe&, uint16_t)> searches[] = {
      {"unicast to 127.0.0.2",
       [](UdpProbe& s, uint16_t port) { s.sendTo("127.0.0.2", port, kSearch); }},
      {"limited broadcast", [](UdpProbe& s, uint16_t port) { s.broadcast("lo", port, kSearch); }},
  };
  for (const auto& [name, search] : searches) {
    SCOPED_TRACE(name);
    const uint16_t port = freeUdpPort();
    SimProcess sim({"--discovery-port", std::to_string(port)});
    UdpProbe console("127.0.0.1", port, true);
    search(console, port);
    const auto answer = console.receiveFrom();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sender, "127.0.0.1");
    EXPECT_EQ(answer->text, "IPSSOAP:SRV:" + std::to_string(sim.port()) + ":");

    const Answer called = SoapClient(answer->sender, sim.port())
                              .call("IIPSSimpleKernel", "GetKernelVersion", kKernelVersion);
    EXPECT_EQ(called.status, 200);
    EXPECT_FALSE(called.isFault()) << called.text;
  }
}

TEST(SimDiscovery, CarriesOnWithHttpWhenThePortIsTaken) {
  UdpProbe holder("127.0.0.1", 0, false);  // bound without address reuse
  SimProcess sim({"--discovery-port", std::to_string(holder.port())});
  EXPECT_TRUE(sim.waitForLine([](const std::string& l) {
    return l.starts_with("pelvane-sim: warning: no discovery responder:");
  }));
  SoapClient client(sim);
  EXPECT_EQ(client.call("IIPSSimpleKernel", "GetKernelVersion", kKernelVersion).status, 200);
}

}  // namespace
