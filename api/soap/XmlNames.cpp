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
  // Byte by byte: most attributes differ at the first, and none is measured.
  for (const char c : kXmlns)
    if (*attribute++ != c) return false;
  return *attribute == 0 || *attribute == ':';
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

// The parser's own walk, told each node's depth, reaches every node for a
// fraction of what stepping from node to node through the accessors costs.
class NamespaceScopes::Walker : public pugi::xml_tree_walker {
 public:
  Walker(NamespaceScopes& scopes, const std::function<void(std::size_t)>& charge)
      : scopes_(scopes), charge_(charge) {}

  bool begin(pugi::xml_node& root) override {
    if (root.type() == pugi::node_element) enter(root, -1);
    return true;
  }
  bool for_each(pugi::xml_node& node) override {
    // Every element at this depth or deeper has been left: its subtree ended.
    const int here = depth();
    leaveFrom(here);
    if (node.type() == pugi::node_element) enter(node, here);
    return true;
  }
  bool end(pugi::xml_node&) override {
    leaveFrom(-1);
    return true;
  }

 private:
  // An element that declared prefixes, entered and not yet left.
  struct Declaring {
    int depth;
    std::size_t declared;
  };
  // A declared prefix with the binding it hid, which comes back where the
  // declaring element's subtree ends.
  struct Hidden {
    std::string_view prefix, ns;
  };

  void enter(pugi::xml_node e, int depth) {
    last_ = e;
    std::size_t declared = 0;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
      ++scopes_.work_;
      const char* name = a.name();
      if (!isDeclaration(name)) continue;
      const char* from = e.name();
      const std::string_view prefix = name[kXmlns.size()] ? name + kXmlns.size() + 1 : "";
      std::vector<Change>& changes = scopes_.changes_[prefix];
      // A second declaration of a prefix on one element is ignored.
      if (!changes.empty() && changes.back().from == from) continue;
      if (charge_) charge_(kBytesPerDeclaration);
      hidden_.push_back({prefix, changes.empty() ? std::string_view() : changes.back().ns});
      changes.push_back({from, a.value()});
      ++declared;
    }
    if (declared) declaring_.push_back({depth, declared});
  }

  // Leaves the declaring elements at `depth` or deeper, innermost first.
  void leaveFrom(int depth) {
    while (!declaring_.empty() && declaring_.back().depth >= depth) {
      // Past the name of the last element entered, the last of the subtree.
      const char* after = last_.name() + 1;
      for (std::size_t i = declaring_.back().declared; i > 0; --i) {
        scopes_.changes_[hidden_.back().prefix].push_back({after, hidden_.back().ns});
        hidden_.pop_back();
      }
      declaring_.pop_back();
    }
  }

  NamespaceScopes& scopes_;
  const std::function<void(std::size_t)>& charge_;
  std::vector<Declaring> declaring_;
  std::vector<Hidden> hidden_;
  pugi::xml_node last_;  // the last element entered
};

NamespaceScopes::NamespaceScopes(pugi::xml_node root,
                                 const std::function<void(std::size_t)>& charge) {
  static_assert(sizeof(Change) == 24);
  Walker walker(*this, charge);
  root.traverse(walker);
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
