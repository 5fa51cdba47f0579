// Which characters XML 1.0 can carry: no request may hold any other, and no
// answer may name one by a character reference. The parser turns any
// "&#...;" into bytes without asking whether XML allows that character, so a
// surrogate written by a UTF-16 stack would quietly become U+FFFD; other XML
// parsers refuse such a document, and so do we.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelvane {

// Whether XML 1.0's Char production allows the code point: not the controls
// other than TAB, LF and CR, not surrogates, U+FFFE, U+FFFF or beyond U+10FFFF.
bool IsXmlChar(uint32_t c);

// The first character of `text` that XML 1.0 cannot carry, an unpaired
// surrogate being one; none when it can carry them all.
std::optional<uint32_t> FindNonXmlChar(std::u16string_view text);

// "U+001B": a character as messages name it.
std::string CharacterName(uint32_t c);

// The offset of the first character reference in `xml` that names a code
// point outside XML 1.0's Char production; npos when there is none.
// References the parser itself would reject as malformed are left to it, and
// "&#" in CDATA sections, comments and processing instructions is text.
std::size_t FindNonXmlCharacterReference(std::string_view xml);

// Fails with EDOMParseError, in the form of a parse error: the reference,
// "Linie" and the line it stands on.
void CheckCharacterReferences(std::string_view xml);

}  // namespace pelvane
