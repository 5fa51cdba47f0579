// `pelvane-cli types`: every remote type with its XML name and make-up.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "tests/support/CliProcess.h"

using Json = nlohmann::ordered_json;
using pelvane::test::runCli;

namespace {

// The command runs once for the whole suite: SetUpTestSuite allocates the parsed array in types_,
// every test reads that same array, and TearDownTestSuite frees it.
class TypesCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A non-zero exit stops the setup and shows what the command wrote to standard error.
    const auto run = runCli({"types", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Json is nlohmann::ordered_json, so each object keeps its keys in the order the command
    // printed them, and OnlyTheKeysOfEachCategory relies on that order.
    types_ = new Json(Json::parse(run.out));
  }
  static void TearDownTestSuite() { delete types_; }

  // Searches the array in order and returns the first entry whose "name" matches; an unknown name
  // throws, so the test fails instead of comparing against an empty object.
  static const Json& type(const std::string& name) {
    for (const Json& t : *types_)
      if (t["name"] == name) return t;
    throw std::runtime_error("no type " + name);
  }

  static Json* types_;
};

Json* TypesCommand::types_ = nullptr;

}  // namespace

TEST_F(TypesCommand, EveryDistinctTypeOnceInOrderOfFirstRegistration) {
  // Pins the exact number of types; a type listed twice would also fail the set check below.
  ASSERT_EQ(types_->size(), 67u);
  std::set<std::string> names;
  // std::set::insert gives false in .second for a name already seen, so each repeated name is
  // reported on its own.
  for (const Json& t : *types_) EXPECT_TRUE(names.insert(t["name"]).second) << t["name"];
  // These five names are not in alphabetical order, so checking them together with the last entry
  // proves the order of first registration.
  const char* const first[] = {"TIPSVarType", "TIPSStatusVariable", "TIPSStatusVariables",
                               "TStringArray", "TIDHeader"};
  for (std::size_t i = 0; i < std::size(first); ++i) EXPECT_EQ((*types_)[i]["name"], first[i]);
  EXPECT_EQ(types_->back()["name"], "TQuillfernSettings");
}

TEST_F(TypesCommand, OnlyTheKeysOfEachCategory) {
  const std::vector<std::string> common{"name", "xmlName", "namespace", "category"};
  for (const Json& t : *types_) {
    std::vector<std::string> keys;
    // With ordered_json, items() yields the keys in stored order, so the comparison checks both
    // which keys exist and their order.
    for (const auto& item : t.items()) keys.push_back(item.key());
    std::vector<std::string> expected = common;
    const std::string category = t["category"];
    // Any category other than record or enum is expected to carry "element", as lists do.
    expected.push_back(category == "record" ? "properties"
                       : category == "enum" ? "members"
                                            : "element");
    EXPECT_EQ(keys, expected) << t["name"];
  }
}

TEST_F(TypesCommand, Records) {
  // Comparing the whole object means that an extra, missing or reordered property fails; "kind" is
  // either a primitive such as unsignedShort or string, or another type's name such as
  // TIPSObjectType or TIPSIDs.
  EXPECT_EQ(type("TIPSObject"), Json::parse(R"({
    "name": "TIPSObject", "xmlName": "TIPSObject", "namespace": "urn:UIPSTypes",
    "category": "record",
    "properties": [
      {"name": "ParentID", "xmlName": "ParentID", "kind": "unsignedShort"},
      {"name": "ObjectID", "xmlName": "ObjectID", "kind": "unsignedShort"},
      {"name": "ObjectType", "xmlName": "ObjectType", "kind": "TIPSObjectType"},
      {"name": "ObjectName", "xmlName": "ObjectName", "kind": "string"},
      {"name": "ObjectInfo", "xmlName": "ObjectInfo", "kind": "string"},
      {"name": "ObjectIcon", "xmlName": "ObjectIcon", "kind": "string"},
      {"name": "ObjectSummary", "xmlName": "ObjectSummary", "kind": "string"},
      {"name": "ObjectPosition", "xmlName": "ObjectPosition", "kind": "int"},
      {"name": "ObjectIsReadOnly", "xmlName": "ObjectIsReadOnly", "kind": "boolean"},
      {"name": "ObjectIsHidden", "xmlName": "ObjectIsHidden", "kind": "boolean"},
      {"name": "IsPersistent", "xmlName": "IsPersistent", "kind": "boolean"},
      {"name": "HasChildren", "xmlName": "HasChildren", "kind": "boolean"},
      {"name": "ChildrenIDs", "xmlName": "ChildrenIDs", "kind": "TIPSIDs"}]})"));

  // Name_ differs from its XML name Name, so the two fields are not always equal.
  EXPECT_EQ(type("TIPSTimer")["properties"][2],
            Json::parse(R"({"name": "Name_", "xmlName": "Name", "kind": "string"})"));
  // Type_ keeps its underscore in XML, so the XML name is not found by stripping a trailing
  // underscore.
  EXPECT_EQ(type("TIPSPHPParameterInfo")["properties"][1],
            Json::parse(R"({"name": "Type_", "xmlName": "Type_", "kind": "TIPSVarType"})"));
  EXPECT_EQ(type("TIPSMessage")["properties"][0]["kind"], "dateTime");
  EXPECT_EQ(type("TIPSMessage")["properties"][3]["kind"], "variant");
  EXPECT_EQ(type("TIPSVariable")["properties"][6]["kind"], "TIPSVarValue");
}

TEST_F(TypesCommand, Namespaces) {
  for (const char* name : {"TQuillfernSettings", "TQuillfernClients", "TIDHeader"})
    EXPECT_EQ(type(name)["namespace"], "urn:UIPSModuleTypes") << name;
  for (const char* name : {"TIPSStatusVariable", "TStringArray", "TIPSObject"})
    EXPECT_EQ(type(name)["namespace"], "urn:UIPSTypes") << name;
}

TEST_F(TypesCommand, EnumerationsAndLists) {
  // Members are listed in their declared order.
  EXPECT_EQ(type("TIPSObjectType")["members"],
            Json::parse(R"(["otCategory", "otInstance", "otVariable", "otScript", "otEvent",
                            "otMedia", "otLink"])"));
  EXPECT_EQ(type("TIPSObjectType")["category"], "enum");
  EXPECT_EQ(type("TStringArray")["category"], "list");
  EXPECT_EQ(type("TStringArray")["element"], "string");
  EXPECT_EQ(type("TThreadIDs")["element"], "int");
  EXPECT_EQ(type("TIPSObjects")["element"], "TIPSObject");
}

// The plain-text form prints one heading per type as name, namespace in parentheses and category;
// properties are indented two spaces with the XML name in brackets; a list reads "list of" its
// element; an enumeration lists its members after a colon.
TEST(TypesCommandText, ShowsEachCategory) {
  const auto run = runCli({"types"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each fragment only has to appear somewhere in the output, not on a given line.
  for (const char* text : {"TIPSTimer (urn:UIPSTypes) record\n", "  Name_ [Name]: string\n",
                           "TIPSIDs (urn:UIPSTypes) list of unsignedShort\n",
                           "TReqMethod (urn:UIPSTypes) enumeration: rmGET, rmPOST\n"})
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
}
