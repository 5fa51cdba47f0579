// Text helpers: lossless conversions between the UTF-16 text held in memory
// and the UTF-8 text of SOAP messages, datagrams and the command line,
// comparing names without regard to letter case, and cutting texts too long
// to show.
#pragma once

#include <cstddef>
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

// UTF-8 `text` cut after at most `limit` bytes, at a character boundary, and
// followed by "... (N more bytes)"; shorter texts as they are. A server's text
// can be any size, and what shows it must not be flooded or stall on it.
std::string ShortText(std::string_view text, std::size_t limit);

}  // namespace pelvane
