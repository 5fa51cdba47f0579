#include "cli/JsonPrinter.h"

#include <string>
#include <string_view>
#include <vector>

#include "api/json/JsonValues.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Variant.h"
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
  const std::string pad(indent + 2, ' ');
  // An array or object with `count` members, each written by `member(i)`.
  const auto members = [&](char open, char close, std::size_t count, const auto& member) {
    out << open;
    for (std::size_t i = 0; i < count; ++i) {
      out << (i == 0 ? "\n" : ",\n") << pad;
      member(i);
    }
    out << '\n' << std::string(indent, ' ') << close;
  };
  if (type.kind == Kind::List && type.size(slot) > 0) {
    // at() only computes an element's address; nothing is changed.
    void* items = const_cast<void*>(slot);
    return members('[', ']', type.size(slot), [&](std::size_t i) {
      PrintJson(out, *type.element, type.at(items, i), indent + 2);
    });
  }
  // Records and variant arrays member by member too: one of them may hold
  // most of a long answer.
  if (type.kind == Kind::Variant) {
    const std::vector<Variant>& items = static_cast<const Variant*>(slot)->asArray();
    if (!items.empty())
      return members('[', ']', items.size(),
                     [&](std::size_t i) { PrintJson(out, type, &items[i], indent + 2); });
  }
  if (type.kind == Kind::Record && type.getObject(slot)) {
    std::vector<DeclaredProperty> properties;
    forEachProperty(type, [&](const DeclaredProperty& p) { properties.push_back(p); });
    const TRemotable& record = *type.getObject(slot);
    if (!properties.empty())
      return members('{', '}', properties.size(), [&](std::size_t i) {
        out << json::dumpJson(json::Json(properties[i].info.name)) << ": ";
        PrintJson(out, properties[i].type(), properties[i].slot(record), indent + 2);
      });
  }
  json::Json value = json::writeJson(type, slot);
  ShortTexts(value);
  WriteIndented(out, TerminalJson(json::dumpJson(value)), indent);
}

}  // namespace pelvane::cli
