// Clients that other SOAP toolkits make from the stand-in's WSDL documents,
// talking to the stand-in: gSOAP (wsdl2h, soapcpp2, then compiled) and suds.
// What they get back is checked against this library's own proxies.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Registry.h"
#include "api/soap/Text.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestDirectory.h"

using namespace pelvane;
namespace fs = std::filesystem;

namespace {

// Used twice: as one of the object IDs that GetObjects reads, and as the instance ID put into the
// module header for Quillfern calls. The test relies on the simulator holding an object with this
// ID that also answers the Quillfern module's calls.
constexpr uint16_t kInstance = 23456;
const fs::path kData = fs::path(PELVANE_TEST_DATA) / "wsdl";

// Each test gets its own SimProcess and a fresh temporary directory. The fetched WSDL files, the
// gSOAP sources generated from them and the compiled client all go into that directory.
class WsdlInterop : public ::testing::Test {
 protected:
  // Sets the library's ServerHost and ServerPort before any test body runs, so they already name
  // this test's simulator when the library's proxies are created for comparison.
  void SetUp() override {
    ServerHost = sim_.host();
    ServerPort = sim_.port();
  }

  std::string base() const { return "http://" + sim_.host() + ":" + std::to_string(sim_.port()); }

  // The served document of `service`, saved as DIR/<service>.wsdl.
  std::string fetch(const std::string& service) {
    httplib::Client client(sim_.host(), sim_.port());
    const auto answer = client.Get("/wsdl/" + service);
    // A missing answer or any status other than 200 throws, which ends the test as a failure
    // before any tool runs.
    if (!answer || answer->status != 200) throw std::runtime_error("no WSDL for " + service);
    const fs::path file = dir_ / (service + ".wsdl");
    // The file is written in binary mode, so the served bytes reach wsdl2h unchanged; the returned
    // path goes straight onto its command line.
    std::ofstream(file, std::ios::binary) << answer->body;
    return file.string();
  }

  // in("") gives the directory with a trailing separator; it serves as soapcpp2's output directory
  // and as the compiler's include path.
  std::string in(const std::string& file) const { return (dir_ / file).string(); }

  // Runs a tool; fails the test with its output when it fails.
  static test::CliRun tool(const std::string& binary, const std::vector<std::string>& args) {
    test::CliRun run = test::runProgram(binary, args);
    // This uses EXPECT rather than ASSERT, because ASSERT cannot be used in a function that
    // returns a value. A failing step is recorded and the run is still returned, and callers check
    // HasFailure() after their chain of steps.
    EXPECT_EQ(run.exitCode, 0) << binary << "\n" << run.out << run.err;
    return run;
  }

  test::SimProcess sim_;
  const test::TestDirectory tmp_{"pelvane-interop"};
  // This is declared after tmp_ because it is initialized from tmp_, and members are initialized
  // in declaration order.
  const fs::path& dir_ = tmp_.path();
};

// Splits on '\n' only, so a trailing newline adds no empty entry: "a\nb\n" gives {"a", "b"}.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

}  // namespace

TEST_F(WsdlInterop, GsoapClientListsReadsAndWritesThroughTheDocuments) {
  const std::string objects = fetch("IIPSObjectManager");
  const std::string module = fetch("IIPSQuillfern");
  tool(PELVANE_WSDL2H,
       {"-t", (kData / "typemap.dat").string(), "-o", in("api.h"), objects, module});
  // -C makes client code only, -x skips sample XML messages, and -j makes proxy classes that hold
  // a soap pointer, which the client passes to its fault printer.
  tool(PELVANE_SOAPCPP2, {"-j", "-C", "-x", "-I" PELVANE_GSOAP_IMPORT, "-d", in(""), in("api.h")});
  tool(PELVANE_CXX,
       {"-std=c++17", "-w", "-I", in(""), (kData / "GsoapClient.cpp").string(), in("soapC.cpp"),
        in("soapIIPSObjectManagerBindingProxy.cpp"), in("soapIIPSQuillfernBindingProxy.cpp"),
        "-lgsoap++", "-o", in("gsoap_client")});
  // All three steps run even if an earlier one failed, so this one check stops the test before the
  // client is run.
  ASSERT_FALSE(HasFailure());

  // What this library's proxies see, for comparison.
  auto manager = Bind<IIPSObjectManager>(CreateServiceProxy("IIPSObjectManager", 0));
  const TIPSIDs ids = manager->GetObjectList();
  ASSERT_GE(ids.size(), 3u);
  // Takes the first ID, kInstance and the last ID; ids {1..50} would give {1, 23456, 50}. The
  // check above keeps the first and last distinct.
  const TIPSIDs wanted{ids.front(), kInstance, ids.back()};
  const TIPSObjects records = manager->GetObjects(wanted);

  // The sender has non-ASCII letters and the characters XML escapes, so one round trip checks both
  // UTF-8 handling and escaping.
  const std::string sender = "gSOAP <Grüße & mehr>";
  std::vector<std::string> args{std::to_string(kInstance), sender, "2525"};
  for (uint16_t id : wanted) args.push_back(std::to_string(id));
  const test::CliRun run = tool(in("gsoap_client"), args);
  const std::vector<std::string> out = lines(run.out);
  // The client prints one "list" line, one line per wanted ID and one "settings" line; three IDs
  // give 5 lines.
  ASSERT_EQ(out.size(), 2 + wanted.size()) << run.out << run.err;

  std::string list = "list";
  for (uint16_t id : ids) list += " " + std::to_string(id);
  EXPECT_EQ(out[0], list);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TIPSObject& o = *records[i];
    // The gSOAP client prints the enumeration's name, so the names in this library's type table
    // must agree with the ones wsdl2h generated.
    EXPECT_EQ(out[1 + i],
              "object " + std::to_string(o.ObjectID) + " " + std::to_string(o.ParentID) + " " +
                  typeOf<TIPSObjectType>().members[o.ObjectType] + " " + toUtf8(o.ObjectName));
  }
  // Apart from the sender and port, these values are the constants that GsoapClient.cpp writes
  // before reading them back.
  EXPECT_EQ(out.back(), "settings " + sender + "|mail.test|2525|user|pass|true|pop.test|7|42");

  // The stand-in keeps what gSOAP set: this library reads it back.
  auto quillfern = Bind<IIPSQuillfern>(CreateServiceProxy("IIPSQuillfern", kInstance));
  const std::unique_ptr<TQuillfernSettings> settings = quillfern->GetSettings();
  ASSERT_TRUE(settings);
  EXPECT_EQ(toUtf8(settings->Sender), sender);
  EXPECT_EQ(settings->SMTPPort, 2525);
  EXPECT_TRUE(settings->POP3Auth);
  EXPECT_EQ(settings->PSTime, 42);
}

