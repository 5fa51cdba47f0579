// A look at the parsed answer before anything is read from it: answers nested
// deeper than any real one, or carrying a document type declaration, are
// refused. The parser builds and frees a tree without recursion, so a deep
// tree costs no stack before it is refused here.
#pragma once

#include <pugixml.hpp>

#include <cstddef>

namespace pelvane {

// Fails with ESOAPDomConvertError for a document type declaration (SOAP
// messages carry none, and entity declarations are how documents multiply
// themselves) and for elements nested deeper than `maxDepth`. Also given the
// part of the tree parsed before a parse error, so that these refusals come
// before the parser's complaint; `status` is the parser's verdict.
void CheckAnswer(pugi::xml_document& doc, pugi::xml_parse_status status, std::size_t maxDepth);

}  // namespace pelvane
