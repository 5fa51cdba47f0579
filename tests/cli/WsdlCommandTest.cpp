// `pelvane-cli wsdl`: one service's document on standard output with its
// address, every service's as files, and the command lines it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>

#include "api/soap/Registry.h"
#include "api/soap/Wsdl.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestDirectory.h"

using pelvane::test::runCli;
namespace fs = std::filesystem;

namespace {

// The three facts each test reads from a WSDL document.
struct Document {
  std::string name;  // of the definitions
  std::string targetNamespace;
  std::string location;
};

// local-name() matches an address element under any namespace prefix; without one, pugixml's null
// node and attribute yield an empty string.
Document read(const pugi::xml_document& doc) {
  const pugi::xml_node root = doc.document_element();
  return {root.attribute("name").value(), root.attribute("targetNamespace").value(),
          doc.select_node("//*[local-name()='address']").node().attribute("location").value()};
}

Document parse(const std::string& text) {
  pugi::xml_document doc;
  // A failed parse is recorded with the first 200 characters of the text, and read then runs on
  // the empty document.
  EXPECT_TRUE(doc.load_string(text.c_str())) << text.substr(0, 200);
  return read(doc);
}

class WsdlCommand : public ::testing::Test {
 protected:
  // Made by the command under test.
  const pelvane::test::TestDirectory tmp_{"pelvane-wsdl-cli", false};
  // Declared after tmp_ so that it binds to a path that already exists; reordering the two members
  // would leave it dangling.
  const fs::path& dir_ = tmp_.path();
};

}  // namespace

TEST_F(WsdlCommand, PrintsOneServiceWithItsAddress) {
  struct Case {
    std::vector<std::string> args;
    std::string location;
  };
  // The default address is localhost on port 3774; --host before the verb and --port after it both
  // apply, and --location replaces the whole address.
  for (const Case& c :
       {Case{{"wsdl", "IIPSQuillfern"}, "http://localhost:3774/soap/IIPSQuillfern"},
        Case{{"--host", "sim.test", "wsdl", "IIPSQuillfern", "--port", "4000"},
             "http://sim.test:4000/soap/IIPSQuillfern"},
        Case{{"wsdl", "IIPSQuillfern", "--location", "https://gw.test/q"}, "https://gw.test/q"}}) {
    const auto run = runCli(c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Document d = parse(run.out);
    EXPECT_EQ(d.name, "IIPSQuillfernService");
    EXPECT_EQ(d.targetNamespace, "urn:UIPSModuleTypes-IIPSQuillfern");
    EXPECT_EQ(d.location, c.location);
  }
}

// One file per service, and beside them the encoding's schema they import.
TEST_F(WsdlCommand, AllWritesOneFilePerServiceAndTheEncodingSchema) {
  // --all prints each path it writes on its own line.
  const auto run = runCli({"wsdl", "--all", dir_.string(), "--port", "4000"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::set<std::string> printed;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) printed.insert(line);
  const auto services = pelvane::Registry::instance().services();
  // One more than the number of services, for the schema; because printed is a set, a path printed
  // twice would bring the count below this.
  EXPECT_EQ(printed.size(), services.size() + 1);
  // The directory holds those files and nothing else.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            static_cast<std::ptrdiff_t>(services.size() + 1));
  const fs::path schema = dir_ / pelvane::kEncodingSchemaFile;
  EXPECT_TRUE(printed.contains(schema.string()));
  pugi::xml_document schemaDoc;
  ASSERT_TRUE(schemaDoc.load_file(schema.c_str()));
  EXPECT_STREQ(schemaDoc.document_element().attribute("targetNamespace").value(),
               "http://schemas.xmlsoap.org/soap/encoding/");
  for (const pelvane::ServiceRegistration* s : services) {
    const std::string name = s->service->name;
    const fs::path file = dir_ / (name + ".wsdl");
    EXPECT_TRUE(printed.contains(file.string())) << name;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(file.c_str())) << name;
    const Document d = read(doc);
    EXPECT_EQ(d.name, name + "Service");
    // Each document's target namespace is the one registered for its service.
    EXPECT_EQ(d.targetNamespace, s->ns);
    EXPECT_EQ(d.location, "http://localhost:4000/soap/" + name);
  }
}

TEST_F(WsdlCommand, RefusesUnclearCommandLines) {
  const std::string dir = dir_.string();
  // Refused: no service, a service together with --all, an unknown service, and --location with
  // --all.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"wsdl"},
        {"wsdl", "IIPSQuillfern", "--all", dir},
        {"wsdl", "IIPSNothing"},
        {"wsdl", "--all", dir, "--location", "http://x.test/soap"}}) {
    const auto run = runCli(args);
    EXPECT_EQ(run.exitCode, 2) << args.size() << ": " << run.out;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_FALSE(run.err.empty());
  }
  // None of the refused runs created the output directory.
  EXPECT_FALSE(fs::exists(dir_));
}
