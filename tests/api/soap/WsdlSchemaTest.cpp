// Every service's WSDL document through xmllint: well-formed, and its schema
// parts compile as XML Schema and validate a header entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "api/soap/Registry.h"
#include "api/soap/Wsdl.h"
#include "api/soap/XmlNames.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestDirectory.h"

using namespace pelvane;
namespace fs = std::filesystem;

namespace {

// xmllint's exit code: 0 valid, 3 invalid, 5 a schema that does not compile.
test::CliRun xmllint(std::vector<std::string> args) {
  // The two options come before the caller's arguments. --nonet stops xmllint from fetching
  // anything over the network, so every schema import has to resolve to a local file. --noout
  // stops it from echoing the document, which leaves only the exit code and stderr to check.
  args.insert(args.begin(), {"--nonet", "--noout"});
  return test::runProgram(PELVANE_XMLLINT, args);
}

void write(const fs::path& file, const std::string& text) {
  // Binary mode writes the bytes with no newline translation. The temporary stream is destroyed at
  // the end of the statement, which flushes and closes the file before xmllint reads it.
  std::ofstream(file, std::ios::binary) << text;
}

class WsdlSchema : public ::testing::Test {
 protected:
  // Writes each schema part of `wsdl` as a file of its own, the namespaces in
  // scope declared on it and its imports pointing at the sibling files; then
  // a schema that imports them all and declares one element "check".
  fs::path splitSchemas(const std::string& wsdl) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(wsdl.c_str()));
    const pugi::xml_node root = doc.document_element();
    std::vector<std::pair<std::string, fs::path>> parts;
    std::vector<pugi::xml_node> schemas;
    // Matching on local-name() finds schema elements at any depth, whatever prefix they use. The
    // argument is evaluated before emplace_back appends, so the first schema becomes part0.xsd,
    // the second part1.xsd, and so on.
    for (const pugi::xpath_node& s : root.select_nodes("//*[local-name()='schema']")) {
      schemas.push_back(s.node());
      parts.emplace_back(s.node().attribute("targetNamespace").value(),
                         dir_ / ("part" + std::to_string(parts.size()) + ".xsd"));
    }
    // The encoding import already carries a schemaLocation naming this file. That location is
    // relative, so the file has to sit in the same directory as the part files.
    write(dir_ / kEncodingSchemaFile, BuildEncodingSchema());
    // The driver schema imports every part, which makes xmllint compile all of them together. Its
    // single element "check" gives check.xml something to validate against.
    std::string driver =
        "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "targetNamespace=\"urn:check\">\n";
    for (std::size_t i = 0; i < schemas.size(); ++i) {
      pugi::xml_document part;
      // The copy is detached from wsdl:definitions, so prefixes declared there would be unbound.
      // The loop below re-declares each root xmlns: prefix unless the schema already declares that
      // prefix itself, in which case the schema's own declaration stays.
      pugi::xml_node copy = part.append_copy(schemas[i]);
      for (pugi::xml_attribute a : root.attributes())
        if (std::string_view(a.name()).starts_with("xmlns:") && !copy.attribute(a.name()))
          copy.append_attribute(a.name()) = a.value();
      for (pugi::xml_node import : copy.children()) {
        // The encoding's schema is named beside the document, as here.
        if (xml::localName(import.name()) != "import" || import.attribute("schemaLocation"))
          continue;
        const std::string ns = import.attribute("namespace").value();
        fs::path location;
        // If several parts share a namespace, the last one wins. If none matches, an empty
        // schemaLocation is written.
        for (const auto& [partNs, file] : parts)
          if (partNs == ns) location = file;
        import.append_attribute("schemaLocation") = location.c_str();
      }
      // Each part is saved under its own file before the driver refers to it by name.
      part.save_file(parts[i].second.c_str());
      driver += "  <xsd:import namespace=\"" + parts[i].first + "\" schemaLocation=\"" +
                parts[i].second.string() + "\"/>\n";
    }
    driver += "  <xsd:element name=\"check\" type=\"xsd:string\"/>\n</xsd:schema>\n";
    write(dir_ / "all.xsd", driver);
    return dir_ / "all.xsd";
  }

  // tmp_ is declared before dir_, so it is built first. dir_ is a reference into tmp_'s path, so
  // swapping the two declarations would bind dir_ to an object not yet constructed.
  const test::TestDirectory tmp_{"pelvane-wsdl"};
  const fs::path& dir_ = tmp_.path();
};

}  // namespace

TEST_F(WsdlSchema, EveryServiceIsWellFormedAndItsSchemaPartsCompile) {
  // The same urn:check instance serves every service. It validates only if all.xsd and every part
  // it imports compile.
  write(dir_ / "check.xml", "<c:check xmlns:c=\"urn:check\">x</c:check>");
  for (const ServiceRegistration* s : Registry::instance().services()) {
    SCOPED_TRACE(s->service->name);
    const std::string wsdl =
        BuildWsdl(*s, "http://localhost:3774/soap/" + std::string(s->service->name));
    const fs::path file = dir_ / (std::string(s->service->name) + ".wsdl");
    write(file, wsdl);
    // With no --schema option, xmllint checks only that the WSDL file is well-formed.
    const test::CliRun wellFormed = xmllint({file.string()});
    EXPECT_EQ(wellFormed.exitCode, 0) << wellFormed.err;
    const test::CliRun valid =
        xmllint({"--schema", splitSchemas(wsdl).string(), (dir_ / "check.xml").string()});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
  }
}

TEST_F(WsdlSchema, HeaderSchemaAcceptsAnInstanceIdAndRejectsText) {
  const ServiceRegistration& s = *Registry::instance().serviceByName("IIPSQuillfern");
  const fs::path schema = splitSchemas(BuildWsdl(s, "http://localhost:3774/soap/IIPSQuillfern"));
  struct Case {
    const char* id;
    int exitCode;
  };
  // ID is typed xsd:int (see WsdlTest). So "23456" validates (exit 0), while "instance" is
  // reported invalid (exit 3) rather than accepted as text.
  for (const Case& c : {Case{"23456", 0}, Case{"instance", 3}}) {
    const fs::path instance = dir_ / "header.xml";
    // TIDHeader is qualified in urn:UIPSModuleTypes, while its ID child has no namespace.
    write(instance, std::string("<m:TIDHeader xmlns:m=\"urn:UIPSModuleTypes\"><ID>") + c.id +
                        "</ID></m:TIDHeader>");
    const test::CliRun r = xmllint({"--schema", schema.string(), instance.string()});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.id << "\n" << r.err;
  }
}
