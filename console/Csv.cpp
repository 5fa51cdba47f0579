#include "console/Csv.h"

namespace pelvane {

namespace {

QString CsvField(QString field) {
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
