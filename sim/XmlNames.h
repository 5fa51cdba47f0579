// Namespaces of the SOAP vocabulary and resolving prefixed names in a parsed
// document: pugixml keeps prefixes as written, so namespaces are found by
// walking the xmlns declarations of an element and its ancestors.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "api/soap/TypeInfo.h"

namespace pelvane::sim {

inline constexpr std::string_view kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";

struct QName {
  std::string ns;
  std::string local;
  friend bool operator==(const QName&, const QName&) = default;
};

std::string_view localName(std::string_view qualified);
// The namespace bound to `prefix` ("" for the default namespace) at `node`;
// empty when unbound.
std::string namespaceOf(pugi::xml_node node, std::string_view prefix);
// The element's own name, resolved.
QName elementName(pugi::xml_node node);
// A prefixed value such as "xsd:int", resolved at `node`.
QName resolveValue(pugi::xml_node node, std::string_view value);
// The attribute of the element whose name resolves to (ns, local); null when
// it has none.
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view ns, std::string_view local);
// True when xsi:nil (or the older xsi:null) says "true" or "1".
bool isNil(pugi::xml_node node);

// The XML type under which a value of `type` travels: xsd names for the
// simple kinds, the registration for enumerations and records, SOAP-ENC:Array
// for lists. Variants carry the type of what they hold, so they have none.
QName xmlTypeOf(const TypeInfo& type);

}  // namespace pelvane::sim
