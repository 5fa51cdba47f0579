// Reading the nodes of a parsed answer: how it is parsed, and the text, markup
// and references of its elements.
#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "api/soap/AnswerLines.h"

namespace pelvane {
class ValueBudget;
}

namespace pelvane::answer {

// The parser keeps an element's leading text in the element itself (its
// value) instead of a child node: one node less per simple value. So an
// element's content is its own text followed by its child nodes. Document
// type declarations are kept as nodes, so that they can be refused, and are
// never processed.
inline constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single |
                                          pugi::parse_embed_pcdata | pugi::parse_doctype;

bool hasContent(pugi::xml_node element);
pugi::xml_node firstElement(pugi::xml_node parent);
std::size_t elementCount(pugi::xml_node parent);
bool isText(pugi::xml_node node);

// The node as markup, without layout.
std::string markup(pugi::xml_node node);

// The element's character data when its content is only text, otherwise the
// markup of all its content. `storage` holds the text when it is pieced
// together, charged to `budget` before it is. Inline for the usual element
// of one text, which needs neither.
std::string_view piecedText(pugi::xml_node element, std::string& storage, ValueBudget& budget);
inline std::string_view elementText(pugi::xml_node element, std::string& storage,
                                    ValueBudget& budget) {
  return element.first_child() ? piecedText(element, storage, budget) : element.value();
}

// The text of an element that must hold one text node (EXMLDocError
// otherwise); an element without any content reads as the empty text when
// `emptyIsText`.
std::string_view singleText(pugi::xml_node element, bool emptyIsText);

// The attribute "href" without prefix, "" when there is none.
const char* hrefOf(pugi::xml_node element);

// The parser's reason, "Linie", the line number and the first 40 characters of
// the offending line, control characters and invalid UTF-8 escaped as \xNN.
std::string parseErrorMessage(std::string_view reason, const SourceLine& line);

}  // namespace pelvane::answer
