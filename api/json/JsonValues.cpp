/*
 * Converts values between JSON and the typed slots that TypeInfo describes, for arguments given as
 * text and for results shown as text. readArgument parses with parseJson, which rejects over-deep
 * nesting and turns parser errors into ValueError, then refuses strings that XML cannot carry, and
 * only then fills the slot through readJson. readJson dispatches on the slot's kind through
 * visitSlot, and records and lists recurse back into it. The path grows on the way down, such as
 * "args.Name[2]", and starts every error message. writeJson walks the same kinds the other way,
 * tagging Variants and non-finite floats so they read back as the same kind.
 */
#include "api/json/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "api/soap/FloatText.h"
#include "api/soap/KindVisit.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"
#include "api/soap/Remotable.h"
#include "api/soap/Text.h"
#include "api/soap/Variant.h"
#include "api/soap/XmlChars.h"

namespace pelvane::json {

namespace {

// A one-line dump used only inside error messages; the replace handler substitutes invalid UTF-8
// instead of throwing, so building a message cannot raise a second error.
std::string compact(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Every message begins with the path, for example "x.ScriptID: expected ...".
[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw ValueError(path + ": " + what);
}

[[noreturn]] void expected(const std::string& path, const std::string& what, const Json& got) {
  fail(path, "expected " + what + ", got " + compact(got));
}

// JSON keeps non-negative integers unsigned, so both forms are compared.
bool fitsIn(const Json& j, int64_t min, int64_t max) {
  // An unsigned value is never read as int64_t, because one above INT64_MAX would wrap. A negative
  // max rejects every unsigned value. Example: 300 against the uint8_t range 0..255 fails because
  // 300 > 255.
  if (j.is_number_unsigned()) return max >= 0 && j.get<uint64_t>() <= uint64_t(max);
  return j.get<int64_t>() >= min && j.get<int64_t>() <= max;
}

int64_t integerIn(const Json& j, int64_t min, int64_t max, const std::string& path,
                  const std::string& what) {
  // A JSON float such as 3.0 is rejected here even when its value is whole, because it is not
  // stored as an integer.
  if (!j.is_number_integer()) expected(path, what, j);
  if (!fitsIn(j, min, max)) fail(path, compact(j) + " is out of range for " + what);
  // This is reached only after fitsIn passed, and each max given is at most INT64_MAX, so reading
  // as int64_t cannot wrap.
  return j.get<int64_t>();
}

template <class T>
T integer(const Json& j, const std::string& path, const char* what) {
  // The bounds come from T itself. Example: for uint16_t the range is 0..65535, so 70000 fails
  // with "70000 is out of range for unsignedShort".
  return T(integerIn(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), path, what));
}

// ---- floats: JSON has no not-a-number and no infinities, so they are the
// texts SOAP gives them.

Json realJson(double v) {
  // Finite values stay JSON numbers. NaN and the infinities become the floatText texts, which
  // real() below matches again on reading.
  return std::isfinite(v) ? Json(v) : Json(floatText(v));
}

double real(const Json& j, const std::string& path) {
  // Any JSON number, integer or float, is taken as a double.
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // NaN is found by comparing texts, not values, since NaN never equals itself. The comparison
    // ignores case, so "inf" is accepted as well.
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity})
      if (EqualsIgnoreCase(j.get_ref<const std::string&>(), floatText(v))) return v;
  }
  // Also reached for a string that matches none of the three texts.
  expected(path, "a number, \"NaN\", \"INF\" or \"-INF\"", j);
}

// ---- variants

using VType = Variant::Type;

