// A small element tree for building outgoing SOAP documents, and its
// serialiser. Elements live in one array and are linked by index, so a request
// with tens of thousands of list items costs one allocation per growth step,
// not one per element.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvane {

class XmlTree {
 public:
  using Id = uint32_t;
  static constexpr Id None = UINT32_MAX;

  struct Attribute {
    std::string name;
    std::string value;
  };

  // Adds an element as the last child of `parent` (None: the root).
  Id addElement(Id parent, std::string name);
  // Attributes keep the order in which they were set.
  void addAttribute(Id element, std::string name, std::string value);
  void setText(Id element, std::string text);

  Id parent(Id element) const { return nodes_[element].parent; }
  // The prefix bound to `ns` on `element` or one of its ancestors. The
  // documents built here never bind one prefix twice, so no shadowing check.
  std::optional<std::string_view> lookupPrefix(Id element, std::string_view ns) const;
  bool isPrefixBound(Id element, std::string_view prefix) const;

  // Room for `more` elements besides those added, so that a long list grows
  // the array once; growth stays geometric when many lists ask for little.
  void reserveMore(std::size_t more) {
    const std::size_t wanted = nodes_.size() + more;
    if (wanted > nodes_.capacity()) nodes_.reserve(std::max(wanted, 2 * nodes_.capacity()));
  }

  // The declaration `<?xml version="1.0"?>` and the root element, one element
  // per line, lines ended by CR LF, two spaces of indentation per level; an
  // element holding only text stays on one line, an empty one becomes an
  // empty-element tag.
  std::string serialize() const;

 private:
  struct Node {
    std::string name;
    std::string text;
    std::vector<Attribute> attributes;
    Id parent = None;
    Id firstChild = None;
    Id lastChild = None;
    Id next = None;
  };

  void write(std::string& out, Id element, std::size_t depth) const;

  std::vector<Node> nodes_;
};

}  // namespace pelvane
