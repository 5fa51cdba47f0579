/*
 * Turns the value texts of SOAP answers into integers, doubles, booleans and enumeration ordinals.
 * Every reader first applies Trim, then either returns the value or throws an EConvertError built
 * from the trimmed text, so messages never show the surrounding blanks. Digit tests and
 * overflow-free accumulation rely on isDecimalDigit and readDigits.
 */
#include "api/soap/AnswerText.h"

#include <charconv>
#include <string>

#include "api/soap/Digits.h"
#include "api/soap/Errors.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

EConvertError notAFloat(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Gleitkommawert");
}

EConvertError notAMember(std::string_view text, std::string_view type) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Wert für " +
                       std::string(type));
}

// Mantissa with optional "." and an optional exponent; nothing else.
bool isDecimalNumber(std::string_view s) {
  // Accepts "1", "-1.5", ".5", "5." and "2E-3" but refuses ".", "1e", "1e+" and anything trailing:
  // at least one mantissa digit is needed, and an exponent marker needs digits after its optional
  // sign.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  for (; i < s.size() && isDecimalDigit(s[i]); ++i) ++digits;
  if (i < s.size() && s[i] == '.')
    for (++i; i < s.size() && isDecimalDigit(s[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
      if (!isDecimalDigit(s[i])) return false;
  }
  return i == s.size();
}

}  // namespace

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

int64_t AnswerInteger(std::string_view text, int64_t min, int64_t max) {
  const std::string_view s = Trim(text);
  std::string_view digits = s;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // 2^63 is the magnitude of the lowest int64. It is accepted only after a minus, and then it maps
  // straight to the minimum, because negating it as an int64 would overflow.
  constexpr uint64_t kMinMagnitude = uint64_t(1) << 63;  // of the lowest int64
  uint64_t magnitude;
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
  // Special values come first because isDecimalNumber refuses them.
  if (EqualsIgnoreCase(s, "NaN")) return std::numeric_limits<double>::quiet_NaN();
  if (EqualsIgnoreCase(s, "INF")) return std::numeric_limits<double>::infinity();
  if (EqualsIgnoreCase(s, "-INF")) return -std::numeric_limits<double>::infinity();
  if (!isDecimalNumber(s)) throw notAFloat(s);
  // from_chars takes no "+" but is otherwise the locale-free reading we need.
  const std::string_view n = s.front() == '+' ? s.substr(1) : s;
  double value = 0;
  // An exponent out of double's range, such as "1e400", makes from_chars report an error, which
  // also ends as EConvertError.
  const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), value);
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
  // Runs only when no member matches exactly, so an exact match wins over members that differ only
  // in letter case.
  for (std::size_t i = 0; i < enumeration.members.size(); ++i)
    if (EqualsIgnoreCase(s, enumeration.members[i])) return static_cast<uint8_t>(i);
  throw notAMember(s, enumeration.name);
}

}  // namespace pelvane