TEST_F(WsdlInterop, SudsClientCallsThroughTheServedDocuments) {
  auto quillfern = Bind<IIPSQuillfern>(CreateServiceProxy("IIPSQuillfern", kInstance));
  TQuillfernSettings mine;
  mine.Sender = fromUtf8("suds <Grüße>");
  mine.SMTPHost = u"smtp.test";
  mine.SMTPPort = 587;
  mine.POP3Auth = true;
  mine.PSTime = 17;
  // The settings are written before the script runs, so the script's GetSettings call must return
  // exactly these values.
  quillfern->SetSettings(&mine);

  const test::CliRun run = tool(
      PELVANE_PYTHON, {(kData / "suds_client.py").string(), base(), std::to_string(kInstance)});
  // tool() only records a failure; this stops the test before it parses the output of a failed
  // script.
  ASSERT_EQ(run.exitCode, 0);
  const nlohmann::json answer = nlohmann::json::parse(run.out);
  auto kernel = Bind<IIPSSimpleKernel>(CreateServiceProxy("IIPSSimpleKernel", 0));
  EXPECT_EQ(answer["version"], kernel->GetKernelVersion());
  const nlohmann::json& settings = answer["settings"];
  EXPECT_EQ(settings["Sender"], "suds <Grüße>");
  EXPECT_EQ(settings["SMTPHost"], "smtp.test");
  EXPECT_EQ(settings["SMTPPort"], 587);
  EXPECT_EQ(settings["POP3Auth"], true);
  EXPECT_EQ(settings["PSTime"], 17);
  // Comparing the count against the type's properties catches any field that suds drops or adds.
  EXPECT_EQ(settings.size(), typeOf<TQuillfernSettings>().properties.size());
}

// gSOAP reads every served document as RPC style and SOAP-encoded, with the
// SOAP action of each of the 220 operations as the registration table has it,
// and binds the instance header from the request of every module operation.
TEST_F(WsdlInterop, GsoapReadsEveryServiceWithItsActions) {
  std::vector<std::string> args{"-o", in("all.h")};
  // These are multimaps, so operations with the same name in different services each keep an
  // entry.
  std::multimap<std::string, std::string> expected, expectedHeaders;
  for (const ServiceRegistration* s : Registry::instance().services()) {
    args.push_back(fetch(s->service->name));
    for (const OperationInfo& op : s->service->operations) {
      expected.emplace(op.name, Registry::soapAction(*s, op.name));
      // Only services that register headers are expected to bind one; "TIDHeader_" is the member
      // name that remains after gSOAP's prefix.
      if (!s->headers.empty()) expectedHeaders.emplace(op.name, "TIDHeader_");
    }
  }
  // The style and encoding counts below are compared against this same total.
  ASSERT_EQ(expected.size(), 220u);
  tool(PELVANE_WSDL2H, args);
  tool(PELVANE_SOAPCPP2, {"-j", "-C", "-x", "-I" PELVANE_GSOAP_IMPORT, "-d", in(""), in("all.h")});
  ASSERT_FALSE(HasFailure());

  // This matches lines such as "//gsoap om service method-style: GetObjectList rpc": m[1] is the
  // kind, m[2] the operation, m[3] the value.
  static const std::regex directive(R"(^//gsoap \w+ +service method-([a-z-]+):\s+(\w+) (\S+)$)");
  std::multimap<std::string, std::string> actions, headers;
  std::size_t rpc = 0, encoded = 0;
  std::ifstream header(in("all.h"));
  for (std::string line; std::getline(header, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, directive)) continue;
    if (m[1] == "input-action") actions.emplace(m[2], m[3]);
    // The header's member, named after the part behind gSOAP's prefix.
    if (m[1] == "input-header-part")
      headers.emplace(m[2], m[3].str().substr(m[3].str().find("__") + 2));
    // The comparison result adds 0 or 1 to the count.
    if (m[1] == "style") rpc += m[3] == "rpc";
    if (m[1] == "encoding") encoded += m[3] == "http://schemas.xmlsoap.org/soap/encoding/";
  }
  EXPECT_EQ(actions, expected);
  EXPECT_EQ(headers, expectedHeaders);
  // Every operation must be both RPC style and SOAP-encoded, so each count must equal the full
  // total.
  EXPECT_EQ(rpc, expected.size());
  EXPECT_EQ(encoded, expected.size());
}
