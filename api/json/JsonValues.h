// JSON <-> value slots, driven by the type descriptions: how the command line
// gives arguments and prints results, and how the stand-in keeps its state.
//
//   numbers, booleans, texts   JSON numbers (range-checked), booleans, strings;
//                              not-a-number and the infinities as "NaN", "INF"
//                              and "-INF" (in any letter case on input)
//   date-time                  its xsd:dateTime text; null for none
//   enumeration                member name (an ordinal is accepted on input)
//   record                     object keyed by declared property names (the XML
//                              name is accepted on input); null for none
//   list                       array; null reads as empty
//   variant                    null, boolean, number, string or array; any other
//                              variant type as {"type": "Short", "value": 5}
//                              (Date: milliseconds since 1970 UTC; Bytes: an
//                              array of numbers; a Double that is not finite
//                              is tagged too)
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "api/soap/TypeInfo.h"

namespace pelvane::json {

// Keeps object keys in the order they were written.
using Json = nlohmann::ordered_json;

// A JSON value that does not fit the declared type; the message names where.
class ValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SlotDeleter {
  const TypeInfo* type;
  void operator()(void* slot) const { type->deleteSlot(slot); }
};

// A free-standing slot holding the zero value of its type.
using Slot = std::unique_ptr<void, SlotDeleter>;
inline Slot makeSlot(const TypeInfo& type) {
  return Slot(type.newSlot(), SlotDeleter{&type});
}

// The deepest nesting of arrays and objects a JSON text may have: reading
// and printing recurse once per level.
constexpr std::size_t kMaxJsonDepth = 100;

// Parses `text`. Fails with ValueError, before parsing, when it nests deeper
// than kMaxJsonDepth, and when it is not JSON or holds a number beyond the
// range of a double. A number too small for one reads as 0.
Json parseJson(std::string_view text);

// The command line's argument: `text` parsed and read into the slot. Fails
// with ValueError only, its message starting with `path`: for what
// parseJson refuses, for a string holding a character XML 1.0 cannot carry
// (no request could hold it), and for a value that does not fit the type.
void readArgument(const TypeInfo& type, std::string_view text, void* slot, const std::string& path);

// Replaces the slot's value. `path` names the value in error messages.
void readJson(const TypeInfo& type, const Json& value, void* slot, const std::string& path);

Json writeJson(const TypeInfo& type, const void* slot);

// JSON text as the command line prints it; invalid UTF-8 cannot occur in our
// own values but a server text is replaced rather than failing the output.
std::string dumpJson(const Json& value);

}  // namespace pelvane::json
