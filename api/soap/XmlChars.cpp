#include "api/soap/XmlChars.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "api/soap/AnswerLines.h"
#include "api/soap/AnswerNodes.h"
#include "api/soap/Errors.h"

namespace pelvane {

bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::optional<uint32_t> FindNonXmlChar(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const uint32_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;  // a pair stands for a character beyond U+FFFF, which XML allows
      continue;
    }
    if (!IsXmlChar(c)) return c;
  }
  return std::nullopt;
}

std::string CharacterName(uint32_t c) {
  char name[12];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

namespace {

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the reference at `at` ("&#" already seen) is well-formed and names
// a character XML does not allow.
bool namesNonXmlChar(std::string_view xml, std::size_t at) {
  std::size_t i = at + 2;
  const bool hex = i < xml.size() && xml[i] == 'x';
  if (hex) ++i;
  const std::size_t first = i;
  uint32_t value = 0;
  bool tooLarge = false;
  for (int d; i < xml.size() && (d = digitValue(xml[i], hex)) >= 0; ++i) {
    value = value * (hex ? 16 : 10) + uint32_t(d);
    tooLarge = tooLarge || value > 0x10FFFF;
    if (tooLarge) value = 0x110000;  // keeps the number from wrapping
  }
  if (i == first || i >= xml.size() || xml[i] != ';') return false;
  return !IsXmlChar(value);
}

// The same as FindNonXmlCharacterReference, but step by step: "&#" inside a
// CDATA section, a comment or a processing instruction is text, not a
// reference.
std::size_t findOutsideSections(std::string_view xml) {
  static constexpr std::pair<std::string_view, std::string_view> kSections[] = {
      {"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}};
  for (std::size_t at = 0; at < xml.size(); ++at) {
    if (xml[at] == '<') {
      for (const auto& [open, close] : kSections) {
        if (!xml.substr(at).starts_with(open)) continue;
        const std::size_t end = xml.find(close, at + open.size());
        if (end == std::string_view::npos) return std::string_view::npos;
        at = end + close.size() - 1;
        break;
      }
    } else if (xml[at] == '&' && at + 1 < xml.size() && xml[at + 1] == '#' &&
               namesNonXmlChar(xml, at)) {
      return at;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t FindNonXmlCharacterReference(std::string_view xml) {
  // Most documents have few "&" at all; memchr skips the rest in large steps.
  // Only a document with a suspect reference is read again with its sections.
  for (std::size_t at = 0; at < xml.size(); ++at) {
    const void* amp = std::memchr(xml.data() + at, '&', xml.size() - at);
    if (!amp) break;
    at = std::size_t(static_cast<const char*>(amp) - xml.data());
    if (at + 1 < xml.size() && xml[at + 1] == '#' && namesNonXmlChar(xml, at))
      return findOutsideSections(xml);
  }
  return std::string_view::npos;
}

void CheckCharacterReferences(std::string_view xml) {
  const std::size_t at = FindNonXmlCharacterReference(xml);
  if (at == std::string_view::npos) return;
  const std::string_view reference = xml.substr(at, xml.find(';', at) + 1 - at);
  throw EDOMParseError(answer::parseErrorMessage(
      "Zeichenverweis " + std::string(reference) + " bezeichnet kein gültiges XML-Zeichen",
      answer::AnswerLines(xml).lineAt(at)));
}

}  // namespace pelvane
