#include "console/XmlText.h"

#include <QRegularExpression>

#include <pugixml.hpp>

#include <sstream>

namespace pelvane {

namespace {

std::string_view LocalName(std::string_view name) {
  const std::size_t colon = name.find(':');
  return colon == name.npos ? name : name.substr(colon + 1);
}

void MaskSecrets(pugi::xml_node node) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    if (LocalName(child.name()) == "Pass") {
      while (child.first_child()) child.remove_child(child.first_child());
      child.text().set(kSecretMask);
    } else {
      MaskSecrets(child);
    }
  }
}

// For text that is no well-formed document: masks what looks like a Pass
// element with plain text inside.
QString MaskUnparsed(QString text) {
  static const QRegularExpression pass(
      QStringLiteral(R"((<(?:[\w.-]+:)?Pass(?:\s[^>]*)?>)[^<]*(</))"));
  return text.replace(pass,
                      QStringLiteral("\\1") + QLatin1String(kSecretMask) + QStringLiteral("\\2"));
}

}  // namespace

QString IndentedXml(std::string_view xml, bool showSecrets) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(
      xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!parsed) {
    const QString raw = QString::fromUtf8(xml.data(), static_cast<qsizetype>(xml.size()));
    return showSecrets ? raw : MaskUnparsed(raw);
  }
  if (!showSecrets) MaskSecrets(doc);
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  return QString::fromStdString(out.str()).trimmed();
}

}  // namespace pelvane
