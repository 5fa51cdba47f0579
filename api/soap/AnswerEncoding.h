// The character encoding an answer is written in. The parser reads UTF-8 in
// place; answers in another encoding the parser can read are converted to
// UTF-8 first, so the nesting check and the parse see one form.
#pragma once

#include <string>

namespace pelvane {

// Turns `bytes` into UTF-8 where needed; UTF-8 and US-ASCII are left as they
// are. UTF-16 and UTF-32 are recognised by their byte
// order mark (or by "<?" in either byte order), ISO-8859-1 by the XML
// declaration. Fails with EDOMParseError for any other declared encoding and
// for malformed UTF-16/32.
void ToUtf8(std::string& bytes);

}  // namespace pelvane
