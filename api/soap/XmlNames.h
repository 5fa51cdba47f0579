// The namespaces of the SOAP vocabulary, and namespace-aware reading of
// pugixml nodes. pugixml keeps qualified names as written, so prefixes are
// resolved here through the xmlns declarations in scope of a node.
#pragma once

#include <functional>
#include <pugixml.hpp>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// an empty prefix); empty when nothing binds it. These walk the ancestors for
// each name: for small documents of our own; readers of what a peer sent use
// NamespaceScopes.
std::string_view namespaceOf(pugi::xml_node node, std::string_view prefix);
std::string_view elementNamespace(pugi::xml_node element);
// Whether an attribute of this name is a namespace declaration.
bool isDeclaration(const char* attribute);

// The first attribute of `element` with this namespace and local name
// (attributes without prefix have no namespace).
pugi::xml_attribute attribute(pugi::xml_node element, std::string_view ns, std::string_view local);
// The first attribute with this local name, whatever its namespace.
pugi::xml_attribute attributeNamed(pugi::xml_node element, std::string_view local);

// The namespace declarations of a parsed document, gathered in one pass so
// that a prefix resolves anywhere in it with one binary search, however many
// declarations, attributes and prefixed names the document holds (walking
// the ancestors' attributes for each prefixed name is quadratic in them).
// Per prefix it keeps where in the document its binding changes; an element
// is placed by its name, which pugixml keeps in the parsed text and so in
// document order. Build it on a document parsed in place or by a load
// function, and ask only about elements of that document.
class NamespaceScopes {
 public:
  NamespaceScopes() = default;
  // Every element of `root`'s subtree; `root` may be the document. `charge`,
  // when given, is told kBytesPerDeclaration before each declaration is kept.
  explicit NamespaceScopes(pugi::xml_node root,
                           const std::function<void(std::size_t)>& charge = {});

  // At most what keeping one declaration allocates: two changes in a vector
  // that doubles (its old block alive while it moves), the hidden binding,
  // and a new prefix's map node and bucket.
  static constexpr std::size_t kBytesPerDeclaration = 3 * 2 * 24 + 3 * 32 + 96;

  // The namespace bound to `prefix` in scope of `element`, its own
  // declarations included (the default namespace for an empty prefix);
  // empty when nothing binds it.
  std::string_view resolve(pugi::xml_node element, std::string_view prefix) const;
  std::string_view elementNamespace(pugi::xml_node element) const;
  // A "prefix:name" value such as an xsi:type, in scope of `element`; a
  // value without prefix has no namespace.
  QName resolveValue(pugi::xml_node element, std::string_view value) const;
  // The first attribute of `element` with this namespace and local name
  // (attributes without prefix have no namespace).
  pugi::xml_attribute attribute(pugi::xml_node element, std::string_view ns,
                                std::string_view local) const;

  // Attributes looked at while building plus binding changes compared in
  // lookups: the tests bound this by the size of the document.
  std::size_t work() const { return work_; }

 private:
  // From `from` on (an element's name, or just past the names of an
  // element's subtree) the prefix is bound to `ns`; empty: to nothing.
  struct Change {
    const char* from;
    std::string_view ns;
  };
  class Walker;
  std::unordered_map<std::string_view, std::vector<Change>> changes_;
  mutable std::size_t work_ = 0;
};

}  // namespace pelvane::xml
