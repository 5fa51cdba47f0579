// A SOAP document as a trace window shows it.
#pragma once

#include <QString>

#include <string_view>

namespace pelvane {

inline constexpr char kSecretMask[] = "******";

// `xml` re-indented, two spaces a level. Unless `showSecrets`, the text of
// every element named Pass (in any namespace) reads "******". A document
// that does not parse is returned as it came, masked the same way as far as
// it can be read.
QString IndentedXml(std::string_view xml, bool showSecrets);

}  // namespace pelvane
