#include "console/XmlText.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

#include "api/soap/SecretMask.h"
#include "api/soap/ShownText.h"

namespace pelvane {

QString IndentedXml(std::string_view xml, bool showSecrets) {
  // Masked before parsing, so that a document that does not parse is shown
  // masked too.
  const std::string text = showSecrets ? std::string(xml) : MaskSecrets(xml);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) return QString::fromStdString(LinesText(text));
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return QString::fromStdString(LinesText(out.str())).trimmed();
}

}  // namespace pelvane
