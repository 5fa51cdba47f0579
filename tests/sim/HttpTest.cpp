// The HTTP side: keep-alive, and each fault the command line can inject.
#include <gtest/gtest.h>

#include <chrono>
#include <pugixml.hpp>
#include <thread>

#include "tests/sim/RawHttp.h"
#include "tests/sim/SoapCall.h"

using namespace pelvane::test;

namespace {

const std::string kVersionRequest =
    envelope(R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)");
// The second argument is passed through to envelope as it stands; only the GetSettings injection
// tests use this request.
const std::string kSettingsRequest =
    envelope(R"(<NS1:GetSettings xmlns:NS1="urn:UIPSModuleTypes-IIPSQuillfern"/>)", 23456);

// True only when pugixml parses the whole text without error, which is how a real answer is told
// apart from one damaged by --inject-malformed.
bool wellFormed(const std::string& text) {
  pugi::xml_document doc;
  return bool(doc.load_string(text.c_str()));
}

// Finds "Name: " in the raw header block and returns the text up to the next CRLF, or an empty
// string when the header is absent. For headers "Content-Type: text/plain\r\n", start lands just
// after ": " and the result is "text/plain".
std::string header(const RawResponse& r, const std::string& name) {
  const auto at = r.headers.find(name + ": ");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 2;
  return r.headers.substr(start, r.headers.find("\r\n", start) - start);
}

// A fresh connection per call, so each injection test sees the first and only answer on that
// connection.
RawResponse version(const SimProcess& sim) {
  RawConnection connection(sim.port());
  connection.post("IIPSSimpleKernel", "GetKernelVersion", kVersionRequest);
  return connection.receive();
}

// Three calls on one connection, each answered and none followed by a close: keep-alive holds
// across calls.
TEST(SimHttp, ServesSeveralCallsOnOneConnection) {
  SimProcess sim;
  RawConnection connection(sim.port());
  for (int i = 0; i < 3; ++i) {
    connection.post("IIPSSimpleKernel", "GetKernelVersion", kVersionRequest);
    const RawResponse r = connection.receive();
    ASSERT_EQ(r.status, 200) << "call " << i;
    EXPECT_FALSE(r.closed) << "call " << i;
    EXPECT_TRUE(wellFormed(r.body));
  }
}

TEST(SimHttp, InjectedStatusAnswersASmallText) {
  SimProcess sim({"--inject-status", "503"});
  const RawResponse r = version(sim);
  EXPECT_EQ(r.status, 503);
  EXPECT_EQ(header(r, "Content-Type"), "text/plain");
  EXPECT_EQ(r.body, "Injected HTTP status 503\n");
}

TEST(SimHttp, InjectedContentTypeKeepsTheAnswer) {
  SimProcess sim({"--inject-content-type", "text/html"});
  const RawResponse r = version(sim);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(header(r, "Content-Type"), "text/html");
  EXPECT_NE(r.body.find("GetKernelVersionResponse"), std::string::npos);
}

TEST(SimHttp, InjectedMalformedAnswerIsNoWellFormedXml) {
  SimProcess sim({"--inject-malformed"});
  const RawResponse r = version(sim);
  EXPECT_EQ(r.status, 200);
  EXPECT_NE(r.body.find("GetKernelVersionResponse"), std::string::npos);
  EXPECT_FALSE(wellFormed(r.body));
}

// With Content-Length announced as, say, 800, only 400 body bytes arrive and then the connection
// closes.
TEST(SimHttp, InjectedTruncationSendsHalfOfTheAnnouncedAnswer) {
  SimProcess sim({"--inject-truncated"});
  const RawResponse r = version(sim);
  EXPECT_EQ(r.status, 200);
  ASSERT_TRUE(r.contentLength);
  EXPECT_EQ(r.body.size(), *r.contentLength / 2);
  EXPECT_TRUE(r.closed);
}

TEST(SimHttp, InjectedDropClosesWithoutAnswer) {
  SimProcess sim({"--inject-drop", "--log"});
  const RawResponse r = version(sim);
  // Status 0 means no status line was read at all before the close.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.closed);
  // The call was read and logged all the same.
  EXPECT_TRUE(sim.waitForLine(
      [](const std::string& l) { return l == "IIPSSimpleKernel.GetKernelVersion none"; }));
}

// Measured around the whole call, so the 300 ms lower bound holds whatever the connect time adds.
TEST(SimHttp, InjectedDelayHoldsTheAnswerBack) {
  SimProcess sim({"--inject-delay", "300"});
  const auto start = std::chrono::steady_clock::now();
  const RawResponse r = version(sim);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(r.status, 200);
}

TEST(SimHttp, ShutdownEndsAPendingDelay) {
  // A delay of 600000 ms is far longer than the test may wait, so the call can only end when stop
  // makes the server close it.
  SimProcess sim({"--inject-delay", "600000", "--log"});
  std::thread caller([&] { version(sim); });
  // The call is logged as it is read, before the delay.
  EXPECT_TRUE(sim.waitForLine(
      [](const std::string& l) { return l == "IIPSSimpleKernel.GetKernelVersion none"; }));
  // The caller thread blocks in version until the server shuts down, so join comes only after
  // stop.
  EXPECT_EQ(sim.stop(), 0) << "ended by SIGTERM, not killed";
  caller.join();
}

TEST(SimHttp, InjectionCanBeLimitedToOneOperation) {
  // --inject-op matches either the bare operation name or Service.Operation; in both cases the
  // kernel version call is untouched and only GetSettings gets the injected 404.
  for (const char* name : {"GetSettings", "IIPSQuillfern.GetSettings"}) {
    SCOPED_TRACE(name);
    SimProcess sim({"--inject-status", "404", "--inject-op", name});
    EXPECT_EQ(version(sim).status, 200);
    RawConnection connection(sim.port());
    connection.post("IIPSQuillfern", "GetSettings", kSettingsRequest);
    EXPECT_EQ(connection.receive().status, 404);
  }
  // A qualified name for another service does not match, even though the operation name is the
  // same.
  SimProcess sim({"--inject-status", "404", "--inject-op", "IIPSObjectManager.GetSettings"});
  RawConnection connection(sim.port());
  connection.post("IIPSQuillfern", "GetSettings", kSettingsRequest);
  EXPECT_EQ(connection.receive().status, 200) << "another service's operation of that name";
}

}  // namespace
