/*
 * Makes network text safe to show. It decodes UTF-8 one sequence at a time, replaces each byte
 * that does not decode with U+FFFD, and writes each steering character through an escape function
 * unless a keep predicate spares it. LineText cuts the text with ShortText and then escapes every
 * steering character. LinesText drops the CR of each CR LF pair and then escapes, keeping line
 * feeds and tabs.
 */
#include "api/soap/ShownText.h"

#include <cstdint>
#include <cstdio>

#include "api/soap/Text.h"

namespace pelvane {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// there is none (stray continuation, overlong form, surrogate, above U+10FFFF).
std::size_t SequenceLength(std::string_view text, char32_t& codePoint) {
  // Bytes are read as unsigned, so the range tests below see 0x80 to 0xFF rather than negative
  // values.
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  std::size_t length;
  char32_t min;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 are refused as leads because they can only start overlong forms. For longer
    // sequences, `min` catches overlong forms instead: E0 80 80 decodes to 0, which is below
    // 0x800, so it is rejected.
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    // F4 90 80 80 decodes to 0x110000, which the range check below rejects.
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is refused like any other, so the caller replaces
  // one byte and goes on.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < min || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// Used by LineText: line feeds and tabs are escaped too, so the result stays on one line.
bool KeepNone(char32_t) {
  return false;
}

bool KeepLineBreaks(char32_t c) {
  return c == '\n' || c == '\t';
}

}  // namespace

bool IsSteeringCharacter(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string EscapedCharacter(char32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
  return text;
}

std::string EscapeSteering(std::string_view text, bool (*keep)(char32_t),
                           std::string (*escape)(char32_t)) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t c = 0;
    const std::size_t length = SequenceLength(text, c);
    // Only one byte is dropped, so the valid text after it survives: C3 41 gives U+FFFD and then
    // "A".
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (IsSteeringCharacter(c) && !keep(c))
      out += escape(c);
    else
      out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

std::string LineText(std::string_view text, std::size_t limit) {
  // Cut first: the escaping then costs what is shown, not what was sent.
  return EscapeSteering(ShortText(text, limit), KeepNone, EscapedCharacter);
}

std::string LinesText(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!text.substr(i).starts_with("\r\n")) lines += text[i];
  return EscapeSteering(lines, KeepLineBreaks, EscapedCharacter);
}

}  // namespace pelvane