// One row per Variant type: the name used as "type" in a tagged object and, for integer kinds, the
// range the value must fit. The other kinds keep 0 and 0, which their read branches never use.
struct VariantKind {
  VType type;
  const char* name;
  // Integer kinds: the range of the held value.
  int64_t min = 0;
  int64_t max = 0;
};

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Date is held as an integer, so it takes the default integer branch when read and when written.
// The names are unique, so the order of the rows does not change any lookup.
constexpr VariantKind kVariantKinds[] = {
    {VType::Empty, "Empty"},
    {VType::Null, "Null"},
    {VType::Short, "Short", INT16_MIN, INT16_MAX},
    {VType::Int, "Int", INT32_MIN, INT32_MAX},
    {VType::Float, "Float"},
    {VType::Double, "Double"},
    {VType::Date, "Date", kInt64Min, kInt64Max},  // milliseconds since 1970 UTC
    {VType::String, "String"},
    {VType::Boolean, "Boolean"},
    {VType::Byte, "Byte", INT8_MIN, INT8_MAX},
    {VType::UByte, "UByte", 0, UINT8_MAX},
    {VType::UShort, "UShort", 0, UINT16_MAX},
    {VType::UInt, "UInt", 0, UINT32_MAX},
    {VType::Long, "Long", kInt64Min, kInt64Max},
    {VType::Bytes, "Bytes"},
    {VType::Array, "Array"},
};

// A type missing from the table is an error in the program, not in the input, so it throws
// logic_error rather than ValueError.
const VariantKind& variantKind(VType type) {
  for (const VariantKind& k : kVariantKinds)
    if (k.type == type) return k;
  throw std::logic_error("variant type without a name");
}

Variant readVariant(const Json& j, const std::string& path);

// Each element gets its own path, for example "v[3]", so a fault deep in an array names its place.
std::vector<Variant> readVariants(const Json& j, const std::string& path) {
  if (!j.is_array()) expected(path, "an array", j);
  std::vector<Variant> items;
  for (std::size_t i = 0; i < j.size(); ++i)
    items.push_back(readVariant(j[i], path + "[" + std::to_string(i) + "]"));
  return items;
}

Variant readTaggedVariant(const Json& j, const std::string& path) {
  // known counts the two allowed keys (0 to 2), and equal to size means no other key is present.
  // Example: {"type":"Int","value":5,"x":1} gives known 2 and size 3, so it is rejected.
  const std::size_t known = j.contains("type") + j.contains("value");
  if (!j.contains("type") || !j["type"].is_string() || known != j.size())
    expected(path, "a variant {\"type\": ..., \"value\": ...}", j);
  const VariantKind* kind = nullptr;
  for (const VariantKind& k : kVariantKinds)
    if (j["type"] == k.name) kind = &k;
  if (!kind) fail(path, "unknown variant type " + compact(j["type"]));
  // A missing "value" becomes JSON null: Empty and Null ignore it, and every other kind then fails
  // its own check.
  const Json v = j.contains("value") ? j["value"] : Json();
  const std::string at = path + ".value";
  switch (kind->type) {
    case VType::Empty:
      return Variant();
    case VType::Null:
      return Variant::null();
    case VType::Float:
    case VType::Double:
      return Variant::real(kind->type, real(v, at));
    case VType::String:
      if (!v.is_string()) expected(at, "a string", v);
      return Variant::string(fromUtf8(v.get<std::string>()));
    case VType::Boolean:
      if (!v.is_boolean()) expected(at, "true or false", v);
      return Variant::boolean(v.get<bool>());
    case VType::Bytes: {
      if (!v.is_array()) expected(at, "an array of bytes", v);
      std::vector<uint8_t> bytes;
      for (std::size_t i = 0; i < v.size(); ++i)
        bytes.push_back(integer<uint8_t>(v[i], at + "[" + std::to_string(i) + "]", "a byte"));
      return Variant::bytes(std::move(bytes));
    }
    case VType::Array:
      return Variant::array(readVariants(v, at));
    // Every integer kind, including Date and Long, is checked against its row's range. Example:
    // {"type":"Byte","value":200} fails because Byte stops at 127.
    default:
      return Variant::integer(kind->type, integerIn(v, kind->min, kind->max, at, kind->name));
  }
}

