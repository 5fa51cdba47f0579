// Passwords kept out of what a trace shows: which values are secret, for the
// console's SOAP Messages window and for pelvane-cli --trace alike.
#pragma once

#include <string>
#include <string_view>

namespace pelvane {

inline constexpr std::string_view kSecretMask = "******";

// `xml` with the content of every element that holds a password replaced by
// kSecretMask, all else byte for byte as it came. A password is the content
// of an element named Pass in any namespace, and of every element that a
// Pass names by href="#id", following further hrefs, wherever it stands.
// Any text is read: a cut or malformed document is read as far as it goes,
// and a password whose end is not found is masked to the end of the text.
std::string MaskSecrets(std::string_view xml);

}  // namespace pelvane
