#include "soap/AnswerNodes.h"

#include <algorithm>

#include "soap/Errors.h"

namespace pelvane::answer {

namespace {

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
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

std::string markup(pugi::xml_node n) {
  struct Writer : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
      out.append(static_cast<const char*>(data), size);
    }
  } writer;
  n.print(writer, "", pugi::format_raw);
  return std::move(writer.out);
}

std::string_view elementText(pugi::xml_node e, std::string& storage) {
  const char* own = e.value();
  const pugi::xml_node first = e.first_child();
  if (!first) return own;
  bool onlyText = true;
  for (pugi::xml_node c = first; c && onlyText; c = c.next_sibling()) onlyText = isText(c);
  storage.clear();
  if (onlyText) {
    storage = own;
    for (pugi::xml_node c = first; c; c = c.next_sibling()) storage += c.value();
  } else {
    appendEscaped(storage, own);
    for (pugi::xml_node c = first; c; c = c.next_sibling()) storage += markup(c);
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
  // Looked up for every value read, so without a library string comparison
  // per attribute.
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    if (n[0] == 'h' && n[1] == 'r' && n[2] == 'e' && n[3] == 'f' && n[4] == 0) return a.value();
  }
  return "";
}

std::string parseErrorMessage(std::string_view bytes, const pugi::xml_parse_result& r) {
  const std::size_t at = std::min<std::size_t>(r.offset, bytes.size());
  const std::size_t line = std::count(bytes.begin(), bytes.begin() + at, '\n') + 1;
  const std::size_t lineStart = at == 0 ? 0 : bytes.rfind('\n', at - 1) + 1;  // npos + 1 == 0
  std::string_view source = bytes.substr(lineStart);
  source = source.substr(0, source.find('\n'));
  if (!source.empty() && source.back() == '\r') source.remove_suffix(1);
  // The first 40 characters, not cutting a UTF-8 sequence.
  std::size_t cut = 0;
  for (std::size_t chars = 0; cut < source.size(); ++cut)
    if ((static_cast<unsigned char>(source[cut]) & 0xC0) != 0x80 && ++chars > 40) break;
  return std::string(r.description()) + "\r\n" + "Linie" + ": " + std::to_string(line) + "\r\n" +
         std::string(source.substr(0, cut));
}

}  // namespace pelvane::answer
