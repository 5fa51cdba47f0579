/*
 * Reads xsd:dateTime texts from one split. splitDateTime finds year, month, day, time, fraction
 * and offset by digit positions and throws EXSDateTimeException on a wrong digit place.
 * CheckXSDateTime runs only that check. XSDateTimeToUnixMs reuses the positions to build
 * milliseconds since the Unix epoch: a day count from daysFromCivil, then time, the fraction and
 * the offset.
 */
#include "api/soap/XSDateTime.h"

#include <string>

#include "api/soap/Digits.h"
#include "api/soap/Errors.h"

namespace pelvane {

namespace {

bool digitsAt(std::string_view s, std::size_t at, std::size_t count) {
  // A range past the end counts as missing digits instead of reading beyond the view.
  if (at + count > s.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (!isDecimalDigit(s[i])) return false;
  return true;
}

// Trusts digitsAt to have checked the places and never guards against overflow, so callers keep
// count small.
int number(std::string_view s, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

EXSDateTimeException badDate(std::string_view date) {
  return EXSDateTimeException("Ungültiger Datums-String: " + std::string(date));
}

// The parts of a date-time text, with the positions the check found.
struct DateTimeParts {
  std::string_view date, time;
  std::size_t yearAt = 0, yearDigits = 0, monthAt = 0, dayAt = 0;
  std::size_t fractionAt = 0, fractionDigits = 0;
  std::size_t offsetAt = std::string_view::npos;  // position of the sign in `time`
};

DateTimeParts splitDateTime(std::string_view text) {
  DateTimeParts p;
  const std::size_t t = text.find('T');
  p.date = text.substr(0, t);
  p.time = t == std::string_view::npos ? std::string_view() : text.substr(t + 1);

  // A leading '-' marks a negative year, whose digits then start at 1.
  std::size_t i = !p.date.empty() && p.date[0] == '-' ? 1 : 0;
  p.yearAt = i;
  while (i < p.date.size() && isDecimalDigit(p.date[i])) ++i;
  p.yearDigits = i - p.yearAt;
  // One separator is assumed after the year and after the month, unchecked: in "2024-03-15" year
  // has 4 digits, monthAt is 5 and dayAt 8.
  p.monthAt = i + 1;
  p.dayAt = i + 4;
  if (p.yearDigits < 4 || !digitsAt(p.date, p.monthAt, 2) || !digitsAt(p.date, p.dayAt, 2))
    throw badDate(p.date);

  if (t == std::string_view::npos) return p;
  const auto badTime = [&] {
    return EXSDateTimeException("Ungültiger Zeit-String: " + std::string(p.time));
  };
  // Fixed places: hours at 0, minutes at 3, seconds at 6, so anything after them starts at 8.
  if (!digitsAt(p.time, 0, 2) || !digitsAt(p.time, 3, 2) || !digitsAt(p.time, 6, 2))
    throw badTime();
  i = 8;
  if (i < p.time.size() && p.time[i] == '.') {
    p.fractionAt = ++i;
    while (i < p.time.size() && isDecimalDigit(p.time[i])) ++i;
    p.fractionDigits = i - p.fractionAt;
    if (p.fractionDigits == 0) throw badTime();
  }
  if (i < p.time.size() && (p.time[i] == '+' || p.time[i] == '-')) {
    p.offsetAt = i;
    if (!digitsAt(p.time, i + 1, 2))
      throw EXSDateTimeException("Der Stunden-Offset des Zeitwertes ist ungültig");
    // Minutes of the offset sit at sign plus 4, after two hour digits and a separator.
    if (!digitsAt(p.time, i + 4, 2)) throw badTime();
  }
  return p;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts the year from March so the leap day falls last; 1970-01-01 gives y=1969, yoe=369,
  // doy=306, doe=135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Floors the 400-year era for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

void CheckXSDateTime(std::string_view text) {
  splitDateTime(text);
}

int64_t XSDateTimeToUnixMs(std::string_view text) {
  const DateTimeParts p = splitDateTime(text);
  // Years beyond eight digits do not fit the millisecond clock.
  if (p.yearDigits > 8) throw badDate(p.date);
  int64_t year = number(p.date, p.yearAt, p.yearDigits);
  if (p.yearAt == 1) year = -year;
  const int64_t days =
      daysFromCivil(year, number(p.date, p.monthAt, 2), number(p.date, p.dayAt, 2));
  int64_t ms = days * 86'400'000;
  if (!p.time.empty()) {
    const std::string_view t = p.time;
    ms += ((number(t, 0, 2) * 60 + number(t, 3, 2)) * 60 + number(t, 6, 2)) * int64_t(1000);
    // Milliseconds: the first three fraction digits, padded.
    int fraction = 0;
    // ".5" gives 500 and ".123456" gives 123; digits beyond three are dropped.
    for (std::size_t i = 0; i < 3; ++i)
      fraction = fraction * 10 + (i < p.fractionDigits ? t[p.fractionAt + i] - '0' : 0);
    ms += fraction;
    if (p.offsetAt != std::string_view::npos) {
      const int64_t offset = number(t, p.offsetAt + 1, 2) * 60 + number(t, p.offsetAt + 4, 2);
      // A positive offset means local time runs ahead of UTC, so "+01:00" removes 3600000 ms and
      // "-01:00" adds it.
      ms -= (t[p.offsetAt] == '-' ? -offset : offset) * 60'000;
    }
  }
  return ms;
}

}  // namespace pelvane
