// `pelvane-cli call` end to end against the stand-in server.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"

using Json = nlohmann::ordered_json;
using pelvane::test::CliRun;
using pelvane::test::runCli;
using pelvane::test::SimProcess;
using pelvane::test::UnusedLoopbackPort;

namespace {

// The Quillfern instance of the stand-in's demo object tree.
constexpr const char* kQuillfernInstance = "23456";

// The tests of this suite share one SimProcess with its default object tree, started once for the
// suite and deleted after it.
class CallCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimProcess(); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }

  // The verb goes first and the connection options last, so the arguments given sit between them.
  static CliRun call(std::vector<std::string> args) {
    args.insert(args.begin(), "call");
    args.insert(args.end(), {"--host", sim_->host(), "--port", std::to_string(sim_->port())});
    return runCli(args);
  }

  static SimProcess* sim_;
};

SimProcess* CallCommand::sim_ = nullptr;

}  // namespace

TEST_F(CallCommand, PrintsTheResultThatCameOverTheWire) {
  const CliRun run = call({"IIPSSimpleKernel.GetKernelVersion", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json version = Json::parse(run.out);
  // The number must also appear between tags in the traced answer below, which shows it came over
  // the wire.
  ASSERT_TRUE(version.is_number_unsigned()) << run.out;
  // The trace shows the request and the answer that carried this very number.
  EXPECT_NE(
      run.err.find("--- request to http://" + sim_->host() + ":" + std::to_string(sim_->port()) +
                   "/soap/IIPSSimpleKernel (SOAPAction "
                   "urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion)\n"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("<NS1:GetKernelVersion xmlns:NS1=\"urn:UIPSTypes-IIPSSimpleKernel\""),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(">" + version.dump() + "</"), std::string::npos) << run.err;
}

TEST_F(CallCommand, SettingsWrittenAreReadBack) {
  const Json settings = Json::parse(R"({
    "Sender": "büro@example.org", "SMTPHost": "mail.example.org", "SMTPPort": 587,
    "User": "ops", "Pass": "p<&>\"'", "POP3Auth": true, "POP3Host": "pop.example.org",
    "PSScript": "12", "PSTime": 900})");
  // The sender holds a non-ASCII letter and the password holds <, &, >, and both quotes, so
  // reading back an equal document shows these survived escaping on the way out and in;
  // SetSettings has no result and prints null.
  const CliRun set = call({"IIPSQuillfern.SetSettings", "--instance", kQuillfernInstance,
                           "Settings=" + settings.dump()});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_EQ(Json::parse(set.out), nullptr);

  const CliRun get = call({"IIPSQuillfern.GetSettings", "--instance", kQuillfernInstance});
  ASSERT_EQ(get.exitCode, 0) << get.err;
  EXPECT_EQ(Json::parse(get.out), settings);
}

TEST_F(CallCommand, InOutParametersArePrintedWithTheResult) {
  // ExecuteScriptEx returns nothing but passes ExecuteInfo in and out, so the output is an object
  // whose "result" is null, next to the ExecuteInfo that came back.
  const CliRun run = call({"IIPSScriptEngine.ExecuteScriptEx", "ScriptID=12", "DoWait=true",
                           R"(ExecuteInfo={"RequestMethod": "rmPOST", "QueryString": "a=1"})"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json out = Json::parse(run.out);
  ASSERT_TRUE(out.is_object()) << run.out;
  EXPECT_EQ(out["result"], nullptr);
  EXPECT_TRUE(out["ExecuteInfo"].is_object()) << run.out;
  EXPECT_TRUE(out["ExecuteInfo"].contains("ScriptResult")) << run.out;
  // Written piece by piece, laid out as one JSON document would be.
  EXPECT_EQ(run.out, out.dump(2) + "\n");
}

// A long list is written record by record, byte for byte as the whole
// document would be: its items, commas, indentation and nested lists.
TEST(CallCommandLongList, PrintsEveryRecordLaidOutAsOneDocument) {
  // A separate server with 10,000 objects; the test expects at least that many records for an
  // empty ID list.
  const SimProcess sim({"--objects", "10000"});
  const CliRun run = runCli({"call", "IIPSObjectManager.GetObjects", "IDs=[]", "--host", sim.host(),
                             "--port", std::to_string(sim.port())});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json objects = Json::parse(run.out);
  ASSERT_TRUE(objects.is_array());
  EXPECT_GE(objects.size(), 10000u);
  bool nested = false;
  // At least one record must have children, or the layout of nested lists would go unchecked.
  for (const Json& o : objects) nested = nested || !o["ChildrenIDs"].empty();
  EXPECT_TRUE(nested) << "no record with children to show a nested list";
  // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print both outputs, which are
  // several megabytes long.
  EXPECT_TRUE(run.out == objects.dump(2) + "\n") << "the output differs from the document";
}

TEST_F(CallCommand, RemoteErrorsExitWithOneAndTheirText) {
  // Object 65000 is not in the default tree; the server's fault text is printed alone on standard
  // error, and nothing goes to standard output.
  const CliRun fault = call({"IIPSObjectManager.GetObject", "ID=65000"});
  EXPECT_EQ(fault.exitCode, 1);
  EXPECT_EQ(fault.out, "");
  EXPECT_EQ(fault.err, "Object #65000 does not exist\n");

  // No one listens on this port, so the connection is refused and the error must name the URL that
  // was tried.
  const std::string port = std::to_string(UnusedLoopbackPort());
  const CliRun refused =
      runCli({"call", "IIPSSimpleKernel.GetKernelVersion", "--host", "127.0.0.1", "--port", port});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("URL:http://127.0.0.1:" + port + "/soap/IIPSSimpleKernel"),
            std::string::npos)
      << refused.err;
}

// The connection options mean the same before the verb as after it.
TEST_F(CallCommand, ConnectionOptionsBeforeOrAfterTheVerb) {
  const std::string host = sim_->host();
  const std::string port = std::to_string(sim_->port());
  const std::string op = "IIPSQuillfern.GetSettings";
  const std::string instance = kQuillfernInstance;
  // All options after the verb, all before it, and mixed on both sides; --trace is in each, since
  // the check below reads the request URL from the trace.
  const std::vector<std::string> placements[] = {
      {"call", op, "--host", host, "--port", port, "--instance", instance, "--trace"},
      {"--host", host, "--port", port, "--instance", instance, "--trace", "call", op},
      {"--instance", instance, "--port", port, "call", "--trace", op, "--host", host},
  };
  std::optional<Json> first;
  for (const std::vector<std::string>& args : placements) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun run = runCli(args);
    // Without the instance header the stand-in refuses the call.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("--- request to " + sim_->url("IIPSQuillfern")), std::string::npos)
        << run.err;
    const Json settings = Json::parse(run.out);
    EXPECT_TRUE(settings.is_object()) << run.out;
    // The first settings are kept and every later placement must print the same document.
    if (!first) first = settings;
    EXPECT_EQ(settings, *first);
  }
}

namespace {

// Whether `value` is what `kind` prints as, by the listing of `types --json`.
bool printedAs(const Json& value, const std::string& kind, const Json& types) {
  // Built-in kinds map to JSON types: both unsigned kinds need an unsigned number, double takes
  // any number, dateTime a string or null, and variant anything.
  if (kind == "unsignedShort" || kind == "unsignedInt") return value.is_number_unsigned();
  if (kind == "int") return value.is_number_integer();
  if (kind == "double") return value.is_number();
  if (kind == "boolean") return value.is_boolean();
  if (kind == "string") return value.is_string();
  if (kind == "dateTime") return value.is_string() || value.is_null();
  if (kind == "variant") return true;
  // Any other kind is looked up by name in the types listing; a name not found there yields false.
  for (const Json& t : types) {
    if (t["name"] != kind) continue;
    if (t["category"] == "enum")
      return std::find(t["members"].begin(), t["members"].end(), value) != t["members"].end();
    if (t["category"] == "list")
      return value.is_array() && std::all_of(value.begin(), value.end(), [&](const Json& e) {
               return printedAs(e, t["element"], types);
             });
    // A record may be null; otherwise it needs exactly as many keys as properties.
    if (value.is_null()) return true;
    if (!value.is_object() || value.size() != t["properties"].size()) return false;
    auto item = value.items().begin();
    for (const Json& p : t["properties"]) {
      // Keys are compared in order, since ordered_json keeps the printed order, so a record with
      // its properties shuffled fails.
      if (item.key() != p["name"] || !printedAs(item.value(), p["kind"], types)) return false;
      ++item;
    }
    return true;
  }
  return false;
}

}  // namespace

// One operation per result kind: each answer is printed in the shape its
// declared type gives.
TEST_F(CallCommand, EveryResultKindIsPrintedAsDeclared) {
  const CliRun list = runCli({"list", "--json"});
  const CliRun types = runCli({"types", "--json"});
  ASSERT_EQ(list.exitCode, 0);
  ASSERT_EQ(types.exitCode, 0);
  const Json typeList = Json::parse(types.out);
  std::set<std::string> kindsSeen;
  for (const Json& service : Json::parse(list.out)) {
    for (const Json& op : service["operations"]) {
      // Operations without a result are skipped, and only the first operation of each result kind
      // is called.
      if (op["result"].is_null() || !kindsSeen.insert(op["result"]).second) continue;
      const std::string target =
          service["service"].get<std::string>() + "." + op["name"].get<std::string>();
      SCOPED_TRACE(target);
      std::vector<std::string> args{target, "--instance", kQuillfernInstance};
      // The one record result that needs an existing object.
      if (target == "IIPSObjectManager.GetObject")
        args.push_back(std::string("ID=") + kQuillfernInstance);
      // Session results need a session.
      if (op["params"].size() == 1 && op["params"][0]["name"] == "SessionID") {
        const CliRun start = call({"IIPSSOAPServer.StartSession"});
        ASSERT_EQ(start.exitCode, 0) << start.err;
        args.push_back("SessionID=" + start.out);
      }
      const CliRun run = call(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_TRUE(printedAs(Json::parse(run.out), op["result"], typeList)) << run.out;
    }
  }
  // More than 30 distinct kinds must have been called, so a listing that shrank would not pass
  // with few checks.
  EXPECT_GT(kindsSeen.size(), 30u);
}
