#include "cli/JsonPrinter.h"

#include <string>
#include <string_view>

#include "api/json/JsonValues.h"
#include "cli/TerminalText.h"

namespace pelvane::cli {

namespace {

// `text` with `indent` spaces after every line break. JSON text has line
// breaks only in its layout: a string holds them escaped.
void WriteIndented(std::ostream& out, std::string_view text, std::size_t indent) {
  const std::string pad(indent, ' ');
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    out << text.substr(start, end == std::string_view::npos ? end : end + 1 - start);
    if (end == std::string_view::npos) return;
    out << pad;
    start = end + 1;
  }
}

}  // namespace

void PrintJson(std::ostream& out, const TypeInfo& type, const void* slot, std::size_t indent) {
  if (type.kind == Kind::List && type.size(slot) > 0) {
    // at() only computes an element's address; nothing is changed.
    void* items = const_cast<void*>(slot);
    const std::string pad(indent + 2, ' ');
    out << '[';
    for (std::size_t i = 0; i < type.size(slot); ++i) {
      out << (i == 0 ? "\n" : ",\n") << pad;
      PrintJson(out, *type.element, type.at(items, i), indent + 2);
    }
    out << '\n' << std::string(indent, ' ') << ']';
    return;
  }
  json::Json value = json::writeJson(type, slot);
  ShortTexts(value);
  WriteIndented(out, TerminalJson(json::dumpJson(value)), indent);
}

}  // namespace pelvane::cli
