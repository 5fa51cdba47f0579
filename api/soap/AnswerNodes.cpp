#include "api/soap/AnswerNodes.h"

#include <algorithm>
#include <cstring>

#include "api/soap/Errors.h"
#include "api/soap/SecretMask.h"
#include "api/soap/Slots.h"
#include "api/soap/XmlEscape.h"

namespace pelvane::answer {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, 0 when there
// is none.
std::size_t utf8Sequence(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t n;
  unsigned char min = 0x80, max = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) min = 0xA0;  // overlong
    if (lead == 0xED) max = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) min = 0x90;  // overlong
    if (lead == 0xF4) max = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || byte(1) < min || byte(1) > max) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return n;
}

// Up to `maxChars` characters of `text` fit for a message: control
// characters and bytes that are no UTF-8 written as \xNN.
std::string printable(std::string_view text, std::size_t maxChars) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t chars = 0; !text.empty() && chars < maxChars; ++chars) {
    const std::size_t n = utf8Sequence(text);
    const auto c = static_cast<unsigned char>(text[0]);
    if (n == 0 || c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      text.remove_prefix(1);
    } else {
      out.append(text.substr(0, n));
      text.remove_prefix(n);
    }
  }
  return out;
}

}  // namespace

bool hasContent(pugi::xml_node e) {
  return *e.value() || e.first_child();
}

pugi::xml_node firstElement(pugi::xml_node parent) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return c;
  return {};
}

std::size_t elementCount(pugi::xml_node parent) {
  std::size_t n = 0;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    n += c.type() == pugi::node_element;
  return n;
}

bool isText(pugi::xml_node n) {
  const pugi::xml_node_type type = n.type();
  return type == pugi::node_pcdata || type == pugi::node_cdata;
}

namespace {

// Appends a node's markup to `out`, or only counts its bytes without one.
struct MarkupWriter : pugi::xml_writer {
  std::string* out = nullptr;
  std::size_t size = 0;
  void write(const void* data, std::size_t bytes) override {
    size += bytes;
    if (out) out->append(static_cast<const char*>(data), bytes);
  }
};

}  // namespace

std::string markup(pugi::xml_node n) {
  std::string out;
  MarkupWriter writer;
  writer.out = &out;
  n.print(writer, "", pugi::format_raw);
  return out;
}

std::string_view piecedText(pugi::xml_node e, std::string& storage, ValueBudget& budget) {
  const char* own = e.value();
  const pugi::xml_node first = e.first_child();
  bool onlyText = true;
  for (pugi::xml_node c = first; c && onlyText; c = c.next_sibling()) onlyText = isText(c);
  // Measured first, so that the pieced text is charged before it is made. An
  // escaped character takes at most six bytes ("&quot;").
  MarkupWriter measure;
  std::size_t size = std::strlen(own) * (onlyText ? 1 : 6);
  for (pugi::xml_node c = first; c; c = c.next_sibling()) {
    if (onlyText)
      size += std::strlen(c.value());
    else
      c.print(measure, "", pugi::format_raw);
  }
  size += measure.size;
  budget.spendBlock(size + 1);
  storage.clear();
  storage.reserve(size);
  if (onlyText) {
    storage = own;
    for (pugi::xml_node c = first; c; c = c.next_sibling()) storage += c.value();
  } else {
    xml::appendEscaped(storage, own);
    MarkupWriter writer;
    writer.out = &storage;
    for (pugi::xml_node c = first; c; c = c.next_sibling()) c.print(writer, "", pugi::format_raw);
  }
  return storage;
}

std::string_view singleText(pugi::xml_node e, bool emptyIsText) {
  const char* own = e.value();
  const pugi::xml_node first = e.first_child();
  if (!first && (*own || emptyIsText)) return own;
  if (!first || *own || !isText(first) || first.next_sibling())
    throw EXMLDocError("Element enthält keinen einzelnen Textknoten");
  return first.value();
}

const char* hrefOf(pugi::xml_node e) {
  // Looked up for every value read: one call into the parser's own loop over
  // the attributes costs less than stepping through them from here.
  return e.attribute("href").value();
}

// The quoted line reaches error boxes and logs: a password standing in it
// shows as the mask.
std::string parseErrorMessage(std::string_view reason, const SourceLine& line) {
  return std::string(reason) + "\r\n" + "Linie" + ": " + std::to_string(line.number) + "\r\n" +
         printable(MaskSecrets(line.text), 40);
}

}  // namespace pelvane::answer
