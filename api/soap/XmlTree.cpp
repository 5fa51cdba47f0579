/*
 * Builds a tree in one array of nodes linked by index, then writes it out as indented XML.
 * addElement appends a node and links it as its parent's last child; namespace lookups walk the
 * parent links from an element outward. serialize writes the declaration and then recurses from
 * element 0, the first element added.
 */
#include "api/soap/XmlTree.h"

#include "api/soap/XmlEscape.h"

namespace pelvane {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kXmlns = "xmlns:";

}  // namespace

XmlTree::Id XmlTree::addElement(Id parent, std::string name) {
  // The new element's index is the array size before it is appended. The parent is looked up only
  // after emplace_back, because a reallocation would leave an earlier reference dangling.
  const Id id = static_cast<Id>(nodes_.size());
  Node& node = nodes_.emplace_back();
  node.name = std::move(name);
  node.parent = parent;
  if (parent != None) {
    Node& p = nodes_[parent];
    // Keeping lastChild makes appending constant time, with no walk along the siblings.
    if (p.lastChild == None)
      p.firstChild = id;
    else
      nodes_[p.lastChild].next = id;
    p.lastChild = id;
  }
  return id;
}

void XmlTree::addAttribute(Id element, std::string name, std::string value) {
  nodes_[element].attributes.push_back({std::move(name), std::move(value)});
}

void XmlTree::setText(Id element, std::string text) {
  nodes_[element].text = std::move(text);
}

std::optional<std::string_view> XmlTree::lookupPrefix(Id element, std::string_view ns) const {
  for (Id e = element; e != None; e = nodes_[e].parent)
    for (const Attribute& a : nodes_[e].attributes)
      if (a.value == ns && a.name.starts_with(kXmlns))
        return std::string_view(a.name).substr(kXmlns.size());
  return std::nullopt;
}

bool XmlTree::isPrefixBound(Id element, std::string_view prefix) const {
  for (Id e = element; e != None; e = nodes_[e].parent)
    for (const Attribute& a : nodes_[e].attributes)
      if (a.name.starts_with(kXmlns) && std::string_view(a.name).substr(kXmlns.size()) == prefix)
        return true;
  return false;
}

std::string XmlTree::serialize() const {
  std::string out = "<?xml version=\"1.0\"?>";
  out += kLineEnd;
  if (!nodes_.empty()) {
    out.reserve(nodes_.size() * 32);
    write(out, 0, 0);
  }
  return out;
}

void XmlTree::write(std::string& out, Id element, std::size_t depth) const {
  const Node& node = nodes_[element];
  out.append(depth * 2, ' ');
  out += '<';
  out += node.name;
  for (const Attribute& a : node.attributes) {
    out += ' ';
    out += a.name;
    out += "=\"";
    xml::appendEscaped(out, a.value, xml::kKeptAttribute);
    out += '"';
  }
  // An element with children writes only its children, even if text was set on it.
  if (node.firstChild != None) {
    out += '>';
    out += kLineEnd;
    for (Id c = node.firstChild; c != None; c = nodes_[c].next) write(out, c, depth + 1);
    out.append(depth * 2, ' ');
    out += "</";
    out += node.name;
    out += '>';
  } else if (!node.text.empty()) {
    out += '>';
    xml::appendEscaped(out, node.text, xml::kKeptText);
    out += "</";
    out += node.name;
    out += '>';
  } else {
    out += "/>";
  }
  out += kLineEnd;
}

}  // namespace pelvane
