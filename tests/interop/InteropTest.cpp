// Other SOAP stacks, built from the WSDL documents, against this system both
// ways: clients of PHP's SoapClient, SOAP::Lite, Mono (wsdl and mcs), zeep,
// node soap and KDSoap (kdwsdl2cpp) call the stand-in, and what they read is
// what pelvane-cli reads there; PHP's SoapServer and a SOAP::Lite daemon
// answer pelvane-cli from fixture.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/interop/PeerServer.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestDirectory.h"

using Json = nlohmann::json;
using namespace pelvane::test;
namespace fs = std::filesystem;

namespace {

const fs::path kScripts = PELVANE_TEST_DATA;

struct Stack {
  const char* name;
  std::string interpreter;         // empty when CMake found none
  const char* packages;            // what brings the stack, for the failure's text
  std::vector<std::string> probe;  // exits 0 when the stack is there
  // The client's command line after the interpreter, before its arguments.
  std::vector<std::string> client;
  // What the client prints: the keys of the calls it makes, each read as
  // pelvane-cli reads it; "settings" also writes them first.
  std::vector<std::string> reads;
  // Whether the client writes the module's settings (pelvane-cli reads them).
  bool writesSettings;
  // The server's command line after the interpreter, serving the documents
  // in `wsdlDir`; null for a stack tried as a client only.
  std::vector<std::string> (*server)(const fs::path& wsdlDir);
};

void PrintTo(const Stack& s, std::ostream* out) {
  *out << s.name;
}

std::string found(std::string program) {
  return program.ends_with("-NOTFOUND") ? std::string() : program;
}

std::string script(const char* name) {
  return (kScripts / name).string();
}

const std::vector<std::string> kEveryRead = {"version", "list",     "object",
                                             "objects", "variable", "settings"};
// Values of the variant type (xsd:anyType) are left to the stacks above.
const std::vector<std::string> kRecordReads = {"version", "list", "object", "objects", "settings"};

const Stack kStacks[] = {
    {"Php",
     found(PELVANE_PHP),
     "Debian's php-cli php-soap",
     {"-r", "exit(extension_loaded('soap') ? 0 : 1);"},
     {script("php_client.php")},
     kEveryRead,
     true,
     [](const fs::path& dir) -> std::vector<std::string> {
       return {"-S", "127.0.0.1:0", "-t", dir.string(), script("php_server.php")};
     }},
    {"SoapLite",
     found(PELVANE_PERL),
     "Debian's libsoap-lite-perl",
     {"-MSOAP::Lite", "-MSOAP::Transport::HTTP", "-e", "1"},
     {script("soaplite_client.pl")},
     kEveryRead,
     true,
     [](const fs::path& dir) -> std::vector<std::string> {
       return {script("soaplite_server.pl"), dir.string()};
     }},
    {"Mono",
     found(PELVANE_BASH),
     "Debian's mono-devel",
     {"-c", "command -v wsdl && command -v mcs && command -v mono"},
     {script("mono_client.sh")},
     kRecordReads,
     true,
     nullptr},
    {"Zeep",
     found(PELVANE_SYSTEM_PYTHON),
     "Debian's python3-zeep",
     {"-c", "import zeep"},
     {script("zeep_client.py")},
     kRecordReads,
     true,
     nullptr},
    {"NodeSoap",
     found(PELVANE_NODE),
     "node soap from npm (into the build tree)",
     {"-e", "require(process.argv[1] + '/soap')", PELVANE_NODE_MODULES},
     {script("node/node_client.js"), PELVANE_NODE_MODULES},
     kRecordReads,
     true,
     nullptr},
    // KDSoap's reader keeps only the first child of the answer's Body, where
    // a record is a further child, and its writer declares no namespace but
    // the operation's, so a record's xsi:type in the types' namespace comes
    // out unresolvable: it reads simple values and their lists, and the fault.
    {"KDSoap",
     found(PELVANE_BASH),
     "Debian's libkdsoap-dev",
     {"-c",
      "command -v kdwsdl2cpp && pkg-config --exists Qt5Core Qt5Network Qt5Xml && "
      "test -e /usr/include/KDSoapClient/KDSoapClientInterface.h"},
     {script("kdsoap_client.sh"), PELVANE_CLI, PELVANE_CXX},
     {"version", "list"},
     false,
     nullptr},
};

// The stacks tried as servers too.
std::vector<Stack> servers() {
  std::vector<Stack> out;
  for (const Stack& s : kStacks)
    if (s.server) out.push_back(s);
  return out;
}

Json fixture() {
  std::ifstream in(kScripts / "fixture.json");
  return Json::parse(in);
}

Json parsed(const CliRun& run) {
  try {
    return Json::parse(run.out);
  } catch (const Json::parse_error&) {
    ADD_FAILURE() << "not JSON:\n" << run.out << run.err;
    return Json();
  }
}

class Interop : public ::testing::TestWithParam<Stack> {
 protected:
  // setup.sh installs the stacks: one that is missing fails the test.
  void SetUp() override {
    const Stack& s = GetParam();
    ASSERT_FALSE(s.interpreter.empty())
        << s.name << ": interpreter not found; scripts/setup.sh installs " << s.packages;
    const CliRun probe = runProgram(s.interpreter, s.probe);
    ASSERT_EQ(probe.exitCode, 0) << s.name << " is not installed; scripts/setup.sh installs "
                                 << s.packages << "\n"
                                 << probe.out << probe.err;
  }

