// `pelvane-cli list`: the JSON form is a stable interface for scripts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/CliProcess.h"

using Json = nlohmann::ordered_json;
using pelvane::test::runCli;

namespace {

// Parses the JSON listing once for the whole suite. It offers lookups by service and operation
// name, so every test reads the same parsed value instead of starting the CLI again.
class ListCommand : public ::testing::Test {
 protected:
  // Runs `list --json` a single time. A nonzero exit ends the setup with the CLI's stderr attached
  // and leaves listing_ null.
  static void SetUpTestSuite() {
    const auto run = runCli({"list", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    listing_ = new Json(Json::parse(run.out));
  }
  // Deleting a null pointer does nothing, so teardown also holds when setup failed before parsing.
  static void TearDownTestSuite() { delete listing_; }

  // Scans the top-level array in order and returns the first entry whose "service" equals the
  // name. It throws instead of returning nothing, so a missing service fails the test with its
  // name rather than reading through a dangling reference.
  static const Json& service(const std::string& name) {
    for (const Json& s : *listing_)
      if (s["service"] == name) return s;
    throw std::runtime_error("no service " + name);
  }
  // Searches only the named service's "operations" array. Both lookups throw, so a misspelled
  // service or operation shows up as an exception naming it.
  static const Json& operation(const std::string& serviceName, const std::string& name) {
    for (const Json& op : service(serviceName)["operations"])
      if (op["name"] == name) return op;
    throw std::runtime_error("no operation " + name);
  }
  // Json is ordered_json, so items() yields keys in the order the CLI printed them. That order is
  // what the key-order checks compare, not a sorted one.
  static std::vector<std::string> keys(const Json& object) {
    std::vector<std::string> out;
    for (const auto& item : object.items()) out.push_back(item.key());
    return out;
  }

  // A pointer, so the static member can start null and be filled once by SetUpTestSuite.
  static Json* listing_;
};

Json* ListCommand::listing_ = nullptr;

}  // namespace

TEST_F(ListCommand, HasEveryServiceInRegistrationOrderWithStableKeys) {
  // ASSERT rather than EXPECT, because the index 2 and back() checks below assume the array has
  // entries.
  ASSERT_EQ(listing_->size(), 14u);
  EXPECT_EQ(listing_->front()["service"], "IIPSModule");
  EXPECT_EQ((*listing_)[2]["service"], "IIPSSimpleKernel");
  EXPECT_EQ(listing_->back()["service"], "IIPSQuillfern");

  // The total is summed over every service, so adding or dropping a single operation anywhere
  // changes the 220.
  std::size_t operations = 0;
  for (const Json& s : *listing_) {
    // Compared as vectors, so both the key set and its order must match exactly at each of the
    // three levels.
    EXPECT_EQ(keys(s), (std::vector<std::string>{"service", "namespace", "soapAction",
                                                 "returnNames", "headers", "operations"}));
    for (const Json& op : s["operations"]) {
      EXPECT_EQ(keys(op), (std::vector<std::string>{"name", "params", "result"}));
      for (const Json& p : op["params"])
        EXPECT_EQ(keys(p), (std::vector<std::string>{"name", "xmlName", "kind", "inout"}));
    }
    operations += s["operations"].size();
  }
  EXPECT_EQ(operations, 220u);
}

TEST_F(ListCommand, ServiceVocabulary) {
  const Json& kernel = service("IIPSSimpleKernel");
  EXPECT_EQ(kernel["namespace"], "urn:UIPSTypes-IIPSSimpleKernel");
  EXPECT_EQ(kernel["soapAction"], "urn:UIPSTypes-IIPSSimpleKernel#%operationName%");
  EXPECT_EQ(kernel["returnNames"], "Result;Return");
  EXPECT_EQ(kernel["headers"], Json::array());
  EXPECT_EQ(service("IIPSQuillfern")["namespace"], "urn:UIPSModuleTypes-IIPSQuillfern");
  // Compared verbatim, including every empty segment between semicolons.
  EXPECT_EQ(service("IIPSVariableManager")["returnNames"],
            "return;return;;return;;return;;return;;return;;return;;return;return;;return;return;"
            "return;return;;;;;;;;;;;return;;return;return;return;return");

  const Json idHeader = Json::parse(
      R"([{"class": "TIDHeader", "xmlName": "TIDHeader", "namespace": "urn:UIPSModuleTypes"}])");
  // Every service is checked, not a sample: only the two module services carry the ID header, and
  // each other one must list an empty array.
  for (const Json& s : *listing_) {
    const bool module = s["service"] == "IIPSModule" || s["service"] == "IIPSQuillfern";
    EXPECT_EQ(s["headers"], module ? idHeader : Json::array()) << s["service"];
  }
}

TEST_F(ListCommand, OperationSignatures) {
  EXPECT_EQ(operation("IIPSSimpleKernel", "LogMessage"), Json::parse(R"({
    "name": "LogMessage",
    "params": [
      {"name": "LType", "xmlName": "LType", "kind": "int", "inout": false},
      {"name": "LSenderID", "xmlName": "LSenderID", "kind": "unsignedShort", "inout": false},
      {"name": "LSender", "xmlName": "LSender", "kind": "string", "inout": false},
      {"name": "LMessage", "xmlName": "LMessage", "kind": "string", "inout": false}],
    "result": null})"));
  EXPECT_EQ(operation("IIPSSimpleKernel", "GetKernelTicktime")["result"], "dateTime");

  // Name_ is a parameter whose program name differs from its XML element name Name. ParentID shows
  // the usual case, where both agree.
  const Json& byName = operation("IIPSObjectManager", "GetObjectIDByName")["params"];
  EXPECT_EQ(byName[0]["name"], "Name_");
  EXPECT_EQ(byName[0]["xmlName"], "Name");
  EXPECT_EQ(byName[1]["name"], "ParentID");
  EXPECT_EQ(byName[1]["xmlName"], "ParentID");

  const Json& stringEx = operation("IIPSVariableManager", "ReadVariableStringEx");
  // The first parameter is passed one way. The second is inout, which the text form marks with
  // "var".
  EXPECT_FALSE(stringEx["params"][0]["inout"].get<bool>());
  EXPECT_EQ(stringEx["params"][1],
            Json::parse(R"({"name": "Base64Encoded", "xmlName": "Base64Encoded",
                            "kind": "boolean", "inout": true})"));
  EXPECT_EQ(stringEx["result"], "string");

  const Json& executeEx = operation("IIPSScriptEngine", "ExecuteScriptEx");
  EXPECT_EQ(executeEx["params"][3]["name"], "ExecuteInfo");
  EXPECT_EQ(executeEx["params"][3]["kind"], "TIPSExecuteInfo");
  EXPECT_TRUE(executeEx["params"][3]["inout"].get<bool>());
  // A null result means the operation returns nothing, as for LogMessage above.
  EXPECT_EQ(executeEx["result"], nullptr);

  // Lists, enumerations, records and variants are named by their own type.
  EXPECT_EQ(operation("IIPSObjectManager", "GetObjects")["params"][0]["kind"], "TIPSIDs");
  EXPECT_EQ(operation("IIPSObjectManager", "GetObjects")["result"], "TIPSObjects");
  EXPECT_EQ(operation("IIPSObjectManager", "RegisterNewObject")["params"][0]["kind"],
            "TIPSObjectType");
  EXPECT_EQ(operation("IIPSEventManager", "SetEventTriggerValue")["params"][1]["kind"], "variant");
  EXPECT_EQ(operation("IIPSQuillfern", "GetSettings")["result"], "TQuillfernSettings");
}

// The text form is checked by substring only, so these lines may appear in any order among others.
// Each expected line ends in its newline, so a match must end where a printed line ends. A
// differing XML name shows in brackets, as in "Name_ [Name]".
TEST(ListCommandText, ShowsSignaturesReadably) {
  const auto run = runCli({"list"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* line : {"IIPSObjectManager (urn:UIPSTypes-IIPSObjectManager)\n",
                           "  TIPSObjects GetObjects(IDs: TIPSIDs)\n",
                           "  unsignedShort GetObjectIDByName(Name_ [Name]: string, ParentID: "
                           "unsignedShort)\n",
                           "  string ReadVariableStringEx(VariableID: unsignedShort, var "
                           "Base64Encoded: boolean)\n",
                           "  header TIDHeader as TIDHeader (urn:UIPSModuleTypes)\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
}
