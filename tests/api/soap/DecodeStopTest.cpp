// Reading an answer ends when its call does, and resolving its names costs
// work in proportion to it, however its namespaces are laid out.
#include <gtest/gtest.h>

#include <chrono>

#include "api/UIPSQuillfern.h"
#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "api/soap/XmlNames.h"
#include "tests/api/soap/AnswerTestSupport.h"

namespace pelvane {
namespace {

std::unique_ptr<TQuillfernSettings> ReadSettings() {
  return test::decode<std::unique_ptr<TQuillfernSettings>>("IIPSQuillfern", "GetSettings",
                                                           test::answerFile("settings_href.xml"));
}

TEST(DecodeStops, WhenTheCallIsAborted) {
  TCallAbort abort;
  abort.Abort();
  const TCallAbort::Scope scope(abort);
  EXPECT_THROW(ReadSettings(), EAbort);
}

TEST(DecodeStops, WhenTheCallsDeadlineHasPassed) {
  const TCallDeadline passed(std::chrono::steady_clock::now() - std::chrono::seconds(1),
                             "No complete answer within 5 s - URL:u - SOAPAction:a");
  EXPECT_EQ(test::errorOf<ESOAPHTTPException>([] { ReadSettings(); }),
            "No complete answer within 5 s - URL:u - SOAPAction:a");
}

TEST(DecodeStops, NotBeforeItsDeadline) {
  const TCallDeadline later(std::chrono::steady_clock::now() + std::chrono::hours(1), "late");
  EXPECT_NE(ReadSettings(), nullptr);
}

// An envelope with `declared` prefixes and as many plain attributes, and
// `children` elements each carrying an attribute of every prefix: walking
// the ancestors for each prefixed name costs children x declared x declared.
std::string Crowded(int declared, int children) {
  std::string doc = "<e:Envelope xmlns:e='urn:e'";
  for (int i = 0; i < declared; ++i)
    doc += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "' a" +
           std::to_string(i) + "='x'";
  doc += "><e:Body>";
  for (int c = 0; c < children; ++c) {
    doc += "<c";
    for (int i = 0; i < declared; ++i) doc += " p" + std::to_string(i) + ":root='1'";
    doc += "/>";
  }
  return doc + "</e:Body></e:Envelope>";
}

std::size_t ResolvingWork(int declared, int children) {
  pugi::xml_document doc;
  const std::string text = Crowded(declared, children);
  EXPECT_TRUE(doc.load_string(text.c_str()));
  const xml::NamespaceScopes scopes(doc);
  std::size_t resolved = 0;
  for (pugi::xml_node c : doc.first_child().first_child().children())
    for (pugi::xml_attribute a : c.attributes())
      resolved += !scopes.resolve(c, xml::prefixOf(a.name())).empty();
  EXPECT_EQ(resolved, static_cast<std::size_t>(declared) * children);
  return scopes.work();
}

TEST(NamespaceScopes, WorkGrowsWithTheDocumentNotWithItsDeclarations) {
  const std::size_t base = ResolvingWork(50, 200);
  // Twice the children: twice the names to resolve.
  EXPECT_LE(ResolvingWork(50, 400), base * 21 / 10);
  // Eight times the declarations and attributes per child: eight times the
  // attributes, each resolved in a search over the declarations' changes.
  EXPECT_LE(ResolvingWork(400, 200), base * 8 * 2);
}

}  // namespace
}  // namespace pelvane