  const TestDirectory tmp_{"pelvane-interop"};
};

// pelvane-cli against a server on `port`; `args` after "call".
CliRun call(int port, std::vector<std::string> args) {
  args.insert(args.begin(), "call");
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(port)});
  return runCli(args);
}

Json read(int port, const std::vector<std::string>& args) {
  const CliRun run = call(port, args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return parsed(run);
}

std::string ids(uint16_t a, uint16_t b) {
  return "IDs=[" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(a) + "]";
}

// Settings to write, none of them the zero value: a user name beyond ASCII,
// a password with the characters XML escapes.
Json newSettings() {
  return {{"Sender", "Grüße <&> \"Büro\""}, {"SMTPHost", "smtp.test"}, {"SMTPPort", 587},
          {"User", "Jürgen Weiß"},          {"Pass", "p&w<d'1>"},      {"POP3Auth", true},
          {"POP3Host", "pop.test"},         {"PSScript", "12"},        {"PSTime", -900}};
}

std::string trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// The client lists, reads one record, the same record twice among others and
// a variable with nested values, writes and reads back a module instance's
// settings through the instance header, and gets a fault: each of these its
// stack can do.
TEST_P(Interop, ClientReadsWhatPelvaneCliReadsFromTheStandIn) {
  const Stack& stack = GetParam();
  SimProcess sim;
  const int port = sim.port();
  constexpr const char* kInstance = "23456";  // the stand-in's Quillfern instance
  const Json list = read(port, {"IIPSObjectManager.GetObjectList"});
  const Json variables = read(port, {"IIPSVariableManager.GetVariableList"});
  ASSERT_GE(list.size(), 2u);
  ASSERT_FALSE(variables.empty());
  const uint16_t a = list[0], b = list[1], variable = variables[0];
  constexpr uint16_t kMissing = 9999;
  ASSERT_EQ(std::count(list.begin(), list.end(), kMissing), 0);
  const Json settings = newSettings();
  const std::vector<std::string> settingsCall = {"IIPSQuillfern.GetSettings", "--instance",
                                                 kInstance};
  ASSERT_NE(read(port, settingsCall), settings);

  std::vector<std::string> args = stack.client;
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  args.insert(args.end(), {base, kInstance, std::to_string(a), std::to_string(b),
                           std::to_string(variable), std::to_string(kMissing), settings.dump()});
  const CliRun client = runProgram(stack.interpreter, args);
  ASSERT_EQ(client.exitCode, 0) << client.out << client.err;
  const Json got = parsed(client);

  const std::map<std::string, std::vector<std::string>> calls = {
      {"version", {"IIPSSimpleKernel.GetKernelVersion"}},
      {"list", {"IIPSObjectManager.GetObjectList"}},
      {"object", {"IIPSObjectManager.GetObject", "ID=" + std::to_string(a)}},
      {"objects", {"IIPSObjectManager.GetObjects", ids(a, b)}},
      {"variable", {"IIPSVariableManager.GetVariable", "VariableID=" + std::to_string(variable)}},
      {"settings", settingsCall}};
  for (const std::string& key : stack.reads) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(got.contains(key)) << got;
    EXPECT_EQ(got[key], read(port, calls.at(key)));
  }
  if (stack.writesSettings) {
    EXPECT_EQ(read(port, settingsCall), settings);
  }
  if (got.contains("settings")) {
    EXPECT_EQ(got["settings"], settings);
  }
  if (got.contains("objects")) {
    ASSERT_EQ(got["objects"].size(), 3u);
    EXPECT_EQ(got["objects"][2], got["object"]);
  }
  if (got.contains("variable")) {
    EXPECT_FALSE(got["variable"]["VariableValue"]["ValueIndex"].is_null());
  }

  const CliRun fault =
      call(port, {"IIPSObjectManager.GetObject", "ID=" + std::to_string(kMissing)});
  ASSERT_EQ(fault.exitCode, 1);
  EXPECT_EQ(got["fault"]["string"], trimmed(fault.err));
  // Some stacks give the code's local name only.
  const std::string code = got["fault"]["code"];
  EXPECT_EQ(code.substr(code.rfind(':') + 1), "Server") << got["fault"];
}

