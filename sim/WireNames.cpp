#include "sim/WireNames.h"

#include "api/soap/Registry.h"
#include "api/soap/Text.h"

namespace pelvane::sim {

std::string_view localName(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

std::string namespaceOf(pugi::xml_node node, std::string_view prefix) {
  const std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  return {};
}

namespace {

QName resolve(pugi::xml_node node, std::string_view qualified, bool useDefault) {
  const auto colon = qualified.find(':');
  if (colon == std::string_view::npos)
    return {useDefault ? namespaceOf(node, "") : std::string(), std::string(qualified)};
  return {namespaceOf(node, qualified.substr(0, colon)), std::string(qualified.substr(colon + 1))};
}

}  // namespace

QName elementName(pugi::xml_node node) {
  return resolve(node, node.name(), true);
}

QName resolveValue(pugi::xml_node node, std::string_view value) {
  return resolve(node, value, false);
}

pugi::xml_attribute attribute(pugi::xml_node node, std::string_view ns, std::string_view local) {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view name = a.name();
    if (localName(name) != local || name.starts_with("xmlns")) continue;
    // Unprefixed attributes have no namespace.
    if (name.find(':') == std::string_view::npos ? ns.empty() : resolve(node, name, false).ns == ns)
      return a;
  }
  return {};
}

bool isNil(pugi::xml_node node) {
  for (const char* name : {"nil", "null"})
    if (pugi::xml_attribute a = attribute(node, kXsiNs, name))
      return EqualsIgnoreCase(a.value(), "true") || std::string_view(a.value()) == "1";
  return false;
}

QName xmlTypeOf(const TypeInfo& type) {
  switch (type.kind) {
    case Kind::Enum:
    case Kind::Record:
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
