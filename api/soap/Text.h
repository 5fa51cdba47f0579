// Lossless conversions between the UTF-16 text held in memory and the UTF-8
// text of SOAP messages, datagrams and the command line.
#pragma once

#include <string>
#include <string_view>

namespace pelvane {

std::string toUtf8(std::u16string_view text);
// Malformed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

}  // namespace pelvane