class InteropServer : public Interop {
 protected:
  // Writes the documents with pelvane-cli and starts the server on them.
  void SetUp() override {
    Interop::SetUp();
    if (HasFatalFailure()) return;
    const CliRun wsdl = runCli({"wsdl", "--all", tmp_.path().string()});
    ASSERT_EQ(wsdl.exitCode, 0) << wsdl.err;
    std::vector<std::string> argv = GetParam().server(tmp_.path());
    argv.insert(argv.begin(), GetParam().interpreter);
    server_ = std::make_unique<PeerServer>(argv);
  }
  void TearDown() override {
    if (HasFailure() && server_) std::cerr << "server output:\n" << server_->output();
  }

  int port() const { return server_->port(); }

  const Json fixture_ = fixture();
  std::unique_ptr<PeerServer> server_;
};

// A repeated ID gives the same record twice: both stacks write it once and
// refer to it from the later item.
TEST_P(InteropServer, AnswersReadsAsPelvaneCliPrintsThem) {
  const Json& objects = fixture_["objects"];
  Json list = Json::array();
  for (const Json& o : objects) list.push_back(o["ObjectID"]);
  const uint16_t a = objects[0]["ObjectID"], b = objects[1]["ObjectID"];
  struct Case {
    std::vector<std::string> call;
    Json expected;
  };
  for (const Case& c :
       {Case{{"IIPSSimpleKernel.GetKernelVersion"}, fixture_["kernelVersion"]},
        Case{{"IIPSObjectManager.GetObjectList"}, list},
        Case{{"IIPSObjectManager.GetObject", "ID=" + std::to_string(b)}, objects[1]},
        Case{{"IIPSObjectManager.GetObjects", ids(a, b)}, {objects[0], objects[1], objects[0]}},
        Case{{"IIPSVariableManager.GetVariable",
              "VariableID=" + fixture_["variable"]["VariableID"].dump()},
             fixture_["variable"]}}) {
    SCOPED_TRACE(c.call[0] + (c.call.size() > 1 ? " " + c.call[1] : ""));
    EXPECT_EQ(read(port(), c.call), c.expected);
  }
}

TEST_P(InteropServer, KeepsTheSettingsOfTheInstanceInTheHeader) {
  const std::string instance = fixture_["instance"].dump();
  const Json settings = newSettings();
  EXPECT_EQ(read(port(), {"IIPSQuillfern.GetSettings", "--instance", instance}),
            fixture_["settings"]);
  EXPECT_EQ(read(port(), {"IIPSQuillfern.SetSettings", "--instance", instance,
                          "Settings=" + settings.dump()}),
            nullptr);
  EXPECT_EQ(read(port(), {"IIPSQuillfern.GetSettings", "--instance", instance}), settings);
}

// The server's fault ends pelvane-cli with its text; the module's faults
// show that the server read the instance header, or saw none.
TEST_P(InteropServer, FaultEndsTheCallWithItsText) {
  const std::string other = std::to_string(fixture_["instance"].get<int>() + 1);
  struct Case {
    std::vector<std::string> call;
    std::string text;
  };
  for (const Case& c :
       {Case{{"IIPSObjectManager.GetObject", "ID=" + fixture_["missingObject"].dump()},
             "Object #" + fixture_["missingObject"].dump() + " does not exist"},
        Case{{"IIPSQuillfern.GetSettings", "--instance", other},
             "Instance #" + other + " does not exist"},
        Case{{"IIPSQuillfern.GetSettings"}, "TIDHeader missing"}}) {
    SCOPED_TRACE(c.text);
    const CliRun run = call(port(), c.call);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(trimmed(run.err), c.text);
  }
}

INSTANTIATE_TEST_SUITE_P(Stacks, Interop, ::testing::ValuesIn(kStacks),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Stacks, InteropServer, ::testing::ValuesIn(servers()),
                         [](const auto& info) { return std::string(info.param.name); });