Variant readVariant(const Json& j, const std::string& path) {
  switch (j.type()) {
    case Json::value_t::null:
      return Variant();
    case Json::value_t::boolean:
      return Variant::boolean(j.get<bool>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      // A plain integer becomes Int when it fits int32 and Long otherwise. 3000000000 becomes
      // Long, while an unsigned value above INT64_MAX fails as out of range for Long.
      if (fitsIn(j, INT32_MIN, INT32_MAX)) return Variant::integer(VType::Int, j.get<int64_t>());
      return Variant::integer(VType::Long, integerIn(j, kInt64Min, kInt64Max, path, "Long"));
    case Json::value_t::number_float:
      // A JSON float always becomes Double, so 1.0 gives Double while 1 gives Int.
      return Variant::real(VType::Double, j.get<double>());
    case Json::value_t::string:
      return Variant::string(fromUtf8(j.get<std::string>()));
    case Json::value_t::array:
      return Variant::array(readVariants(j, path));
    // Every JSON object is taken as a tagged variant; no other object form is accepted.
    case Json::value_t::object:
      return readTaggedVariant(j, path);
    default:
      // Any other JSON kind is rejected.
      expected(path, "a variant", j);
  }
}

// Mirrors readVariant: kinds that plain JSON reads back as the same kind are written plainly, and
// every other kind is tagged with its name.
Json writeVariant(const Variant& v) {
  switch (v.type()) {
    case VType::Empty:
    case VType::Null:
      // Both kinds write null, which readVariant reads as Empty.
      return nullptr;
    case VType::Int:
      return v.asInteger();
    case VType::Double:
      if (std::isfinite(v.asReal())) return v.asReal();
      // Tagged: a plain text would read back as a String.
      return {{"type", "Double"}, {"value", realJson(v.asReal())}};
    case VType::String:
      return toUtf8(v.asString());
    case VType::Boolean:
      // Booleans are held as integers, so any nonzero value writes true.
      return v.asInteger() != 0;
    case VType::Array: {
      Json items = Json::array();
      for (const Variant& item : v.asArray()) items.push_back(writeVariant(item));
      return items;
    }
    case VType::Float:
      // Always tagged, because a plain number would read back as Double.
      return {{"type", "Float"}, {"value", realJson(v.asReal())}};
    case VType::Bytes:
      // Written as an array of numbers, which the Bytes branch reads back with each element
      // checked to be within 0..255.
      return {{"type", "Bytes"}, {"value", v.asBytes()}};
    default:  // integer kinds other than Int, which plain JSON would read back as Int
      // Example: Short 5 is written as {"type":"Short","value":5}, and the reader then checks 5
      // against the Short range.
      return {{"type", variantKind(v.type()).name}, {"value", v.asInteger()}};
  }
}

// ---- records and lists

// By declared name first, then by XML name.
const PropertyInfo* findProperty(const TypeInfo& type, const std::string& key) {
  // The callback returns false once a declared name matches, which ends the walk at the first
  // match.
  const PropertyInfo* found = nullptr;
  forEachProperty(type, [&](const DeclaredProperty& p) {
    if (key == p.info.name) found = &p.info;
    return !found;
  });
  // Falls back to the registry's XML-name lookup, which may also find nothing; the caller then
  // fails.
  return found ? found : Registry::instance().propertyByXmlName(type, key);
}

void readRecord(const TypeInfo& type, const Json& j, void* slot, const std::string& path) {
  // JSON null clears the record slot.
  if (j.is_null()) return type.setObject(slot, nullptr);
  if (!j.is_object()) expected(path, std::string("a ") + type.name + " object or null", j);
  // The new record is stored only after every key has been read. A failure on any key throws
  // before setObject, so the slot keeps its old value.
  std::unique_ptr<TRemotable> record = type.create();
  // Duplicates are found by property, not by key, so giving one property once by its declared name
  // and once by its XML name also fails.
  std::set<const PropertyInfo*> seen;
  for (const auto& [key, value] : j.items()) {
    const PropertyInfo* p = findProperty(type, key);
    if (!p) fail(path, std::string(type.name) + " has no property \"" + key + "\"");
    if (!seen.insert(p).second) fail(path, std::string("property ") + p->name + " given twice");
    // Properties absent from the object keep whatever create() gave them.
    readJson(*p->type, value, p->field(*record), path + "." + p->name);
  }
  type.setObject(slot, std::move(record));
}

void readList(const TypeInfo& type, const Json& j, void* slot, const std::string& path) {
  // JSON null reads as an empty list.
  if (j.is_null()) return type.resize(slot, 0);
  if (!j.is_array()) expected(path, std::string("an array (") + type.name + ")", j);
  // Resizing first makes at(slot, i) valid for each index that is filled below.
  type.resize(slot, j.size());
  for (std::size_t i = 0; i < j.size(); ++i)
    readJson(*type.element, j[i], type.at(slot, i), path + "[" + std::to_string(i) + "]");
}

Json writeRecord(ConstRecordSlot slot) {
  const TRemotable* record = slot.object();
  // An absent record writes null, which readRecord reads back as absent.
  if (!record) return nullptr;
  Json object = Json::object();
  forEachProperty(slot.type, [&](const DeclaredProperty& p) {
    // Keys are the declared names, which findProperty tries first when reading back.
    object[p.info.name] = writeJson(p.type(), p.slot(*record));
  });
  return object;
}

Json writeList(ConstListSlot list) {
  const TypeInfo& type = list.type;
  // at() only computes an element's address; nothing is changed.
  void* items = const_cast<void*>(list.slot);
  Json out = Json::array();
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(writeJson(*type.element, type.at(items, i)));
  return out;
}

// A string must equal a member name exactly, with case counted. An integer is taken as an ordinal
// from 0 to the member count minus one, so three members accept 0, 1 and 2.
uint8_t readEnum(const TypeInfo& type, const Json& j, const std::string& path) {
  if (j.is_string()) {
    for (std::size_t i = 0; i < type.members.size(); ++i)
      if (j == type.members[i]) return uint8_t(i);
    fail(path, compact(j) + " is not a member of " + type.name);
  }
  if (j.is_number_integer()) {
    return uint8_t(integerIn(j, 0, int64_t(type.members.size()) - 1, path,
                             std::string("an ordinal of ") + type.name));
  }
  expected(path, std::string("a member name of ") + type.name, j);
}

// The nesting depth of brackets outside strings; a text that is not JSON
// gets some number here and fails in the parser.
std::size_t nestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  // Brackets inside strings are skipped, and the escape flag keeps \" from ending a string.
  // Example: {"a":"[["} has depth 1.
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // deepest keeps the highest depth seen at any point, not the depth at the end.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The number the parser names in its overflow message ("... parsing '1e400'"),
// or nothing when the message has another form.
std::string overflowingNumber(const std::string& message) {
  // Example: "... parsing '1e400'" gives " 1e400". With no quote, both finds are npos, and with
  // one quote they are equal, so either way the result is empty. The leading space lets the caller
  // write "number" + result.
  const std::size_t open = message.find('\'');
  const std::size_t close = message.rfind('\'');
  return open < close ? " " + message.substr(open + 1, close - open - 1) : "";
}

// Fails on the first string in `j` that holds a character XML cannot carry:
// no request could hold it.
void checkTexts(const Json& j, const std::string& path) {
  // Only string values are checked; numbers, booleans and null hold no text.
  if (j.is_string()) {
    if (const auto c = FindNonXmlChar(fromUtf8(j.get_ref<const std::string&>())))
      fail(path, "character " + CharacterName(*c) + " cannot be sent in XML");
  } else if (j.is_array()) {
    // Scalars other than strings are skipped before the recursive call.
    for (std::size_t i = 0; i < j.size(); ++i)
      if (j[i].is_structured() || j[i].is_string())
        checkTexts(j[i], path + "[" + std::to_string(i) + "]");
  } else if (j.is_object()) {
    for (const auto& [key, value] : j.items()) checkTexts(value, path + "." + key);
  }
}

}  // namespace

