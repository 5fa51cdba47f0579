// Small requests that would make the stand-in build something huge: each is
// answered with a fault (or its excess dropped), the process stays small, and
// the next ordinary call is served. The inputs are made here, not stored.
#include <gtest/gtest.h>

#include <cstdlib>

#include "api/SessionMessages.h"
#include "api/soap/BuildBudget.h"
#include "sim/AnswerSize.h"
#include "sim/MessageSessions.h"
#include "tests/sim/SoapCall.h"
#include "tests/support/PeakMeasured.h"
#include "tests/support/SimProcess.h"

using namespace pelvane::test;

namespace {

// Far below what the copies would take without the limits (each input below
// would need well over 500 MB), far above the stand-in's own size.
constexpr long kMaxPeakKiB = 300 * 1024;

std::string operation(std::string_view name, std::string_view ns, std::string_view params) {
  return "<NS1:" + std::string(name) + " xmlns:NS1=\"" + std::string(ns) + "\">" +
         std::string(params) + "</NS1:" + std::string(name) + ">";
}

class SimHostileInput : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Under ASan freed memory is held back (up to 256 MB) before reuse; the
    // bound here is on what the stand-in keeps, so its quarantine is small.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(given ? given : "") + ":quarantine_size_mb=16";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
  }

  // The stand-in stayed small and still answers an ordinary call.
  static void expectSmallAndServing(const SimProcess& sim, SoapClient& client) {
    const long peak = sim.peakRssKiB(), now = sim.rssKiB();
    RecordProperty("peakRssKiB", std::to_string(peak));
    RecordProperty("rssKiB", std::to_string(now));
    EXPECT_LT(peak, kMaxPeakKiB);
    EXPECT_LT(now, kMaxPeakKiB);
    const Answer version =
        client.call("IIPSSimpleKernel", "GetKernelVersion",
                    "<NS1:GetKernelVersion xmlns:NS1=\"urn:UIPSTypes-IIPSSimpleKernel\"/>");
    EXPECT_EQ(version.status, 200) << version.text;
    EXPECT_STREQ(version.value().text().get(), "410");
  }
};

TEST_F(SimHostileInput, ManyReferencesToOneLongStringAreAClientFault) {
  SimProcess sim;
  SoapClient client(sim);
  // 3,000 items referring to one 100 KB string: some 170 KB of request for
  // 600 MB of copies.
  constexpr std::size_t kItems = 3000;
  std::string items;
  for (std::size_t i = 0; i < kItems; ++i) items += R"(<item href="#s"/>)";
  const std::string request =
      envelope(operation("GetModules", "urn:UIPSTypes-IIPSModuleLoader",
                         R"(<ModuleIDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string[)" +
                             std::to_string(kItems) + "]\">" + items + "</ModuleIDs>") +
               R"(<s id="s" xsi:type="xsd:string">)" + std::string(100000, 's') + "</s>");
  const Answer a = client.post("IIPSModuleLoader", "GetModules", request);
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.faultCode(), "SOAP-ENV:Client");
  EXPECT_NE(a.faultString().find("of parameter 'ModuleIDs': the request builds more than"),
            std::string::npos)
      << a.faultString();
  expectSmallAndServing(sim, client);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Requests whose parse tree, names or values would take many times their
// bytes: the stand-in's peak stays within 8 N + 1 MiB of a request of N bytes
// over what it held after an ordinary call, and the request is a client
// fault.
TEST_F(SimHostileInput, AnyShapeStaysWithinEightTimesItsBytes) {
  std::string ids;
  for (int i = 0; i < 3000000; ++i) ids += "<i id=\"" + std::to_string(i) + "\"/>";
  const std::string getObjects =
      operation("GetObjects", "urn:UIPSTypes-IIPSObjectManager",
                R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[1]">)"
                "<item>12</item></IDs>");
  struct Case {
    const char* name;
    std::string service, operation;
    std::string request;
  };
  const std::vector<Case> cases = {
      {"a variant of 2 M empty items", "IIPSModule", "RequestAction",
       envelope(operation("RequestAction", "urn:UIPSTypes-IIPSModule",
                          R"(<VariableIdent xsi:type="xsd:string">v</VariableIdent><Value>)" +
                              repeated("<i/>", 2000000) + "</Value>"))},
      {"16 M elements in a header entry nobody reads", "IIPSObjectManager", "GetObjects",
       envelopeOf("<X>" + repeated("<h/>", 16000000) + "</X>", getObjects)},
      {"3 M elements with an id", "IIPSObjectManager", "GetObjects",
       envelopeOf("<X>" + ids + "</X>", getObjects)},
      {"100,000 namespace declarations", "IIPSObjectManager", "GetObjects",
       envelopeOf(
           "<X " +
               [] {
                 std::string declarations;
                 for (int i = 0; i < 100000; ++i)
                   declarations += "xmlns:p" + std::to_string(i) + "=\"u\" ";
                 return declarations;
               }() +
               "/>",
           getObjects)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimProcess sim;
    SoapClient client(sim);
    // Millions of values read until the budget is spent take seconds, more
    // under the sanitizers.
    client.setReadTimeout(std::chrono::seconds(120));
    ASSERT_EQ(client
                  .call("IIPSSimpleKernel", "GetKernelVersion",
                        "<NS1:GetKernelVersion xmlns:NS1=\"urn:UIPSTypes-IIPSSimpleKernel\"/>")
                  .status,
              200);
    const long idle = sim.rssKiB();
    const Answer a = client.post(c.service, c.operation, c.request);
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.faultCode(), "SOAP-ENV:Client");
    EXPECT_NE(a.faultString().find("the request builds more than"), std::string::npos)
        << a.faultString().substr(0, 300);
    const long boundKiB = long((c.request.size() * pelvane::BuildBudget::kPerDocumentByte +
                                pelvane::BuildBudget::kAllowance) /
                               1024);
    if (kPeakMeasured) {
      EXPECT_LE(sim.peakRssKiB() - idle, boundKiB)
          << "peak " << sim.peakRssKiB() << " KiB, idle " << idle << " KiB, request "
          << c.request.size() << " bytes";
    }
  }
}

