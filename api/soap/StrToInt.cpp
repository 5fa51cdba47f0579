/*
 * Reads a signed 32-bit whole number from UTF-8 or UTF-16 text with one template, throwing
 * notAnInteger on failure.
 */
#include "api/soap/StrToInt.h"

#include <string>
#include <type_traits>

#include "api/soap/Digits.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

template <class Char>
int32_t wholeNumber(std::basic_string_view<Char> text) {
  auto s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  unsigned base = 10;
  // "$1F" and "x1F" read as 31, and "-x10" as -16.
  if (!s.empty() && (s.front() == '$' || s.front() == 'x' || s.front() == 'X')) {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  // The limit is on the magnitude: a negative number may reach 2^31, so "-2147483648" reads, while
  // a positive one stops at 2^31-1.
  const uint64_t limit = negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1;
  uint64_t value;
  if (!readDigits(s, base, limit, value)) {
    // The error names the whole text as given, leading blanks included, converted to UTF-8 for
    // UTF-16 input.
    if constexpr (std::is_same_v<Char, char>)
      throw notAnInteger(text);
    else
      throw notAnInteger(toUtf8(text));
  }
  // Negating in 64 bits keeps 2^31 representable, giving INT32_MIN.
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                  : static_cast<int32_t>(value);
}

}  // namespace

int32_t StrToInt(std::u16string_view text) {
  return wholeNumber(text);
}
int32_t StrToInt(std::string_view text) {
  return wholeNumber(text);
}

}  // namespace pelvane
