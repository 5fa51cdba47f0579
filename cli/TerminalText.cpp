#include "cli/TerminalText.h"

#include <cstdio>

#include "api/soap/ShownText.h"
#include "api/soap/Text.h"

namespace pelvane::cli {

namespace {

std::string JsonEscape(char32_t c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
  return text;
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
  return EscapeSteering(
      json, [](char32_t c) { return c < 0x7F; }, JsonEscape);
}

std::string TerminalText(std::string_view text) {
  return LineText(text, kLongestText);
}

std::string TerminalDocument(std::string_view text) {
  return LinesText(text);
}

}  // namespace pelvane::cli
