/*
 * Converts between the text forms of values in SOAP messages and their C++ values: integers,
 * booleans, doubles, base64 bytes and xsd:dateTime as milliseconds since 1970 UTC. Each parser
 * trims white space from around the text first, except the base64 decoder, which skips white space
 * wherever it appears. Each parser gives nullopt for text it does not take, so its caller decides
 * what fault to raise. Each formatter writes a single canonical form.
 */
#include "sim/WireNames.h"

#include "api/soap/Registry.h"
#include "api/soap/Text.h"

namespace pelvane::sim {

// Gives the part after the first colon, or the whole text when there is none, so "xmlns" and
// "xmlns:a" both keep a local name.
std::string_view localName(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// An unprefixed element name takes the default namespace bound at `node`, while an unprefixed
// value stays in no namespace; otherwise the text before the first colon is resolved, so "xsd:int"
// gives (the namespace bound to xsd, "int").
QName WireNames::resolve(pugi::xml_node node, std::string_view qualified, bool useDefault) const {
  const auto colon = qualified.find(':');
  if (colon == std::string_view::npos)
    return {useDefault ? std::string(scopes_.resolve(node, "")) : std::string(),
            std::string(qualified)};
  return {std::string(scopes_.resolve(node, qualified.substr(0, colon))),
          std::string(qualified.substr(colon + 1))};
}

QName WireNames::elementName(pugi::xml_node node) const {
  return resolve(node, node.name(), true);
}

QName WireNames::resolveValue(pugi::xml_node node, std::string_view value) const {
  return resolve(node, value, false);
}

pugi::xml_attribute WireNames::attribute(pugi::xml_node node, std::string_view ns,
                                         std::string_view local) const {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view name = a.name();
    // Namespace declarations are skipped even when their local part matches, so looking up "xsi"
    // never returns an xmlns:xsi declaration.
    if (localName(name) != local || name.starts_with("xmlns")) continue;
    // Unprefixed attributes have no namespace.
    const auto colon = name.find(':');
    if (colon == std::string_view::npos ? ns.empty()
                                        : scopes_.resolve(node, name.substr(0, colon)) == ns)
      return a;
  }
  return {};
}

bool WireNames::isNil(pugi::xml_node node) const {
  // The first of nil or null that is present decides the result, so xsi:nil="false" returns false
  // without looking at xsi:null.
  for (const char* name : {"nil", "null"})
    if (pugi::xml_attribute a = attribute(node, kXsiNs, name))
      return EqualsIgnoreCase(a.value(), "true") || std::string_view(a.value()) == "1";
  return false;
}

QName xmlTypeOf(const TypeInfo& type) {
  switch (type.kind) {
    case Kind::Enum:
    case Kind::Record:
      // An enumeration or record with no XML registration falls back to no namespace and its
      // declared name.
      if (auto xml = Registry::instance().typeXml(type)) return {xml->ns, xml->name};
      return {"", type.name};
    case Kind::List:
      return {std::string(kEncodingNs), "Array"};
    case Kind::Variant:
      return {};
    default:
      return {std::string(kXsdNs), type.name};
  }
}

}  // namespace pelvane::sim
