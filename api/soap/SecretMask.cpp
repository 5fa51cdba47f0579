#include "api/soap/SecretMask.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "api/soap/Text.h"

namespace pelvane {

namespace {

// Read with a scanner of its own rather than a parser: the text must come
// back unchanged but for the masks, and a document that does not parse must
// be masked too.

constexpr std::size_t kToTheEnd = std::string_view::npos;

// An element that takes part in masking: named Pass, or carrying an id or an
// href.
struct Element {
  bool pass = false;
  std::vector<std::string> ids;
  std::vector<std::string> hrefs;  // local references, without the "#"
  bool hasContent = false;         // false for an empty-element tag
  std::size_t begin = 0;           // of the content
  std::size_t end = kToTheEnd;
};

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view localName(std::string_view qualified) {
  const std::size_t colon = qualified.find(':');
  return colon == qualified.npos ? qualified : qualified.substr(colon + 1);
}

std::string_view nameAt(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && !isSpace(text[n]) && text[n] != '/' && text[n] != '>' && text[n] != '=')
    ++n;
  return text.substr(0, n);
}

// The code point a character reference ("#65", "#x41") names; 0 when it is
// none.
uint32_t referencedCharacter(std::string_view ref) {
  if (ref.size() < 2 || ref[0] != '#') return 0;
  const bool hex = ref[1] == 'x';
  uint32_t value = 0;
  for (const char c : ref.substr(hex ? 2 : 1)) {
    int digit = c >= '0' && c <= '9' ? c - '0' : -1;
    if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return 0;
    value = value * (hex ? 16 : 10) + uint32_t(digit);
    if (value > 0x10FFFF) return 0;
  }
  return value;
}

std::string utf8(uint32_t c) {
  if (c < 0x10000) return toUtf8(std::u16string(1, char16_t(c)));
  c -= 0x10000;
  return toUtf8(std::u16string{char16_t(0xD800 + (c >> 10)), char16_t(0xDC00 + (c & 0x3FF))});
}

// An attribute value as a parser hands it on: references resolved, white
// space characters as spaces. What does not resolve stays as written.
std::string attributeValue(std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::size_t semicolon = raw[i] == '&' ? raw.find(';', i) : raw.npos;
    if (semicolon == raw.npos) {
      out += isSpace(raw[i]) ? ' ' : raw[i];
      continue;
    }
    const std::string_view ref = raw.substr(i + 1, semicolon - i - 1);
    std::string resolved;
    for (const auto& [name, c] : kEntities)
      if (ref == name) resolved = c;
    if (const uint32_t c = referencedCharacter(ref)) resolved = utf8(c);
    if (resolved.empty()) {
      out += raw[i];
      continue;
    }
    out += resolved;
    i = semicolon;
  }
  return out;
}

// The offset of the ">" that ends the tag opened at `at`, quotes respected;
// npos when the text ends first.
std::size_t endOfTag(std::string_view xml, std::size_t at) {
  for (std::size_t i = at + 1; i < xml.size(); ++i) {
    if (xml[i] == '>') return i;
    if (xml[i] == '"' || xml[i] == '\'') {
      i = xml.find(xml[i], i + 1);
      if (i == xml.npos) return xml.npos;
    }
  }
  return xml.npos;
}

// A "<!" declaration such as a document type, with its internal subset in
// brackets: the offset of its closing ">", npos when the text ends first.
std::size_t endOfDeclaration(std::string_view xml, std::size_t at) {
  int depth = 0;
  for (std::size_t i = at + 2; i < xml.size(); ++i) {
    if (xml[i] == '[') ++depth;
    if (xml[i] == ']') --depth;
    if (xml[i] == '>' && depth <= 0) return i;
  }
  return xml.npos;
}

// Sections whose text is never markup.
constexpr std::pair<std::string_view, std::string_view> kSections[] = {
    {"<![CDATA[", "]]>"}, {"<!--", "-->"}, {"<?", "?>"}};

class Scanner {
 public:
  explicit Scanner(std::string_view xml) : xml_(xml) {}

  // Every element that takes part, in document order.
  std::vector<Element> read();

 private:
  struct Open {
    std::string_view name;
    std::size_t element;  // in elements_, or kNone
  };
  static constexpr std::size_t kNone = std::size_t(-1);

  // Each returns the offset after what it read, npos when the text ends first.
  std::size_t readMarkup(std::size_t at);
  std::size_t readStartTag(std::size_t at);
  std::size_t readEndTag(std::size_t at);

  std::string_view xml_;
  std::vector<Element> elements_;
  std::vector<Open> open_;
  // How many of each name are open: an end tag that matches none is passed
  // at once rather than by a walk over every open element.
  std::unordered_map<std::string_view, std::size_t> openNames_;
};

std::vector<Element> Scanner::read() {
  for (std::size_t at = xml_.find('<'); at != xml_.npos; at = xml_.find('<', at))
    at = readMarkup(at);
  return std::move(elements_);
}

