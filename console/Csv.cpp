/*
 * Builds one CSV record. Each field first passes through WithoutControls, then StartsFormula
 * decides on a leading apostrophe, then CsvField decides on quoting. CsvLine joins the results
 * with commas and ends the line with CRLF. Control characters are escaped first, so the formula
 * check and the quoting see the escaped text, and the apostrophe added for a formula sits inside
 * any quotes.
 */
#include "console/Csv.h"

#include <QRegularExpression>

namespace pelvane {

namespace {

bool IsPlainNumber(const QString& field) {
  // Example: "-12.5e3" matches and stays as it is; "-1+2" does not match, so StartsFormula gives
  // it a leading apostrophe.
  static const QRegularExpression number(QStringLiteral(R"(^[+-]?\d+(\.\d+)?([eE][+-]?\d+)?$)"));
  return number.match(field).hasMatch();
}

bool StartsFormula(const QString& field) {
  if (field.isEmpty()) return false;
  const QChar first = field.front();
  if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r') return true;
  return (first == u'+' || first == u'-') && !IsPlainNumber(field);
}

// ESC, BEL and the like would act on a terminal that shows the file.
QString WithoutControls(const QString& field) {
  QString out;
  out.reserve(field.size());
  for (const QChar c : field) {
    const char16_t u = c.unicode();
    // TAB, LF and CR pass through unchanged. ESC (0x1B) becomes \x1B, BEL (0x07) becomes \x07
    // through the zero padding, and DEL (0x7F) becomes \x7F.
    if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F)
      out += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, u'0').toUpper();
    else
      out += c;
  }
  return out;
}

QString CsvField(QString field) {
  field = WithoutControls(field);
  if (StartsFormula(field)) field.prepend(u'\'');
  const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\n') ||
                     field.contains(u'\r') || field != field.trimmed();
  if (!quote) return field;
  field.replace(u'"', QStringLiteral("\"\""));
  return u'"' + field + u'"';
}

}  // namespace

QString CsvLine(const QStringList& fields) {
  QStringList out;
  out.reserve(fields.size());
  for (const QString& f : fields) out << CsvField(f);
  return out.join(u',') + QStringLiteral("\r\n");
}

}  // namespace pelvane
