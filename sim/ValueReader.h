// Reads one value of any declared type from a request element into a slot,
// following multi-reference values. Takes what SOAP encoding allows (no
// xsi:type where the declaration fixes it, an array typed as its
// declared list type, a record property left out for its default value)
// but is strict on purpose: a value that the client wrote wrongly (unknown
// property, wrong xsi:type, bad number, array count that does not match)
// ends the call with a fault naming the place.
//
// What a request builds is bounded by its size: references let a small
// request name one long string or record from many places, and every holder
// gets its own copy. The budget, counted before each copy, is what keeps that
// small.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "api/soap/BuildBudget.h"
#include "api/soap/TypeInfo.h"
#include "sim/WireNames.h"

namespace pelvane::sim {

// Where a value sits in the request, for fault texts: "item 2 of parameter
// 'IDs'". Built on the stack as the reader descends; spelled out only when a
// fault is raised.
struct Place {
  const Place* parent = nullptr;
  std::string_view kind;  // "parameter", "property", "item", "header"
  std::string_view name;
  std::size_t index = 0;

  std::string describe() const;
};

class ValueReader {
 public:
  using IdMap = std::unordered_map<std::string_view, pugi::xml_node>;

  // `names`: those of the document; `ids`: the elements of the document that
  // carry an "id", by that id; `documentBytes`: the size of the request text,
  // which sets the budget.
  ValueReader(const WireNames& names, const IdMap& ids, std::size_t documentBytes);

  void read(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place);

  // What the request builds besides its values (its tree, its names, its
  // ids) is taken from the same budget.
  BuildBudget& budget() { return budget_; }
  // The client fault for a request past its budget, at `where`.
  [[noreturn]] void exceeded(const std::string& where) const;

  // The bytes of values a request of `documentBytes` may build.
  static std::size_t budgetFor(std::size_t documentBytes);

 private:
  // Whether an xsi:type (or an arrayType's item type) names `type`.
  static bool accepts(const TypeInfo& type, const QName& actual);
  // Takes `bytes` from the budget; a client fault at `place` when too few are left.
  void spend(std::size_t bytes, const Place& place);
  // The element children of `node`, their vector paid for before it is made.
  std::vector<pugi::xml_node> elementChildren(pugi::xml_node node, const Place& place);
  // read() for a value whose slot was paid for already.
  void readValue(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place);
  pugi::xml_node resolve(pugi::xml_node node, const Place& place) const;
  void checkType(pugi::xml_node node, const TypeInfo& type, const Place& place) const;
  void readSimple(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place);
  void readRecord(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place);
  void readList(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place);
  void readVariant(pugi::xml_node node, void* slot, const Place& place);

  const WireNames& names_;
  const IdMap& ids_;
  // The elements being read, outermost first: a reference back to one of
  // them is caught instead of recursing for ever, and their number is the
  // depth.
  std::vector<pugi::xml_node> open_;
  BuildBudget budget_;
};

}  // namespace pelvane::sim
