// The runtime's whole-number conversion, as the console reads numbers typed
// into its forms.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelvane {

// Optional leading blanks, optional sign, then decimal digits or hexadecimal
// digits after "$", "x" or "0x". Unreadable text or a number outside the
// signed 32-bit range fails with EConvertError naming the text as given.
int32_t StrToInt(std::u16string_view text);
int32_t StrToInt(std::string_view text);

}  // namespace pelvane