std::size_t Scanner::readMarkup(std::size_t at) {
  const std::string_view rest = xml_.substr(at);
  for (const auto& [open, close] : kSections) {
    if (!rest.starts_with(open)) continue;
    const std::size_t end = xml_.find(close, at + open.size());
    return end == xml_.npos ? end : end + close.size();
  }
  if (rest.starts_with("<!")) {
    const std::size_t end = endOfDeclaration(xml_, at);
    return end == xml_.npos ? end : end + 1;
  }
  if (rest.starts_with("</")) return readEndTag(at);
  return readStartTag(at);
}

std::size_t Scanner::readStartTag(std::size_t at) {
  const std::string_view name = nameAt(xml_.substr(at + 1));
  if (name.empty()) return at + 1;  // a "<" that starts no tag is text
  const std::size_t close = endOfTag(xml_, at);
  if (close == xml_.npos) return close;

  Element e;
  e.pass = localName(name) == "Pass";
  e.hasContent = xml_[close - 1] != '/';
  e.begin = close + 1;
  const std::string_view inside = xml_.substr(at + 1 + name.size(), close - at - 1 - name.size());
  for (std::size_t i = 0; i < inside.size();) {
    while (i < inside.size() && (isSpace(inside[i]) || inside[i] == '/')) ++i;
    const std::string_view attribute = nameAt(inside.substr(i));
    i += std::max<std::size_t>(attribute.size(), 1);
    while (i < inside.size() && isSpace(inside[i])) ++i;
    if (i >= inside.size() || inside[i] != '=') continue;
    ++i;
    while (i < inside.size() && isSpace(inside[i])) ++i;
    std::size_t valueEnd;
    std::size_t next;
    if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
      // endOfTag pairs every quote of the tag; a quote inside a name can
      // leave this one open to the end of the tag.
      valueEnd = std::min(inside.find(inside[i], i + 1), inside.size());
      ++i;
      next = valueEnd + 1;
    } else {
      valueEnd = i;
      while (valueEnd < inside.size() && !isSpace(inside[valueEnd])) ++valueEnd;
      next = valueEnd;
    }
    const std::string value = attributeValue(inside.substr(i, valueEnd - i));
    i = next;
    if (localName(attribute) == "id") e.ids.push_back(value);
    if (localName(attribute) == "href" && value.starts_with('#'))
      e.hrefs.push_back(value.substr(1));
  }

  const bool hasContent = e.hasContent;
  const bool takesPart = e.pass || !e.ids.empty() || !e.hrefs.empty();
  if (takesPart) elements_.push_back(std::move(e));
  if (hasContent) {
    open_.push_back({name, takesPart ? elements_.size() - 1 : kNone});
    ++openNames_[name];
  }
  return close + 1;
}

std::size_t Scanner::readEndTag(std::size_t at) {
  const std::string_view name = nameAt(xml_.substr(at + 2));
  const std::size_t close = xml_.find('>', at);
  if (close == xml_.npos) return close;
  // The innermost open element of that name ends here; those opened inside
  // it and never closed run to the end. An end tag that matches no open
  // element ends nothing.
  if (openNames_[name] == 0) return close + 1;
  for (;;) {
    const Open last = open_.back();
    open_.pop_back();
    --openNames_[last.name];
    if (last.name != name) continue;
    if (last.element != kNone) elements_[last.element].end = at;
    return close + 1;
  }
}

}  // namespace

std::string MaskSecrets(std::string_view xml) {
  std::vector<Element> elements = Scanner(xml).read();

  // Secret: every Pass, and whatever a secret element refers to.
  std::unordered_multimap<std::string_view, std::size_t> byId;
  for (std::size_t i = 0; i < elements.size(); ++i)
    for (const std::string& id : elements[i].ids) byId.emplace(id, i);
  std::vector<bool> secret(elements.size());
  std::vector<std::size_t> pending;
  const auto mark = [&](std::size_t i) {
    if (!secret[i]) pending.push_back(i);
    secret[i] = true;
  };
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].pass) mark(i);
  while (!pending.empty()) {
    const std::size_t i = pending.back();
    pending.pop_back();
    for (const std::string& href : elements[i].hrefs) {
      const auto [first, last] = byId.equal_range(href);
      for (auto it = first; it != last; ++it) mark(it->second);
    }
  }

  std::string out;
  out.reserve(xml.size());
  std::size_t copied = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    if (!secret[i] || !e.hasContent) continue;
    // Content inside content already masked went with it, but may run on
    // beyond it when it was never closed.
    if (e.begin >= copied) {
      out += xml.substr(copied, e.begin - copied);
      out += kSecretMask;
    }
    copied = std::max(copied, e.end == kToTheEnd ? xml.size() : e.end);
  }
  out += xml.substr(copied);
  return out;
}

}  // namespace pelvane
