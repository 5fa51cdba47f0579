// Text helpers: lossless conversions between the UTF-16 text held in memory
// and the UTF-8 text of SOAP messages, datagrams and the command line, and
// comparing names without regard to letter case.
#pragma once

#include <string>
#include <string_view>

namespace pelvane {

std::string toUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

// ASCII letters compared without regard to case, all other bytes exactly.
// Inline: the answer readers call it for every boolean they read.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace pelvane
