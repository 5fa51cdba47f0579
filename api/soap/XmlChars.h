// Character references that name no XML character. The parser turns any
// "&#...;" into bytes without asking whether XML allows that character, so a
// surrogate written by a UTF-16 stack would quietly become U+FFFD; other XML
// parsers refuse such a document, and so do we.
#pragma once

#include <cstddef>
#include <string_view>

namespace pelvane {

// The offset of the first character reference in `xml` that names a code
// point outside XML 1.0's Char production (controls other than TAB, LF and
// CR, surrogates, U+FFFE, U+FFFF, beyond U+10FFFF); npos when there is none.
// References the parser itself would reject as malformed are left to it, and
// "&#" in CDATA sections, comments and processing instructions is text.
std::size_t FindNonXmlCharacterReference(std::string_view xml);

// Fails with EDOMParseError, in the form of a parse error: the reference,
// "Linie" and the line it stands on.
void CheckCharacterReferences(std::string_view xml);

}  // namespace pelvane
