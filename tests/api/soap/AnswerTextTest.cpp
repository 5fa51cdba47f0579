/*
 * Checks AnswerFloat, which reads point notation and the special words inf and nan with white
 * space around them allowed, and AnswerEnum, which finds an enumeration member by its name
 * ignoring ASCII case. Every refused text raises EConvertError whose German message quotes the
 * text as it was given.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "api/UIPSObjectManager.h"
#include "api/soap/AnswerText.h"
#include "api/soap/Errors.h"
#include "tests/api/soap/AnswerTestSupport.h"

namespace pelvane {
namespace {

using test::errorOf;

TEST(AnswerFloat, ReadsPointNumbersAndTheSpecialValues) {
  struct Case {
    const char* text;
    double expected;
  };
  for (const Case& c : {Case{"1.5", 1.5}, Case{"-0.25", -0.25}, Case{"+3", 3}, Case{".5", 0.5},
                        Case{"2.", 2}, Case{"1E20", 1e20}, Case{"1.5e-7", 1.5e-7},
                        Case{"inf", INFINITY}, Case{"-Inf", -INFINITY}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AnswerFloat(c.text), c.expected);
  }
  EXPECT_TRUE(std::isnan(AnswerFloat(" NAN ")));
  // Both '+INF' and 'infinity' fail although '-Inf' reads, and '1e999' fails rather than becoming
  // infinity.
  for (const char* text :
       {"1,5", "", "infinity", "+INF", "0x10", "1e", "e5", ".", "1e999", "1 2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(errorOf<EConvertError>([&] { AnswerFloat(text); }),
              std::string("'") + text + "' ist kein gültiger Gleitkommawert");
  }
}

TEST(AnswerEnum, MatchesMemberNamesIgnoringAsciiCase) {
  const TypeInfo& type = typeOf<TIPSObjectType>();
  EXPECT_EQ(AnswerEnum("OTSCRIPT", type), otScript);
  EXPECT_EQ(AnswerEnum(" otLink\n", type), otLink);
  EXPECT_EQ(errorOf<EConvertError>([&] { AnswerEnum("otScripts", type); }),
            "'otScripts' ist kein gültiger Wert für TIPSObjectType");
}

}  // namespace
}  // namespace pelvane
