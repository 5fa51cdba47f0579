// The XML Schema type under which each kind of variant value travels, with
// the range of the integer kinds. Read by the request reader and the answer
// writer alike.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "api/soap/Variant.h"

namespace pelvane::sim {

struct VariantXmlType {
  Variant::Type type;
  std::string_view xsd;
  int64_t min = 0;
  int64_t max = 0;

  bool isInteger() const { return max != 0; }
};

inline constexpr VariantXmlType kVariantXmlTypes[] = {
    {Variant::Type::Short, "short", INT16_MIN, INT16_MAX},
    {Variant::Type::Int, "int", INT32_MIN, INT32_MAX},
    {Variant::Type::Byte, "byte", INT8_MIN, INT8_MAX},
    {Variant::Type::UByte, "unsignedByte", 0, UINT8_MAX},
    {Variant::Type::UShort, "unsignedShort", 0, UINT16_MAX},
    {Variant::Type::UInt, "unsignedInt", 0, UINT32_MAX},
    {Variant::Type::Long, "long", INT64_MIN, INT64_MAX},
    {Variant::Type::Float, "float"},
    {Variant::Type::Double, "double"},
    {Variant::Type::Boolean, "boolean"},
    {Variant::Type::Date, "dateTime"},
    {Variant::Type::String, "string"},
    {Variant::Type::Bytes, "base64Binary"},
};

inline const VariantXmlType* variantXmlType(Variant::Type type) {
  for (const VariantXmlType& t : kVariantXmlTypes)
    if (t.type == type) return &t;
  return nullptr;
}

inline const VariantXmlType* variantXmlType(std::string_view xsd) {
  for (const VariantXmlType& t : kVariantXmlTypes)
    if (t.xsd == xsd) return &t;
  return nullptr;
}

}  // namespace pelvane::sim