TEST_F(SimHostileInput, OneLongRecordAskedForOverAndOverIsAServerFault) {
  SimProcess sim({"--objects", "65535"});
  SoapClient client(sim);
  // 65,535 records written and read back take seconds, more under the
  // sanitizers.
  client.setReadTimeout(std::chrono::seconds(120));
  constexpr const char* kObjects = "urn:UIPSTypes-IIPSObjectManager";
  const Answer named = client.call(
      "IIPSObjectManager", "SetName",
      operation("SetName", kObjects,
                R"(<ID xsi:type="xsd:unsignedShort">12</ID><Name xsi:type="xsd:string">)" +
                    std::string(131072, 'n') + "</Name>"));
  ASSERT_EQ(named.status, 200) << named.faultString();

  // 65,535 times the object with the 128 KiB name: 8 GB of answer.
  auto askFor = [&](std::string_view operationName, std::string_view id) {
    std::string items;
    for (int i = 0; i < 65535; ++i) items += "<item>" + std::string(id) + "</item>";
    return client.call(
        "IIPSObjectManager", operationName,
        operation(
            operationName, kObjects,
            R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[65535]">)" +
                items + "</IDs>"));
  };
  const std::string tooLarge = "The answer would be larger than " +
                               std::to_string(pelvane::sim::kMaxAnswerBytes) +
                               " bytes, the most this server sends";
  for (std::string_view name : {"GetObjects", "GetLocations"}) {
    SCOPED_TRACE(name);
    const Answer a = askFor(name, "12");
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(a.faultCode(), "SOAP-ENV:Server");
    EXPECT_EQ(a.faultString(), tooLarge);
    expectSmallAndServing(sim, client);
  }
  // The same number of short records is answered: a script without
  // children (each child's ID in a list item adds its type's 28 bytes).
  const Answer small = askFor("GetObjects", "112");
  ASSERT_EQ(small.status, 200) << small.faultString();
  EXPECT_EQ(small.items(small.value()).size(), 65535u);
}

TEST_F(SimHostileInput, ManySessionsAndOneLargeWriteStaySmall) {
  SimProcess sim;
  SoapClient client(sim);
  constexpr const char* kServer = "urn:UIPSTypes-IIPSSOAPServer";
  std::vector<std::string> sessions;
  std::size_t refused = 0;
  for (int i = 0; i < 1000; ++i) {
    const Answer a =
        client.call("IIPSSOAPServer", "StartSession",
                    operation("StartSession", kServer, "<FilterType>ftExcludeFilter</FilterType>"));
    if (a.status == 200) {
      sessions.emplace_back(a.value().text().get());
      continue;
    }
    ++refused;
    EXPECT_EQ(a.faultCode(), "SOAP-ENV:Server");
    EXPECT_EQ(a.faultString(), "Too many message sessions: at most " +
                                   std::to_string(pelvane::sim::kDefaultMaxSessions) +
                                   " at a time, and one that is not polled ends by itself");
  }
  EXPECT_EQ(sessions.size(), pelvane::sim::kDefaultMaxSessions);
  EXPECT_EQ(refused, 1000 - pelvane::sim::kDefaultMaxSessions);

  // One 1 MB write, queued for every session.
  const Answer written =
      client.call("IIPSVariableManager", "WriteVariableString",
                  operation("WriteVariableString", "urn:UIPSTypes-IIPSVariableManager",
                            R"(<VariableID xsi:type="xsd:unsignedShort">40002</VariableID>)"
                            R"(<VarValue xsi:type="xsd:string">)" +
                                std::string(1 << 20, 'w') + "</VarValue>"));
  ASSERT_EQ(written.status, 200) << written.faultString();
  expectSmallAndServing(sim, client);

  const Answer polled = client.call(
      "IIPSSOAPServer", "GetSessionMessages",
      operation("GetSessionMessages", kServer,
                "<SessionID xsi:type=\"xsd:string\">" + sessions.back() + "</SessionID>"));
  ASSERT_EQ(polled.status, 200) << polled.faultString();
  const auto messages = polled.items(polled.value());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(std::string(property(polled, messages[0], "Data").text().get()).size(), std::size_t(1)
                                                                                        << 20);
}

}  // namespace
