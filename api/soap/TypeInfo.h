// Run-time descriptions of every remote type, operation and service. The
// encoder, the decoder, the registration table, the CLI and the stand-in's
// tests all work from these descriptions, never from hand-written code per
// type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace pelvane {

class TRemotable;
class TSOAPHeader;
class TXSDateTime;
class Variant;

// The value kinds a field, parameter or result can have.
enum class Kind : uint8_t {
  UShort,    // unsigned 16-bit
  Int,       // signed 32-bit
  UInt,      // unsigned 32-bit
  Double,    // 64-bit float
  Boolean,   //
  String,    // UTF-16 text
  DateTime,  // owned TXSDateTime, may be null
  Variant,   // tagged value
  Enum,      // one byte holding the member's ordinal
  Record,    // owned object of a record class, may be null
  List,      // counted sequence of one element kind
};

struct TypeInfo;

// One declared property of a record class.
struct PropertyInfo {
  const char* name;
  const TypeInfo* type;
  // Address of the property's storage inside the record (see "slots" below).
  void* (*field)(TRemotable& record);
  // The name it travels under when that is not its declared name.
  const char* xmlName = nullptr;
};

// Storage ("slot") of a value of a given type, as the generic code sees it:
//   simple kinds: the C++ value (uint16_t, int32_t, uint32_t, double, bool,
//                 std::u16string, Variant);
//   Enum:        a uint8_t holding the ordinal;
//   Record:      a std::unique_ptr<T> of the record class;
//   DateTime:    a std::unique_ptr<TXSDateTime>;
//   List:        the list class (a std::vector of element slots).
struct TypeInfo {
  Kind kind;
  // XML Schema name for simple kinds ("unsignedShort", ..., "variant"),
  // otherwise the type's own declared name.
  const char* name;

  // Enum: member names by ordinal.
  std::span<const char* const> members;

  // Record: the base class description (null for classes deriving straight
  // from TRemotable), the declared properties, and object handling.
  const TypeInfo* base = nullptr;
  std::span<const PropertyInfo> properties;
  std::unique_ptr<TRemotable> (*create)() = nullptr;
  bool (*isInstance)(const TRemotable&) = nullptr;

  // Record and DateTime: the object a slot holds, and replacing it (the new
  // object must be an instance of this type; the slot takes ownership).
  TRemotable* (*getObject)(const void* slot) = nullptr;
  void (*setObject)(void* slot, std::unique_ptr<TRemotable> object) = nullptr;

  // List: element type and sequence handling.
  const TypeInfo* element = nullptr;
  std::size_t (*size)(const void* list) = nullptr;
  void (*resize)(void* list, std::size_t n) = nullptr;
  void* (*at)(void* list, std::size_t index) = nullptr;

  // Every type: the bytes of its slot (sizeof the C++ storage above), and for
  // records and date-times the bytes of one object of the class, which
  // readers charge before they make one.
  std::size_t slotSize = 0;
  std::size_t objectSize = 0;
  // Every type: making and freeing a free-standing slot (used by callers that
  // build arguments at run time, such as the CLI).
  void* (*newSlot)() = nullptr;
  void (*deleteSlot)(void* slot) = nullptr;

  bool derivesFrom(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
};

struct ParamInfo {
  const char* name;
  const TypeInfo* type;
  bool inOut;
  // The name it travels under when that is not its declared name.
  const char* xmlName = nullptr;
};

struct OperationInfo {
  const char* name;
  std::span<const ParamInfo> params;
  const TypeInfo* result;  // null: the operation answers no value
};

class IInvokable;
class TIPSRio;

struct ServiceInfo {
  const char* name;
  const char* guid;
  std::span<const OperationInfo> operations;
  // Binds a proxy to this service: the generated forwarding class.
  std::shared_ptr<IInvokable> (*bind)(std::shared_ptr<TIPSRio> rio);

  const OperationInfo* findOperation(std::string_view opName) const;
};

// The description of a C++ type used in a declaration. Specialised by the
// declaration macros and for the built-in kinds.
template <class T>
constexpr const TypeInfo& typeOf();

namespace detail {
extern const TypeInfo UShortType, IntType, UIntType, DoubleType, BooleanType, StringType,
    DateTimeType, VariantType, TSOAPHeaderType;
}

template <>
constexpr const TypeInfo& typeOf<uint16_t>() {
  return detail::UShortType;
}
template <>
constexpr const TypeInfo& typeOf<int32_t>() {
  return detail::IntType;
}
template <>
constexpr const TypeInfo& typeOf<uint32_t>() {
  return detail::UIntType;
}
template <>
constexpr const TypeInfo& typeOf<double>() {
  return detail::DoubleType;
}
template <>
constexpr const TypeInfo& typeOf<bool>() {
  return detail::BooleanType;
}
template <>
constexpr const TypeInfo& typeOf<std::u16string>() {
  return detail::StringType;
}
template <>
constexpr const TypeInfo& typeOf<TXSDateTime>() {
  return detail::DateTimeType;
}
template <>
constexpr const TypeInfo& typeOf<Variant>() {
  return detail::VariantType;
}
template <>
constexpr const TypeInfo& typeOf<TSOAPHeader>() {
  return detail::TSOAPHeaderType;
}

// The base of every service interface. Adds no operation.
class IInvokable {
 public:
  virtual ~IInvokable() = default;
};

}  // namespace pelvane
