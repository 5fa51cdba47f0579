// Writing text into XML markup: "&", "<" and ">" always become references;
// which other characters do depends on where the text goes and what the
// reader must get back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelvane::xml {

// The characters written as references besides "&", "<" and ">".
enum class Escape : uint8_t {
  None = 0,
  Quote = 1,           // '"', which ends a quoted attribute value
  CarriageReturn = 2,  // a reader turns CR LF and a lone CR into LF
  LineFeedAndTab = 4,  // a reader turns them into blanks in attribute values
};

constexpr Escape operator|(Escape a, Escape b) {
  return Escape(uint8_t(a) | uint8_t(b));
}

// Character data that reads back as written.
inline constexpr Escape kKeptText = Escape::CarriageReturn;
// An attribute value in double quotes that reads back as written.
inline constexpr Escape kKeptAttribute =
    Escape::Quote | Escape::CarriageReturn | Escape::LineFeedAndTab;

void appendEscaped(std::string& out, std::string_view text, Escape also = Escape::None);

}  // namespace pelvane::xml
