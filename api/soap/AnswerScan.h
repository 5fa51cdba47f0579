// A look at the raw answer before any document is built: answers nested deeper
// than any real one, or carrying a document type declaration, are refused
// before they cost a tree.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelvane {

struct AnswerShape {
  std::size_t elements = 0;  // start tags, empty-element tags included
};

// Fails with ESOAPDomConvertError for a document type declaration (SOAP
// messages carry none, and entity declarations are how documents multiply
// themselves) and for elements nested deeper than `maxDepth`. Malformed markup
// is left to the parser.
AnswerShape ScanAnswer(std::string_view bytes, std::size_t maxDepth);

}  // namespace pelvane
