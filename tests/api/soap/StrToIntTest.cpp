/*
 * Checks that StrToInt reads 32-bit decimal and hexadecimal numbers from UTF-16 text. For anything
 * it cannot read, it must throw EConvertError with a fixed message that quotes the text.
 */
#include <gtest/gtest.h>

#include <climits>

#include "api/soap/Errors.h"
#include "api/soap/StrToInt.h"
#include "api/soap/Text.h"
#include "tests/api/soap/AnswerTestSupport.h"

namespace pelvane {
namespace {

using test::errorOf;

TEST(StrToInt, ReadsDecimalAndHexadecimal) {
  struct Case {
    const char16_t* text;
    int32_t expected;
  };
  // Leading spaces and a sign are allowed, also before $. Each of $, x, X and 0x marks a
  // hexadecimal number.
  for (const Case& c : {Case{u"0", 0}, Case{u" 7", 7}, Case{u"   -12", -12}, Case{u"+5", 5},
                        Case{u"$1F", 31}, Case{u"x1F", 31}, Case{u"X1f", 31}, Case{u"0x1F", 31},
                        Case{u"0X7fffffff", INT32_MAX}, Case{u"-$10", -16}, Case{u"007", 7},
                        Case{u"2147483647", INT32_MAX}, Case{u"-2147483648", INT32_MIN}}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(StrToInt(std::u16string_view(c.text)), c.expected);
  }
}

TEST(StrToInt, RefusesWhatItCannotRead) {
  // Trailing spaces, out-of-range values and bare prefixes are refused. $FFFFFFFF is above
  // INT32_MAX, so it must fail rather than wrap to -1.
  for (const char* text : {"", " ", "12a", "2147483648", "-2147483649", "7 ", "1.5", "$", "0x",
                           "$FFFFFFFF", "--1", "٣"}) {
    SCOPED_TRACE(text);
    const std::u16string wide = fromUtf8(text);
    EXPECT_EQ(errorOf<EConvertError>([&] { StrToInt(std::u16string_view(wide)); }),
              std::string("'") + text + "' ist kein gültiger Integerwert");
  }
}

}  // namespace
}  // namespace pelvane
