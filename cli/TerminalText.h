// Text that came from the network, made safe to print: whatever a server or a
// LAN neighbour sends, the output stays valid UTF-8 and cannot steer the
// terminal (escape sequences, forged lines).
#pragma once

#include <string>
#include <string_view>

namespace pelvane::cli {

// JSON text as dumped: bytes that do not decode become U+FFFD; DEL and the C1
// controls, which JSON leaves as they are, become \u escapes.
std::string TerminalJson(std::string_view json);

// Any other text: bytes that do not decode become U+FFFD; control characters
// become \xNN (C1 controls \u00NN). Line breaks and tabs stay when `keepLines`,
// a CR LF line end as a plain line break.
std::string TerminalText(std::string_view text, bool keepLines = false);

}  // namespace pelvane::cli
