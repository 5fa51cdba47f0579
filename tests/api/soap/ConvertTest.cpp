/*
 * Checks the text converters: StrToInt for UTF-16 decimal and hexadecimal integers, AnswerFloat
 * and AnswerEnum for answer texts, and the xsd:dateTime pair CheckXSDateTime and
 * XSDateTimeToUnixMs. Each refused input is matched against the exact German message it raises, so
 * a change of wording fails these tests.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "api/UIPSObjectManager.h"
#include "api/soap/Convert.h"
#include "api/soap/Errors.h"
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
  // Leading blanks are skipped, and a hexadecimal number may start with $, x, X or 0x, also after
  // a minus sign. Both 0X7fffffff and 2147483647 reach INT32_MAX, and -2147483648 is still in
  // range.
  for (const Case& c : {Case{u"0", 0}, Case{u" 7", 7}, Case{u"   -12", -12}, Case{u"+5", 5},
                        Case{u"$1F", 31}, Case{u"x1F", 31}, Case{u"X1f", 31}, Case{u"0x1F", 31},
                        Case{u"0X7fffffff", INT32_MAX}, Case{u"-$10", -16}, Case{u"007", 7},
                        Case{u"2147483647", INT32_MAX}, Case{u"-2147483648", INT32_MIN}}) {
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text)));
    EXPECT_EQ(StrToInt(std::u16string_view(c.text)), c.expected);
  }
}

TEST(StrToInt, RefusesWhatItCannotRead) {
  // Trailing blanks, a prefix without digits, values past either end of int32, a doubled sign and
  // a digit outside ASCII all fail. $FFFFFFFF fails too, so a hexadecimal text does not wrap
  // around to -1.
  for (const char* text : {"", " ", "12a", "2147483648", "-2147483649", "7 ", "1.5", "$", "0x",
                           "$FFFFFFFF", "--1", "٣"}) {
    SCOPED_TRACE(text);
    // The UTF-8 test text is widened for StrToInt, while the expected message is built from the
    // narrow text.
    const std::u16string wide = fromUtf8(text);
    EXPECT_EQ(errorOf<EConvertError>([&] { StrToInt(std::u16string_view(wide)); }),
              std::string("'") + text + "' ist kein gültiger Integerwert");
  }
}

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
  // Comma decimals, hexadecimal, an exponent without digits and an exponent too large for a double
  // are all refused.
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

TEST(XSDateTime, CheckTable) {
  // Only the shape of each part is checked. The year needs at least four digits and may carry a
  // minus sign, the separators are not compared, field values are not range-checked (99 passes as
  // a month) and text after the zone is ignored.
  for (const char* valid :
       {"2024-01-02", "2024-01-02T03:04:05", "2024-01-02T03:04:05.5Z", "-0044-03-15T12:00:00+01:00",
        "12024/99/99T99-99-99.123456-14:00anything", "2024-01-02T03:04:05Zulu"}) {
    SCOPED_TRACE(valid);
    EXPECT_NO_THROW(CheckXSDateTime(valid));
  }
  struct Case {
    const char* text;
    const char* message;
  };
  // The message quotes only the failing part: the date before T or the time after it. For example
  // 2024-01-0xT03:04:05 quotes 2024-01-0x, and an empty text leaves nothing after the colon.
  for (const Case& c :
       {Case{"", "Ungültiger Datums-String: "},
        Case{"24-01-02", "Ungültiger Datums-String: 24-01-02"},
        Case{"2024-1-02", "Ungültiger Datums-String: 2024-1-02"},
        Case{"2024-01-0xT03:04:05", "Ungültiger Datums-String: 2024-01-0x"},
        Case{"2024-01-02T", "Ungültiger Zeit-String: "},
        Case{"2024-01-02T03:04:5", "Ungültiger Zeit-String: 03:04:5"},
        Case{"2024-01-02T03:04:05.", "Ungültiger Zeit-String: 03:04:05."},
        Case{"2024-01-02T03:04:05+01:0", "Ungültiger Zeit-String: 03:04:05+01:0"},
        Case{"2024-01-02T03:04:05-1:00", "Der Stunden-Offset des Zeitwertes ist ungültig"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(errorOf<EXSDateTimeException>([&] { CheckXSDateTime(c.text); }), c.message);
  }
}

TEST(XSDateTime, MillisecondsSinceTheEpoch) {
  // A date alone counts as midnight UTC.
  EXPECT_EQ(XSDateTimeToUnixMs("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(XSDateTimeToUnixMs("1970-01-01"), 0);
  // A fraction of a second before the epoch gives a negative count, here -100 ms.
  EXPECT_EQ(XSDateTimeToUnixMs("1969-12-31T23:59:59.9"), -100);
  // The offset is subtracted: 12:30:15.250 at +02:00 is 10:30:15.250 UTC.
  EXPECT_EQ(XSDateTimeToUnixMs("2000-03-01T12:30:15.250+02:00"), 951906615250);
  // Digits after the milliseconds are cut off, not rounded (.2509 gives 250), and -02:30 adds two
  // and a half hours, 4.5 hours later than the case above.
  EXPECT_EQ(XSDateTimeToUnixMs("2000-03-01T12:30:15.2509-02:30"), 951922815250);
}

}  // namespace
}  // namespace pelvane
