// How a variant holding one value travels: its XML Schema type and its text.
#pragma once

#include <string>

#include "api/soap/Variant.h"

namespace pelvane {

struct VariantText {
  const char* xsdType;  // "int", "dateTime", "base64Binary", ...
  std::string text;     // UTF-8
};

// For every kind but Empty, Null and Array. Dates are written in local time
// with the local offset ("Z" for UTC); byte arrays in Base64. Throws
// ETypeRegistryException for a kind that cannot travel.
VariantText variantText(const Variant& value);

}  // namespace pelvane
