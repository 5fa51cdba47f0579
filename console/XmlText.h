// A SOAP document as a trace window shows it.
#pragma once

#include <QString>

#include <string_view>

namespace pelvane {

// `xml` re-indented, two spaces a level. Unless `showSecrets`, every password
// reads "******" (see MaskSecrets). A document that does not parse is
// returned as it came, masked the same way. Either is escaped as LinesText
// escapes: whole, as a trace is there to show the documents as they went.
QString IndentedXml(std::string_view xml, bool showSecrets);

}  // namespace pelvane