Json parseJson(std::string_view text) {
  // Checked before parsing, so a text nested deeper than kMaxJsonDepth never reaches the parser or
  // the recursive readers in this file.
  if (nestingDepth(text) > kMaxJsonDepth)
    throw ValueError("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // The parser quotes what it last read, which may be a password; the
    // line and column say where the fault is without it.
    std::string reason = e.what();
    // Cutting at "; last read: " keeps the parser's description and position but drops the quoted
    // text.
    if (const std::size_t quote = reason.find("; last read: "); quote != std::string::npos)
      reason.erase(quote);
    throw ValueError("not valid JSON (" + reason + ")");
  } catch (const Json::out_of_range& e) {
    // Example: 1e400 gives "number 1e400 is beyond the range of a double".
    throw ValueError("number" + overflowingNumber(e.what()) + " is beyond the range of a double");
  }
}

void readArgument(const TypeInfo& type, std::string_view text, void* slot,
                  const std::string& path) {
  Json value;
  try {
    value = parseJson(text);
  } catch (const ValueError& e) {
    // Rethrown with the argument's path in front of the message.
    fail(path, e.what());
  }
  // The whole value is checked before any part of the slot is written.
  checkTexts(value, path);
  readJson(type, value, slot, path);
}

void readJson(const TypeInfo& type, const Json& j, void* slot, const std::string& path) {
  // visitSlot picks the lambda by the slot's C++ kind. Enum slots are uint8_t ordinals and need
  // the TypeInfo for their member names.
  visitSlot(type, slot,
            Overloaded{
                [&](uint16_t& v) { v = integer<uint16_t>(j, path, "unsignedShort"); },
                [&](int32_t& v) { v = integer<int32_t>(j, path, "int"); },
                [&](uint32_t& v) { v = integer<uint32_t>(j, path, "unsignedInt"); },
                [&](double& v) { v = real(j, path); },
                [&](bool& v) {
                  if (!j.is_boolean()) expected(path, "true or false", j);
                  v = j.get<bool>();
                },
                [&](std::u16string& v) {
                  if (!j.is_string()) expected(path, "a string", j);
                  v = fromUtf8(j.get<std::string>());
                },
                [&](std::unique_ptr<TXSDateTime>& v) {
                  // JSON null clears the date.
                  if (j.is_null()) return v.reset();
                  if (!j.is_string()) expected(path, "a dateTime text or null", j);
                  // The text goes to the TXSDateTime constructor without being checked here.
                  v = std::make_unique<TXSDateTime>(j.get<std::string>());
                },
                [&](Variant& v) { v = readVariant(j, path); },
                [&](uint8_t& ordinal) { ordinal = readEnum(type, j, path); },
                [&](RecordSlot record) { readRecord(type, j, record.slot, path); },
                [&](ListSlot list) { readList(type, j, list.slot, path); },
            });
}

// Produces the forms the readers in this file accept, so a written value can be read back into the
// same type.
Json writeJson(const TypeInfo& type, const void* slot) {
  return visitSlot(
      type, slot,
      Overloaded{
          [](const uint16_t& v) { return Json(v); },
          [](const int32_t& v) { return Json(v); },
          [](const uint32_t& v) { return Json(v); },
          [](const double& v) { return realJson(v); },
          [](const bool& v) { return Json(v); },
          [](const std::u16string& v) { return Json(toUtf8(v)); },
          [](const std::unique_ptr<TXSDateTime>& v) { return v ? Json(v->Text) : Json(nullptr); },
          [](const Variant& v) { return writeVariant(v); },
          [&](const uint8_t& ordinal) {
            // An ordinal beyond the member names is written as its number.
            return ordinal < type.members.size() ? Json(type.members[ordinal]) : Json(ordinal);
          },
          [](ConstRecordSlot record) { return writeRecord(record); },
          [](ConstListSlot list) { return writeList(list); },
      });
}

std::string dumpJson(const Json& value) {
  // Indented two spaces for display; the replace handler keeps invalid UTF-8 from throwing, as in
  // compact.
  return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pelvane::json
