/*
 * Converts text into integers, doubles, booleans, enumeration ordinals and xs:dateTime
 * milliseconds, throwing EConvertError or EXSDateTimeException that quote the text. Integer
 * readers share readDigits, which accumulates against a ceiling the caller gives. Date-times pass
 * through splitDateTime, which checks the shape and records each field's position;
 * XSDateTimeToUnixMs then turns the fields into days with daysFromCivil and adds the time,
 * fraction and offset.
 */
#include "api/soap/Convert.h"

#include <charconv>
#include <string>
#include <type_traits>

#include "api/soap/Errors.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

bool isDigit(char32_t c) {
  return c >= '0' && c <= '9';
}

EConvertError notAnInteger(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Integerwert");
}

EConvertError notAFloat(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

EConvertError notAMember(std::string_view text, std::string_view type) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Wert für " +
                       std::string(type));
}

// Digits of `base` in s, accumulated without overflow: false when there is no
// digit, a character that is no digit, or a value above `limit`.
template <class Char>
bool readDigits(std::basic_string_view<Char> s, unsigned base, uint64_t limit, uint64_t& value) {
  if (s.empty()) return false;
  value = 0;
  for (Char ch : s) {
    const char32_t c = ch;
    unsigned d;
    if (isDigit(c))
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    // Keeps value * base + d within limit without computing it. For limit 2147483647 and value
    // 214748364, digit 7 passes, since (2147483647 - 7) / 10 = 214748364, but digit 8 is refused.
    if (d >= base || value > (limit - d) / base) return false;
    value = value * base + d;
  }
  return true;
}

// Mantissa with optional "." and an optional exponent; nothing else.
bool isDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < s.size() && isDigit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDigit(s[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
      if (!isDigit(s[i])) return false;
  }
  return i == s.size();
}

template <class Char>
int32_t wholeNumber(std::basic_string_view<Char> text) {
  // Only leading spaces are skipped; trailing blanks or other whitespace make the text fail.
  auto s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  unsigned base = 10;
  // The one-character prefixes "$", "x" and "X" switch to base 16, as does "0x". The sign comes
  // before the prefix, so "-$1F" gives -31.
  if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // A minus allows one more than the positive ceiling, so "-2147483648" reads. The negation
  // happens in int64, where 2^31 fits, before narrowing to int32.
  const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
  uint64_t value;
  if (!readDigits(s, base, limit, value)) {
    if constexpr (std::is_same_v<Char, char>)
      throw notAnInteger(text);
    else
      throw notAnInteger(toUtf8(text));
  }
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                  : static_cast<int32_t>(value);
}

// ---- date-time --------------------------------------------------------------

bool digitsAt(std::string_view s, std::size_t at, std::size_t count) {
  // Checks the bounds first, so a short text fails here instead of being indexed past its end.
  if (at + count > s.size()) return false;
  for (std::size_t i = at; i < at + count; ++i)
    if (!isDigit(s[i])) return false;
  return true;
}

