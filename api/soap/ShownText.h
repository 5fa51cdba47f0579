// A text that came from the network, made safe to show: whatever a server or
// a LAN neighbour sends, what shows it gets valid UTF-8 in which nothing can
// steer a terminal, forge a line or reorder the text around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelvane {

// C0 and C1 controls, DEL, the bidirectional marks (U+200E, U+200F, U+061C),
// embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
// and the line and paragraph separators (U+2028, U+2029), at which a text
// layout breaks a line as at a line feed.
bool IsSteeringCharacter(char32_t c);

// "\xNN" below U+0080, "\uNNNN" above.
std::string EscapedCharacter(char32_t c);

// `text` decoded, each byte that does not decode replaced by U+FFFD, and each
// steering character that `keep` refuses written as `escape` writes it.
std::string EscapeSteering(std::string_view text, bool (*keep)(char32_t),
                           std::string (*escape)(char32_t));

// A text for one line: cut after `limit` bytes as ShortText cuts it, then
// every steering character escaped.
std::string LineText(std::string_view text, std::size_t limit);

// A text for several lines, never cut: escaped as LineText escapes, but line
// feeds and tabs stay, and a CR LF line end is a plain line feed. A lone CR,
// which could overwrite a line, stays escaped.
std::string LinesText(std::string_view text);

}  // namespace pelvane
