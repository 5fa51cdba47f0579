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
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace pelvane
