#include "api/soap/XmlNames.h"

#include <cstring>
#include <functional>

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

NamespaceScopes::NamespaceScopes(pugi::xml_node root,
                                 const std::function<void(std::size_t)>& charge) {
  static_assert(sizeof(Change) == 24);
  // Per element entered and not yet left: the prefixes it declared, each with
  // the binding it hid, which comes back where the element's subtree ends.
  struct Hidden {
    std::string_view prefix, ns;
  };
  std::vector<Hidden> hidden;
  std::vector<std::size_t> declaredBy;  // one count per open element
  const char* lastName = nullptr;       // of the last element entered

  const auto enter = [&](pugi::xml_node e) {
    lastName = e.name();
    std::size_t declared = 0;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
      ++work_;
      const char* name = a.name();
      if (!isDeclaration(name)) continue;
      const std::string_view prefix = name[kXmlns.size()] ? name + kXmlns.size() + 1 : "";
      std::vector<Change>& changes = changes_[prefix];
      // A second declaration of a prefix on one element is ignored.
      if (!changes.empty() && changes.back().from == lastName) continue;
      if (charge) charge(kBytesPerDeclaration);
      hidden.push_back({prefix, changes.empty() ? std::string_view() : changes.back().ns});
      changes.push_back({lastName, a.value()});
      ++declared;
    }
    declaredBy.push_back(declared);
  };
  const auto leave = [&] {
    for (std::size_t i = declaredBy.back(); i > 0; --i) {
      changes_[hidden.back().prefix].push_back({lastName + 1, hidden.back().ns});
      hidden.pop_back();
    }
    declaredBy.pop_back();
  };

  // Depth first without recursion: documents may nest deeper than the stack.
  pugi::xml_node n = root;
  while (n) {
    if (n.type() == pugi::node_element) enter(n);
    if (const pugi::xml_node child = n.first_child()) {
      n = child;
      continue;
    }
    for (;;) {
      if (n.type() == pugi::node_element) leave();
      if (n == root) {
        n = {};
        break;
      }
      if (const pugi::xml_node next = n.next_sibling()) {
        n = next;
        break;
      }
      n = n.parent();
    }
  }
}

std::string_view NamespaceScopes::resolve(pugi::xml_node element, std::string_view prefix) const {
  if (prefix == "xml") return kXmlNs;
  const auto found = changes_.find(prefix);
  if (!element || found == changes_.end()) return {};
  const std::vector<Change>& changes = found->second;
  // The last change at or before the element's name.
  std::size_t low = 0, high = changes.size();
  while (low < high) {
    ++work_;
    const std::size_t middle = low + (high - low) / 2;
    if (std::less_equal<const char*>()(changes[middle].from, element.name()))
      low = middle + 1;
    else
      high = middle;
  }
  return low == 0 ? std::string_view() : changes[low - 1].ns;
}

std::string_view NamespaceScopes::elementNamespace(pugi::xml_node element) const {
  return resolve(element, prefixOf(element.name()));
}

QName NamespaceScopes::resolveValue(pugi::xml_node element, std::string_view value) const {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos) return {{}, value};
  return {resolve(element, value.substr(0, colon)), value.substr(colon + 1)};
}

pugi::xml_attribute NamespaceScopes::attribute(pugi::xml_node element, std::string_view ns,
                                               std::string_view local) const {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    ++work_;
    if (localName(a.name()) != local) continue;
    const std::string_view prefix = prefixOf(a.name());
    if (prefix.empty() ? ns.empty() : resolve(element, prefix) == ns) return a;
  }
  return {};
}

}  // namespace pelvane::xml
