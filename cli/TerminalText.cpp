#include "cli/TerminalText.h"

#include <cstdint>
#include <cstdio>

#include "api/soap/Text.h"

namespace pelvane::cli {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at the start of `text`, 0 when
// there is none (stray continuation, overlong form, surrogate, above U+10FFFF).
std::size_t SequenceLength(std::string_view text, uint32_t& codePoint) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  std::size_t length;
  uint32_t min;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  return codePoint < min || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// C0 and C1 controls, DEL, and the bidirectional embeddings, overrides and
// isolates, which reorder what a terminal shows after them.
bool IsControl(uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069);
}

std::string Hex(const char* format, uint32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(c));
  return text;
}

// Decodes `text`, replacing what does not decode, and passes every control
// character that `keep` refuses to `escape`.
template <class Keep, class Escape>
std::string Clean(std::string_view text, Keep keep, Escape escape) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    uint32_t c = 0;
    const std::size_t length = SequenceLength(text, c);
    if (length == 0) {
      out += kReplacement;
      text.remove_prefix(1);
      continue;
    }
    if (IsControl(c) && !keep(c))
      out += escape(c);
    else
      out += text.substr(0, length);
    text.remove_prefix(length);
  }
  return out;
}

std::string Escaped(uint32_t c) {
  return Hex(c < 0x80 ? "\\x%02x" : "\\u%04x", c);
}

}  // namespace

std::string ShortText(std::string_view text) {
  return pelvane::ShortText(text, kLongestText);
}

void ShortTexts(json::Json& value) {
  if (value.is_string() && value.get_ref<const std::string&>().size() > kLongestText)
    value = ShortText(value.get_ref<const std::string&>());
  else if (value.is_structured())
    for (json::Json& item : value) ShortTexts(item);
}

std::string TerminalJson(std::string_view json) {
  // Outside strings JSON has no control characters but the line breaks of
  // its layout, which stay.
  return Clean(
      json, [](uint32_t c) { return c < 0x7F; }, [](uint32_t c) { return Hex("\\u%04x", c); });
}

std::string TerminalText(std::string_view text) {
  return Clean(
      ShortText(text), [](uint32_t) { return false; }, Escaped);
}

std::string TerminalDocument(std::string_view text) {
  // A CR LF line end is a line end like any other; a lone CR, which could
  // overwrite a line, stays escaped.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!text.substr(i).starts_with("\r\n")) lines += text[i];
  return Clean(
      lines, [](uint32_t c) { return c == '\n' || c == '\t'; }, Escaped);
}

}  // namespace pelvane::cli
