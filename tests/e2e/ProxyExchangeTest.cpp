// The typed proxies against the stand-in: the kernel connection, the module
// proxy with its instance header, in-out parameters and failures.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;

namespace {

// Builds a proxy for module instance `instance` and appends the text of each request it sends to
// `requests`; the callback holds a reference, so `requests` must outlive the proxy, and the answer
// text is ignored.
std::shared_ptr<IIPSQuillfern> moduleProxy(uint16_t instance, std::vector<std::string>& requests) {
  auto rio = CreateServiceProxy("IIPSQuillfern", instance);
  rio->OnExchange = [&requests](std::string_view request, std::string_view) {
    requests.emplace_back(request);
  };
  return Bind<IIPSQuillfern>(rio);
}

// Counts the matches of `pattern` in `text` by walking a regex iterator from the first match to
// the end.
std::size_t count(const std::string& text, const std::regex& pattern) {
  return std::distance(std::sregex_iterator(text.begin(), text.end(), pattern),
                       std::sregex_iterator());
}

// The instance header entries of one request, with the ID each carries.
std::vector<std::string> headerIds(const std::string& request) {
  // Accepts any namespace prefix number and captures the decimal ID. It is static, so the pattern
  // is compiled once for all calls.
  static const std::regex entry(
      R"(<NS\d+:TIDHeader xsi:type="NS\d+:TIDHeader">\s*<ID xsi:type="xsd:int">(\d+)</ID>)");
  std::vector<std::string> ids;
  for (auto it = std::sregex_iterator(request.begin(), request.end(), entry);
       it != std::sregex_iterator(); ++it)
    ids.push_back((*it)[1]);
  return ids;
}

}  // namespace

TEST(ProxyExchange, KernelConnectionCallsThroughTypedMethods) {
  test::SimProcess sim;
  ServerHost = sim.host();
  ServerPort = sim.port();
  std::shared_ptr<IIPSKernel> kernel = std::make_shared<TIPSKernel>();

  EXPECT_GT(kernel->GetSimpleKernel()->GetKernelVersion(), 0);

  auto objects = kernel->GetObjectManager();
  TIPSIDs ids = objects->GetObjectList();
  ASSERT_FALSE(ids.empty());
  TIPSObjects records = objects->GetObjects(ids);
  ASSERT_EQ(records.size(), ids.size());
  // Records come back in the order of the IDs asked for, checked index by index.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(records[i]->ObjectID, ids[i]);
  EXPECT_EQ(objects->GetObjects({}).size(), ids.size());  // an empty list answers every object

  bool base64 = false;
  // `base64` is passed by reference as an in-out flag; only the call succeeding is checked.
  kernel->GetVariableManager()->ReadVariableStringEx(40001, base64);
  auto info = std::make_unique<TIPSExecuteInfo>();
  // Keeps the raw address so the check below can tell that the proxy swapped in a new record
  // rather than filling the one passed.
  TIPSExecuteInfo* passed = info.get();
  kernel->GetScriptEngine()->ExecuteScriptEx(12, u"test", true, info);
  ASSERT_NE(info, nullptr);
  EXPECT_NE(info.get(), passed);  // replaced by the record from the answer
}

TEST(ProxyExchange, ModuleSettingsRoundTripWithTheInstanceHeader) {
  test::SimProcess sim({"--log"});
  ServerHost = sim.host();
  ServerPort = sim.port();
  std::vector<std::string> requests;
  auto module = moduleProxy(test::kSimQuillfernInstance, requests);

  TQuillfernSettings settings;
  settings.Sender = u"Zoë <mail@example.com> & co";
  settings.SMTPPort = -25;
  settings.POP3Auth = true;
  settings.PSScript = u"112";
  settings.PSTime = 0;
  module->SetSettings(&settings);
  std::unique_ptr<TQuillfernSettings> back = module->GetSettings();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Sender, settings.Sender);
  EXPECT_EQ(back->SMTPPort, -25);
  EXPECT_TRUE(back->POP3Auth);
  EXPECT_EQ(back->PSScript, u"112");
  EXPECT_TRUE(back->SMTPHost.empty());

  // One SetSettings and one GetSettings; each must carry exactly one header entry with the
  // instance ID.
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& r : requests) EXPECT_EQ(headerIds(r), std::vector<std::string>{"23456"});
  EXPECT_TRUE(
      sim.waitForLine([](const std::string& l) { return l == "IIPSQuillfern.GetSettings 23456"; }));
}

