// The answer-size limit on its own: the writer stops with a server fault once
// its text passes the limit, and a count passes it as the writer would.
#include <gtest/gtest.h>

#include "api/UIPSObjectManager.h"
#include "api/UIPSShared.h"
#include "sim/AnswerSize.h"
#include "sim/AnswerWriter.h"
#include "sim/SoapFault.h"

using namespace pelvane;
using namespace pelvane::sim;

namespace {

// Used both as the writer's limit and in kTooLarge's expected text, so the two must stay equal.
constexpr std::size_t kLimit = 20000;

TStringArray strings(std::size_t count, std::size_t length) {
  TStringArray out;
  out.assign(count, std::u16string(length, u'x'));
  return out;
}

TIPSObjects objects(std::size_t count, std::size_t nameLength) {
  TIPSObjects out;
  for (std::size_t i = 0; i < count; ++i) {
    auto o = std::make_unique<TIPSObject>();
    o->ObjectName = std::u16string(nameLength, u'n');
    o->ObjectInfo = u"info";
    // i % 4 gives the objects 0, 1, 2, 3, 0, ... children each, so the written records differ in
    // length.
    o->ChildrenIDs.assign(i % 4, uint16_t(7));
    out.push_back(std::move(o));
  }
  return out;
}

// The answer text, or the fault's text when writing stopped.
std::string write(const TypeInfo& type, const void* slot, std::size_t limit) {
  AnswerWriter writer("urn:test", "Get", limit);
  try {
    writer.add("return", type, slot);
  } catch (const SoapFault& fault) {
    // Every fault from the writer here must be a server fault. The message is then returned in
    // place of the answer text.
    EXPECT_EQ(fault.code(), "SOAP-ENV:Server");
    return fault.what();
  }
  return writer.finish();
}

const std::string kTooLarge = "The answer would be larger than " + std::to_string(kLimit) +
                              " bytes, the most this server sends";

TEST(SimAnswerSize, TheWriterStopsOnceItsTextPassesTheLimit) {
  struct Case {
    std::size_t count, length;
    bool fits;
  } cases[] = {{10, 100, true}, {300, 100, false}, {1, 30000, false}, {3000, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " strings of " + std::to_string(c.length));
    const TStringArray list = strings(c.count, c.length);
    const std::string text = write(typeOf<TStringArray>(), &list, kLimit);
    // A written answer starts with the XML declaration, while a stopped one is exactly the fault
    // message. Between them, these two checks tell the cases apart.
    EXPECT_EQ(text.starts_with("<?xml"), c.fits) << text.substr(0, 200);
    EXPECT_EQ(text == kTooLarge, !c.fits) << text.substr(0, 200);
  }
}

TEST(SimAnswerSize, RecordsReferredToCountAsTheyAreWritten) {
  // Each object has a 100-character name plus its info and children. With 5 objects the answer
  // fits, but with 60 objects the records the list refers to push the answer past 20000.
  for (const auto& [count, fits] : {std::pair(5, true), std::pair(60, false)}) {
    SCOPED_TRACE(count);
    const TIPSObjects list = objects(std::size_t(count), 100);
    const std::string text = write(typeOf<TIPSObjects>(), &list, kLimit);
    EXPECT_EQ(text == kTooLarge, !fits) << text.substr(0, 200);
  }
}

TEST(SimAnswerSize, CountingPastTheLimitIsAFault) {
  AnswerSize size(100);
  // 60 + 40 reaches exactly 100 and is still allowed, so the limit itself is within bounds.
  size.add(60);
  size.add(40);
  try {
    // This single byte is the first one past the limit, so it must throw.
    size.add(1);
    ADD_FAILURE() << "no fault";
  } catch (const SoapFault& fault) {
    EXPECT_EQ(fault.code(), "SOAP-ENV:Server");
    EXPECT_STREQ(fault.what(),
                 "The answer would be larger than 100 bytes, the most this server sends");
  }
}

}  // namespace
