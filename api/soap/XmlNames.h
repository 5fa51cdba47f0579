// The namespaces of the SOAP vocabulary, and namespace-aware reading of
// pugixml nodes. pugixml keeps qualified names as written, so prefixes are
// resolved here through the xmlns declarations in scope of a node.
#pragma once

#include <pugixml.hpp>
#include <string_view>

namespace pelvane::xml {

inline constexpr std::string_view kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kEncodingNs = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsiNs1999 = "http://www.w3.org/1999/XMLSchema-instance";
inline constexpr std::string_view kXsiNs2000 = "http://www.w3.org/2000/10/XMLSchema-instance";
inline constexpr std::string_view kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsdNs1999 = "http://www.w3.org/1999/XMLSchema";
inline constexpr std::string_view kXsdNs2000 = "http://www.w3.org/2000/10/XMLSchema";
// Service descriptions, and the transport their SOAP bindings name.
inline constexpr std::string_view kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr std::string_view kWsdlSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr std::string_view kSoapOverHttp = "http://schemas.xmlsoap.org/soap/http";

// A name with its namespace resolved; an empty namespace is no namespace.
struct QName {
  std::string_view ns;
  std::string_view name;
};

std::string_view localName(const char* qualified);
// Whether a qualified name has this local name; cheapest for names without
// prefix, which most element names in answers are.
bool hasLocalName(const char* qualified, std::string_view local);
std::string_view prefixOf(const char* qualified);

// The namespace bound to `prefix` in scope of `node` (the default namespace for
// an empty prefix); empty when nothing binds it.
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix);
std::string_view elementNamespace(pugi::xml_node element);
// Whether an attribute of this name is a namespace declaration.
bool isDeclaration(const char* attribute);

// The first attribute of `element` with this namespace and local name
// (attributes without prefix have no namespace).
pugi::xml_attribute attribute(pugi::xml_node element, std::string_view ns, std::string_view local);
// The first attribute with this local name, whatever its namespace.
pugi::xml_attribute attributeNamed(pugi::xml_node element, std::string_view local);

// Resolves prefixes as namespaceOf does, remembering what it found in scope of
// the parents of the elements asked about: the records of an answer share the
// body as parent, so most lookups end in the memory.
class NamespaceCache {
 public:
  // In scope of `element`: its own declarations, then those around it.
  std::string_view resolve(pugi::xml_node element, std::string_view prefix);
  // In scope of `scope`, its own declarations included; remembered per scope.
  std::string_view inScope(pugi::xml_node scope, std::string_view prefix);
  // A "prefix:name" value such as an xsi:type, in scope of `scope`; a value
  // without prefix has no namespace.
  QName resolveValue(pugi::xml_node scope, std::string_view value);

 private:
  struct Entry {
    pugi::xml_node scope;
    std::string_view prefix;
    std::string_view ns;
  };
  Entry entries_[8];
  std::size_t next_ = 0;
};

}  // namespace pelvane::xml
