// Text that came from the network, made safe to print: whatever a server or a
// LAN neighbour sends, the output stays valid UTF-8, cannot steer the terminal
// (escape sequences, forged lines, reordered text) and is not flooded by one
// huge text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "api/json/JsonValues.h"

namespace pelvane::cli {

// A single text longer than this is printed cut, saying how much is left out.
inline constexpr std::size_t kLongestText = 64 * 1024;

// `text` cut after at most kLongestText bytes, at a character boundary, and
// followed by "... (N more bytes)"; shorter texts as they are.
std::string ShortText(std::string_view text);

// Every string in `value` as ShortText makes it: the JSON stays valid.
void ShortTexts(json::Json& value);

// JSON text as dumped: bytes that do not decode become U+FFFD; DEL, the C1
// controls, the bidirectional controls and the line separators (see
// IsSteeringCharacter), which JSON leaves as they are, become \u escapes.
std::string TerminalJson(std::string_view json);

// One text, as ShortText cuts it, escaped as LineText escapes: bytes that do
// not decode become U+FFFD; control characters become \xNN (C1 and
// bidirectional controls \uNNNN).
std::string TerminalText(std::string_view text);

// A whole document as a trace shows it, never cut: as LinesText makes it.
std::string TerminalDocument(std::string_view text);

}  // namespace pelvane::cli
