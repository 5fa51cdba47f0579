// The stand-in's own reading of names on the wire: prefixed names of a parsed
// request resolved to owned (namespace, local name) pairs, and the XML type each
// value travels under. pugixml keeps prefixes as written; the declarations of
// a request are indexed once, so that resolving a name costs the same however
// many declarations and prefixed attributes the request holds.
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "api/soap/TypeInfo.h"
#include "api/soap/XmlNames.h"

namespace pelvane::sim {

// The SOAP vocabulary's namespaces, as the library names them.
using xml::kEncodingNs;
using xml::kEnvelopeNs;
using xml::kXsdNs;
using xml::kXsiNs;

struct QName {
  std::string ns;
  std::string local;
  friend bool operator==(const QName&, const QName&) = default;
};

std::string_view localName(std::string_view qualified);

// The names of one parsed request.
class WireNames {
 public:
  WireNames() = default;
  // `charge` as for xml::NamespaceScopes.
  explicit WireNames(const pugi::xml_document& document,
                     const std::function<void(std::size_t)>& charge = {})
      : scopes_(document, charge) {}

  // The element's own name, resolved.
  QName elementName(pugi::xml_node node) const;
  // A prefixed value such as "xsd:int", resolved at `node`.
  QName resolveValue(pugi::xml_node node, std::string_view value) const;
  // The attribute of the element whose name resolves to (ns, local); null
  // when it has none.
  pugi::xml_attribute attribute(pugi::xml_node node, std::string_view ns,
                                std::string_view local) const;
  // True when xsi:nil (or the older xsi:null) says "true" or "1".
  bool isNil(pugi::xml_node node) const;

 private:
  QName resolve(pugi::xml_node node, std::string_view qualified, bool useDefault) const;

  xml::NamespaceScopes scopes_;
};

// The XML type under which a value of `type` travels: xsd names for the
// simple kinds, the registration for enumerations and records, SOAP-ENC:Array
// for lists. Variants carry the type of what they hold, so they have none.
QName xmlTypeOf(const TypeInfo& type);

}  // namespace pelvane::sim
