#include "api/soap/XmlNames.h"

#include <cstring>
#include <iterator>

namespace pelvane::xml {

namespace {

constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlns = "xmlns";

// Whether an attribute of this name declares `prefix` ("xmlns" itself
// declares the default namespace, the empty prefix).
bool declares(std::string_view attribute, std::string_view prefix) {
  if (attribute.substr(0, kXmlns.size()) != kXmlns) return false;
  const std::string_view rest = attribute.substr(kXmlns.size());
  return prefix.empty()
             ? rest.empty()
             : rest.size() == prefix.size() + 1 && rest[0] == ':' && rest.substr(1) == prefix;
}

}  // namespace

std::string_view localName(const char* qualified) {
  // One pass without library calls: this runs for every element read.
  const char* start = qualified;
  const char* p = qualified;
  for (; *p; ++p)
    if (*p == ':') start = p + 1;
  return {start, std::size_t(p - start)};
}

bool hasLocalName(const char* qualified, std::string_view local) {
  if (std::strncmp(qualified, local.data(), local.size()) == 0 && qualified[local.size()] == 0)
    return true;
  const char* colon = std::strchr(qualified, ':');
  return colon && std::string_view(colon + 1) == local;
}

std::string_view prefixOf(const char* qualified) {
  const char* colon = std::strchr(qualified, ':');
  return colon ? std::string_view(qualified, colon - qualified) : std::string_view();
}

std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return kXmlNs;
  for (; node; node = node.parent())
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      if (declares(a.name(), prefix)) return a.value();
  return {};
}

bool isDeclaration(const char* attribute) {
  return std::string_view(attribute).substr(0, kXmlns.size()) == kXmlns &&
         (attribute[kXmlns.size()] == 0 || attribute[kXmlns.size()] == ':');
}

std::string_view elementNamespace(pugi::xml_node element) {
  return namespaceOf(element, prefixOf(element.name()));
}

pugi::xml_attribute attribute(pugi::xml_node element, std::string_view ns, std::string_view local) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (localName(a.name()) != local) continue;
    const std::string_view prefix = prefixOf(a.name());
    if (prefix.empty() ? ns.empty() : namespaceOf(element, prefix) == ns) return a;
  }
  return {};
}

pugi::xml_attribute attributeNamed(pugi::xml_node element, std::string_view local) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (localName(a.name()) == local) return a;
  return {};
}

std::string_view NamespaceCache::resolve(pugi::xml_node element, std::string_view prefix) {
  if (prefix == "xml") return kXmlNs;
  // The element's own declarations first: any element may bind a prefix anew.
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
    if (declares(a.name(), prefix)) return a.value();
  return inScope(element.parent(), prefix);
}

std::string_view NamespaceCache::inScope(pugi::xml_node scope, std::string_view prefix) {
  if (prefix == "xml") return kXmlNs;
  for (const Entry& e : entries_)
    if (e.scope == scope && e.prefix == prefix) return e.ns;
  const std::string_view ns = namespaceOf(scope, prefix);
  entries_[next_++ % std::size(entries_)] = {scope, prefix, ns};
  return ns;
}

QName NamespaceCache::resolveValue(pugi::xml_node scope, std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return {{}, value};
  return {inScope(scope, value.substr(0, colon)), value.substr(colon + 1)};
}

}  // namespace pelvane::xml
