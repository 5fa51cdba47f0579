// ASCII digits as every number reader of the library takes them, whatever the
// locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "api/soap/Errors.h"

namespace pelvane {

inline bool isDecimalDigit(char32_t c) {
  return c >= '0' && c <= '9';
}

// Digits of `base` (10 or 16) in s, accumulated without overflow: false when
// there is no digit, a character that is no digit, or a value above `limit`.
template <class Char>
bool readDigits(std::basic_string_view<Char> s, unsigned base, uint64_t limit, uint64_t& value) {
  if (s.empty()) return false;
  value = 0;
  for (Char ch : s) {
    const char32_t c = ch;
    unsigned d;
    if (isDecimalDigit(c))
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    if (d >= base || value > (limit - d) / base) return false;
    value = value * base + d;
  }
  return true;
}

// What every whole-number reader fails with, naming the text.
inline EConvertError notAnInteger(std::string_view text) {
  return EConvertError("'" + std::string(text) + "' ist kein gültiger Integerwert");
}

}  // namespace pelvane
