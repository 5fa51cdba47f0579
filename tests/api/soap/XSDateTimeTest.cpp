/*
 * Checks CheckXSDateTime against strings it must accept and strings it must reject with an exact
 * message, and checks XSDateTimeToUnixMs on the epoch, on times before it, on fractions and on
 * offsets. Rejections are caught through errorOf as EXSDateTimeException.
 */
#include <gtest/gtest.h>

#include "api/soap/Errors.h"
#include "api/soap/XSDateTime.h"
#include "tests/api/soap/AnswerTestSupport.h"

namespace pelvane {
namespace {

using test::errorOf;

TEST(XSDateTime, CheckTable) {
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
  EXPECT_EQ(XSDateTimeToUnixMs("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(XSDateTimeToUnixMs("1970-01-01"), 0);
  // A time 0.1 s before the epoch gives -100.
  EXPECT_EQ(XSDateTimeToUnixMs("1969-12-31T23:59:59.9"), -100);
  // With no offset, the value is read as UTC, so "1970-01-01" gives 0.
  EXPECT_EQ(XSDateTimeToUnixMs("2000-03-01T12:30:15.250+02:00"), 951906615250);
  // The fraction is cut to milliseconds (.2509 becomes 250). Compared with the line above, -02:30
  // instead of +02:00 adds 4.5 h, which is 16,200,000 ms: 951906615250 + 16200000 = 951922815250.
  EXPECT_EQ(XSDateTimeToUnixMs("2000-03-01T12:30:15.2509-02:30"), 951922815250);
}

}  // namespace
}  // namespace pelvane