int number(std::string_view s, std::size_t at, std::size_t count) {
  int v = 0;
  for (std::size_t i = at; i < at + count; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// The parts of a date-time text, with the positions the check found.
struct DateTimeParts {
  std::string_view date, time;
  std::size_t yearAt = 0, yearDigits = 0, monthAt = 0, dayAt = 0;
  std::size_t fractionAt = 0, fractionDigits = 0;
  std::size_t offsetAt = std::string_view::npos;  // position of the sign in `time`
};

// For "2024-03-05T12:30:45.5+01:00" the date gives yearAt 0, four year digits, monthAt 5 and dayAt
// 8. In the time, the fraction sits at 9 with one digit and the offset sign at 10. A text without
// "T" is a date alone.
DateTimeParts splitDateTime(std::string_view text) {
  DateTimeParts p;
  const std::size_t t = text.find('T');
  p.date = text.substr(0, t);
  p.time = t == std::string_view::npos ? std::string_view() : text.substr(t + 1);

  const auto badDate = [&] {
    return EXSDateTimeException("Ungültiger Datums-String: " + std::string(p.date));
  };
  // A leading minus marks a negative year; yearAt then becomes 1, which XSDateTimeToUnixMs uses to
  // negate the year.
  std::size_t i = !p.date.empty() && p.date[0] == '-' ? 1 : 0;
  p.yearAt = i;
  while (i < p.date.size() && isDigit(p.date[i])) ++i;
  p.yearDigits = i - p.yearAt;
  // Month and day are taken by position after however many year digits there are, with each
  // separator stepped over as one character.
  p.monthAt = i + 1;
  p.dayAt = i + 4;
  if (p.yearDigits < 4 || !digitsAt(p.date, p.monthAt, 2) || !digitsAt(p.date, p.dayAt, 2))
    throw badDate();

  if (t == std::string_view::npos) return p;
  const auto badTime = [&] {
    return EXSDateTimeException("Ungültiger Zeit-String: " + std::string(p.time));
  };
  // Hours, minutes and seconds sit at 0, 3 and 6, two digits each; an offset sign needs hours at
  // sign + 1 and minutes at sign + 4.
  if (!digitsAt(p.time, 0, 2) || !digitsAt(p.time, 3, 2) || !digitsAt(p.time, 6, 2))
    throw badTime();
  i = 8;
  if (i < p.time.size() && p.time[i] == '.') {
    p.fractionAt = ++i;
    while (i < p.time.size() && isDigit(p.time[i])) ++i;
    p.fractionDigits = i - p.fractionAt;
    if (p.fractionDigits == 0) throw badTime();
  }
  if (i < p.time.size() && (p.time[i] == '+' || p.time[i] == '-')) {
    p.offsetAt = i;
    if (!digitsAt(p.time, i + 1, 2))
      throw EXSDateTimeException("Der Stunden-Offset des Zeitwertes ist ungültig");
    if (!digitsAt(p.time, i + 4, 2)) throw badTime();
  }
  return p;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counting years from March puts the leap day at the end of the year, so January and February
  // belong to the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 2000-03-01: era 5, yoe 0 and doy 0 give 5 * 146097 - 719468 = 11017 days. That is 10957
  // days for 1970 to 1999 plus the 60 days of January and a leap February.
  return era * 146097 + doe - 719468;
}

}  // namespace

// Every byte up to 0x20 counts as blank, control characters included; bytes of 0x80 and up stay,
// thanks to the unsigned cast.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Only ASCII letters are folded; all other bytes, UTF-8 sequences included, must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

int64_t AnswerInteger(std::string_view text, int64_t min, int64_t max) {
  const std::string_view s = Trim(text);
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  constexpr uint64_t kMinMagnitude = uint64_t(1) << 63;  // of the lowest int64
  uint64_t magnitude;
  // Reads up to 2^63 so that the lowest int64 can be read. Without a minus that magnitude is
  // refused; with one it maps to the minimum directly.
  if (!readDigits(digits, 10, kMinMagnitude, magnitude) ||
      (!negative && magnitude == kMinMagnitude))
    throw notAnInteger(s);
  const int64_t value = !negative                    ? static_cast<int64_t>(magnitude)
                        : magnitude == kMinMagnitude ? std::numeric_limits<int64_t>::min()
                                                     : -static_cast<int64_t>(magnitude);
  if (value < min || value > max) throw notAnInteger(s);
  return value;
}

double AnswerFloat(std::string_view text) {
  const std::string_view s = Trim(text);
  if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualsIgnoreCase(s, "INF")) return std::numeric_limits<double>::infinity();
  if (EqualsIgnoreCase(s, "-INF")) return -std::numeric_limits<double>::infinity();
  if (!isDecimalNumber(s)) throw notAFloat(s);
  // from_chars takes no "+" but is otherwise the locale-free reading we need.
  const std::string_view n = s.front() == '+' ? s.substr(1) : s;
  double value = 0;
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
  // An exponent out of double's range, such as "1e400", makes from_chars report an error and also
  // ends here.
  if (ec != std::errc() || end != n.data() + n.size()) throw notAFloat(s);
  return value;
}

bool AnswerBoolean(std::string_view text) {
  const std::string_view s = Trim(text);
  if (s == "true" || s == "1" || EqualsIgnoreCase(s, "true")) return true;
  if (s == "false" || s == "0" || EqualsIgnoreCase(s, "false")) return false;
  throw notAMember(s, "Boolean");
}

uint8_t AnswerEnum(std::string_view text, const TypeInfo& enumeration) {
  const std::string_view s = Trim(text);
  // Servers write members as declared; other letter cases are the exception.
  for (std::size_t i = 0; i < enumeration.members.size(); ++i)
    if (s == enumeration.members[i]) return static_cast<uint8_t>(i);
  // Reached only when no member matches exactly, so an exact match wins over members that differ
  // only in letter case.
  for (std::size_t i = 0; i < enumeration.members.size(); ++i)
    if (EqualsIgnoreCase(s, enumeration.members[i])) return static_cast<uint8_t>(i);
  throw notAMember(s, enumeration.name);
}

int32_t StrToInt(std::u16string_view text) {
  return wholeNumber(text);
}
int32_t StrToInt(std::string_view text) {
  return wholeNumber(text);
}

void CheckXSDateTime(std::string_view text) {
  splitDateTime(text);
}

int64_t XSDateTimeToUnixMs(std::string_view text) {
  const DateTimeParts p = splitDateTime(text);
  // Years beyond eight digits do not fit the millisecond clock.
  if (p.yearDigits > 8)
    throw EXSDateTimeException("Ungültiger Datums-String: " + std::string(p.date));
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
    // Digits beyond the third are dropped and fewer are padded: ".5" adds 500 and ".1234" adds
    // 123.
    for (std::size_t i = 0; i < 3; ++i)
      fraction = fraction * 10 + (i < p.fractionDigits ? t[p.fractionAt + i] - '0' : 0);
    ms += fraction;
    if (p.offsetAt != std::string_view::npos) {
      const int64_t offset = number(t, p.offsetAt + 1, 2) * 60 + number(t, p.offsetAt + 4, 2);
      // The offset is subtracted to reach UTC: "1970-01-01T01:00:00.25+01:00" gives 3600000 + 250
      // - 3600000 = 250.
      ms -= (t[p.offsetAt] == '-' ? -offset : offset) * 60'000;
    }
  }
  return ms;
}

}  // namespace pelvane
