// What other SOAP stacks need of the stand-in's answers: list items that say
// their type, and a <detail> in every fault about the Body (none in one about
// a header entry), as SOAP 1.1 asks.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "sim/Dispatcher.h"
#include "sim/StateStore.h"
#include "tests/sim/SoapCall.h"

using namespace pelvane::sim;
using pelvane::test::envelopeOf;

namespace {

// Runs one SOAP call through a fresh StateStore and Dispatcher, so no case sees another's state.
// The namespace is "urn:" + prefix + "-" + service, for example "urn:UIPSTypes-IIPSObjectManager".
// It is used twice: in the quoted SOAPAction "ns#operation", and as the NS1 namespace of the
// operation element that wraps `content` in the Body.
Outcome handle(const char* service, const char* prefix, const char* operation,
               const std::string& header, const std::string& content) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const std::string ns = std::string("urn:") + prefix + "-" + service;
  return dispatcher.handle(
      service, "\"" + ns + "#" + operation + "\"",
      envelopeOf(header, "<NS1:" + std::string(operation) + " xmlns:NS1=\"" + ns + "\">" + content +
                             "</NS1:" + operation + ">"));
}

// Matches on local-name(), so the element is found whatever prefix the answer gives it. The result
// is an empty node when nothing matches, and the caller's ASSERT_TRUE relies on that.
pugi::xml_node first(const pugi::xml_document& doc, const char* localName) {
  return doc.select_node(("//*[local-name()='" + std::string(localName) + "']").c_str()).node();
}

}  // namespace

TEST(SimAnswerForm, SimpleListItemsCarryTheirType) {
  struct Case {
    const char* service;
    const char* operation;
    std::string content;
    std::string itemType;
  };
  // GetChildrenIDs needs an ID to look under, so 0 is passed. The other two operations take no
  // parameters.
  for (const Case& c : {Case{"IIPSObjectManager", "GetObjectList", "", "unsignedShort"},
                        Case{"IIPSObjectManager", "GetChildrenIDs", "<ID>0</ID>", "unsignedShort"},
                        Case{"IIPSVariableManager", "GetVariableList", "", "unsignedShort"}}) {
    SCOPED_TRACE(c.operation);
    const Outcome o = handle(c.service, "UIPSTypes", c.operation, "", c.content);
    ASSERT_EQ(o.status, 200) << o.body;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(o.body.c_str()));
    // The unprefixed name test finds only elements named exactly "item". An answer whose list
    // items carry a prefix would leave the set empty, and the next assertion would fail.
    const pugi::xpath_node_set items = doc.select_nodes("//item");
    // Without this check, an answer with no items would pass the loop below without testing
    // anything.
    ASSERT_FALSE(items.empty()) << o.body;
    for (const pugi::xpath_node& item : items)
      EXPECT_EQ(pelvane::test::xsiType(item.node()),
                std::make_pair(std::string(pelvane::test::kXsd), c.itemType));
  }
}

TEST(SimAnswerForm, FaultsAboutTheBodyCarryADetail) {
  struct Case {
    const char* name;
    std::string header;
    std::string content;
    bool detail;
  };
  // The first two cases break the Body: an ID the fresh state has no object for, and an ID that is
  // not a number. The third sends a valid ID but a mustUnderstand header, so its fault is about a
  // header entry.
  for (const Case& c :
       {Case{"unknown object", "", "<ID>9999</ID>", true},
        Case{"malformed parameter", "", "<ID>x</ID>", true},
        Case{"header to understand", R"(<Session SOAP-ENV:mustUnderstand="1">7</Session>)",
             "<ID>0</ID>", false}}) {
    SCOPED_TRACE(c.name);
    const Outcome o = handle("IIPSObjectManager", "UIPSTypes", "GetObject", c.header, c.content);
    ASSERT_EQ(o.status, 500);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(o.body.c_str()));
    const pugi::xml_node fault = first(doc, "Fault");
    ASSERT_TRUE(fault) << o.body;
    // child("detail") matches an unprefixed detail element directly under the Fault.
    EXPECT_EQ(bool(fault.child("detail")), c.detail) << o.body;
  }
}
