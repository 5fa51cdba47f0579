/*
 * Converts slots to and from nlohmann JSON by switching on the kind in the TypeInfo: numbers and
 * booleans become JSON scalars, UTF-16 text becomes UTF-8 strings, enumerations become member
 * names, dateTimes their text or null, records objects and lists arrays. Records and lists recurse
 * through the property and element type descriptions, so any depth of nesting is handled by these
 * two functions. Variants are refused in both directions with std::invalid_argument.
 */
#include "SlotJson.h"

#include <stdexcept>

#include "soap/Remotable.h"
#include "soap/Text.h"

namespace pelvane::sim {

using nlohmann::json;

json toJson(const TypeInfo& type, const void* slot) {
  switch (type.kind) {
    case Kind::UShort:
      return *static_cast<const uint16_t*>(slot);
    case Kind::Int:
      return *static_cast<const int32_t*>(slot);
    case Kind::UInt:
      return *static_cast<const uint32_t*>(slot);
    case Kind::Double:
      return *static_cast<const double*>(slot);
    case Kind::Boolean:
      return *static_cast<const bool*>(slot);
    case Kind::String:
      return toUtf8(*static_cast<const std::u16string*>(slot));
    case Kind::Enum: {
      const uint8_t ordinal = *static_cast<const uint8_t*>(slot);
      // An ordinal past the member list, such as 5 where there are 3 members, has no name to write
      // and is refused rather than indexing out of range.
      if (ordinal >= type.members.size())
        throw std::invalid_argument("no member of " + std::string(type.name));
      return type.members[ordinal];
    }
    case Kind::DateTime: {
      const auto* dt = static_cast<const TXSDateTime*>(type.getObject(slot));
      return dt ? json(dt->Text) : json(nullptr);
    }
    case Kind::Record: {
      TRemotable* record = type.getObject(slot);
      if (!record) return nullptr;
      json out = json::object();
      // Properties come from the record's own class description rather than the slot's declared
      // type, so a derived record writes its extra fields as well.
      for (const PropertyInfo& p : record->typeInfo().properties)
        out[p.name] = toJson(*p.type, p.field(*record));
      return out;
    }
    case Kind::List: {
      json out = json::array();
      // type.at takes a mutable pointer; the loop only reads through it.
      auto* list = const_cast<void*>(slot);
      for (std::size_t i = 0; i < type.size(slot); ++i)
        out.push_back(toJson(*type.element, type.at(list, i)));
      return out;
    }
    case Kind::Variant:
      break;
  }
  // Reached only from Kind::Variant, which breaks out of the switch; every other case returns or
  // throws.
  throw std::invalid_argument("variants are not kept as JSON");
}

void fromJson(const json& in, const TypeInfo& type, void* slot) {
  try {
    switch (type.kind) {
      case Kind::UShort:
        *static_cast<uint16_t*>(slot) = in.get<uint16_t>();
        return;
      case Kind::Int:
        *static_cast<int32_t*>(slot) = in.get<int32_t>();
        return;
      case Kind::UInt:
        *static_cast<uint32_t*>(slot) = in.get<uint32_t>();
        return;
      case Kind::Double:
        *static_cast<double*>(slot) = in.get<double>();
        return;
      case Kind::Boolean:
        *static_cast<bool*>(slot) = in.get<bool>();
        return;
      case Kind::String:
        *static_cast<std::u16string*>(slot) = fromUtf8(in.get<std::string>());
        return;
      case Kind::Enum: {
        // Member names must match exactly, case included.
        const std::string member = in.get<std::string>();
        for (std::size_t i = 0; i < type.members.size(); ++i)
          if (member == type.members[i]) {
            *static_cast<uint8_t*>(slot) = uint8_t(i);
            return;
          }
        throw std::invalid_argument("'" + member + "' is no member of " + type.name);
      }
      case Kind::DateTime:
        type.setObject(
            slot, in.is_null() ? nullptr : std::make_unique<TXSDateTime>(in.get<std::string>()));
        return;
      case Kind::Record: {
        if (in.is_null()) return type.setObject(slot, nullptr);
        if (!in.is_object())
          throw std::invalid_argument(std::string(type.name) + " must be an object");
        std::unique_ptr<TRemotable> record = type.create();
        // Only the declared type's properties are looked up, so JSON keys that name no property
        // are ignored.
        for (const PropertyInfo& p : type.properties)
          if (const auto it = in.find(p.name); it != in.end())
            fromJson(*it, *p.type, p.field(*record));
        // The record goes into the slot only once every property has been read, so a throw part
        // way leaves the slot's old record in place.
        type.setObject(slot, std::move(record));
        return;
      }
      case Kind::List:
        if (!in.is_array())
          throw std::invalid_argument(std::string(type.name) + " must be an array");
        // The list takes the array's length first, so an empty array leaves it empty.
        type.resize(slot, in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
          fromJson(in[i], *type.element, type.at(slot, i));
        return;
      case Kind::Variant:
        break;
    }
  } catch (const json::exception& e) {
    // JSON type and range errors, such as text where a number belongs, become
    // std::invalid_argument prefixed with the type's name, so callers catch one exception type.
    throw std::invalid_argument(std::string(type.name) + ": " + e.what());
  }
  throw std::invalid_argument("variants are not kept as JSON");
}

}  // namespace pelvane::sim
