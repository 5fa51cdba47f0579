// The stand-in's WSDL pages: the index links every service's document, and a
// document names the address the request reached the stand-in by.
#include <gtest/gtest.h>
#include <httplib.h>

#include <pugixml.hpp>
#include <string>

#include "api/soap/Registry.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;

namespace {

// Matches the first element whose local name is address, whatever its prefix. An unparsable body
// yields "not well-formed", which can never equal a URL and so fails the comparison. A document
// with no such element yields an empty string.
std::string location(const std::string& document) {
  pugi::xml_document doc;
  if (!doc.load_string(document.c_str())) return "not well-formed";
  return doc.select_node("//*[local-name()='address']").node().attribute("location").value();
}

}  // namespace

TEST(SimWsdl, IndexLinksEveryServiceDocument) {
  test::SimProcess sim;
  httplib::Client client(sim.host(), sim.port());
  const auto index = client.Get("/wsdl");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->status, 200);
  EXPECT_TRUE(index->get_header_value("Content-Type").starts_with("text/html"));
  // For each registered service, the index must hold an exact href to /wsdl/<name>, the document
  // must be served as text/xml, and its address must equal sim.url(name).
  for (const ServiceRegistration* s : Registry::instance().services()) {
    const std::string path = "/wsdl/" + std::string(s->service->name);
    EXPECT_NE(index->body.find("href=\"" + path + "\""), std::string::npos) << path;
    const auto document = client.Get(path);
    ASSERT_TRUE(document) << path;
    EXPECT_EQ(document->status, 200) << path;
    EXPECT_TRUE(document->get_header_value("Content-Type").starts_with("text/xml")) << path;
    EXPECT_EQ(location(document->body), sim.url(s->service->name));
  }
}

TEST(SimWsdl, DocumentNamesTheHostItWasAskedBy) {
  test::SimProcess sim;
  httplib::Client client(sim.host(), sim.port());
  struct Case {
    httplib::Headers headers;
    std::string expected;
  };
  const std::string port = std::to_string(sim.port());
  for (const Case& c : {Case{{{"Host", "localhost:" + port}}, "http://localhost:" + port},
                        Case{{{"Host", "sim.test:8080"}}, "http://sim.test:8080"}}) {
    const auto document = client.Get("/wsdl/IIPSQuillfern", c.headers);
    ASSERT_TRUE(document);
    EXPECT_EQ(location(document->body), c.expected + "/soap/IIPSQuillfern");
  }
}

TEST(SimWsdl, UnknownServiceIsNotFound) {
  test::SimProcess sim;
  httplib::Client client(sim.host(), sim.port());
  // Service names are case-sensitive: the lower-case spelling of a service that exists gets 404,
  // just like a name that exists nowhere.
  for (const char* path : {"/wsdl/IIPSNothing", "/wsdl/iipsquillfern"}) {
    const auto answer = client.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
  }
}
