#include "api/soap/XmlEscape.h"

namespace pelvane::xml {

namespace {

bool has(Escape set, Escape e) {
  return (uint8_t(set) & uint8_t(e)) != 0;
}

// The reference a character is written as, "" when it stays as it is.
std::string_view referenceFor(char c, Escape also) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return has(also, Escape::Quote) ? "&quot;" : "";
    case '\r':
      return has(also, Escape::CarriageReturn) ? "&#xD;" : "";
    case '\n':
      return has(also, Escape::LineFeedAndTab) ? "&#xA;" : "";
    case '\t':
      return has(also, Escape::LineFeedAndTab) ? "&#x9;" : "";
    default:
      return {};
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text, Escape also) {
  // Runs of characters that stay as they are go out in one piece.
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view ref = referenceFor(text[i], also);
    if (ref.empty()) continue;
    out.append(text, plain, i - plain);
    out += ref;
    plain = i + 1;
  }
  out.append(text, plain);
}

}  // namespace pelvane::xml