TEST(ProxyExchange, InstanceHeaderTravelsOnceOnEveryRequestAlsoAfterFailures) {
  // UpTime fails at the transport, Idle answers garbage: both must leave the
  // header in place for the next request.
  test::SimProcess dropping({"--inject-drop", "--inject-op", "UpTime"});
  ServerHost = dropping.host();
  ServerPort = dropping.port();
  std::vector<std::string> requests;
  auto module = moduleProxy(40000, requests);
  EXPECT_THROW(module->UpTime(u"10.0.0.1"), ESOAPHTTPException);
  // The first failure is at the transport, the second an error answered by the server; the third
  // request shows the header is still present once after both.
  EXPECT_THROW(module->GetClients(), ERemotableException);  // 40000 names no instance
  EXPECT_THROW(module->UpTime(u"10.0.0.1"), ESOAPHTTPException);
  ASSERT_EQ(requests.size(), 3u);
  for (const std::string& r : requests) EXPECT_EQ(headerIds(r), std::vector<std::string>{"40000"});

  test::SimProcess garbling({"--inject-malformed", "--inject-op", "Idle"});
  ServerPort = garbling.port();
  requests.clear();
  auto other = moduleProxy(test::kSimQuillfernInstance, requests);
  EXPECT_THROW(other->Idle(u"10.0.0.1"), EDOMParseError);
  // A call after the parse error still works, so a bad answer leaves the proxy usable.
  EXPECT_NO_THROW(other->GetClients());
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& r : requests) EXPECT_EQ(headerIds(r), std::vector<std::string>{"23456"});
}

TEST(ProxyExchange, ProxiesWithoutInstanceSendNoHeaderSection) {
  test::SimProcess sim;
  ServerHost = sim.host();
  ServerPort = sim.port();
  std::vector<std::string> requests;
  // Instance 0 gives a proxy that sends no header section.
  auto module = moduleProxy(0, requests);
  EXPECT_THROW(module->GetSettings(), ERemotableException);  // the stand-in wants the header

  TIPSKernel kernel;
  auto rio = ProxyOf(*kernel.GetSimpleKernel());
  // `requests` is shared with the module proxy above, so the two entries expected are its failed
  // GetSettings and this GetKernelVersion.
  rio->OnExchange = [&requests](std::string_view request, std::string_view) {
    requests.emplace_back(request);
  };
  kernel.GetSimpleKernel()->GetKernelVersion();
  ASSERT_EQ(requests.size(), 2u);
  for (const std::string& r : requests) EXPECT_EQ(count(r, std::regex("SOAP-ENV:Header")), 0u);
}

TEST(ProxyExchange, CallsToANonListeningPortFailAndTheKernelConnectionStillBuilds) {
  ServerHost = "127.0.0.1";
  ServerPort = 1;  // privileged and unused: nothing listens
  std::shared_ptr<IIPSKernel> kernel;
  // Building TIPSKernel must not throw when nothing listens; only the call fails.
  ASSERT_NO_THROW(kernel = std::make_shared<TIPSKernel>());
  try {
    kernel->GetSimpleKernel()->GetKernelVersion();
    ADD_FAILURE() << "a call without a server succeeded";
  } catch (const ESOAPHTTPException& e) {
    // The message ends with the URL and SOAPAction of the failed call, and StatusCode is 0 because
    // no HTTP answer arrived.
    EXPECT_TRUE(std::string(e.what()).ends_with(
        " - URL:http://127.0.0.1:1/soap/IIPSSimpleKernel - "
        "SOAPAction:urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion"))
        << e.what();
    EXPECT_EQ(e.StatusCode, 0);
  }
}
