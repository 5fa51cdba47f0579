// Comma-separated values as spreadsheets read them.
#pragma once

#include <QString>
#include <QStringList>

namespace pelvane {

// One record, fields joined by commas and ended by CRLF. A field that holds
// a comma, a quote, a line break or leading or trailing blanks is quoted,
// its quotes doubled.
QString CsvLine(const QStringList& fields);

}  // namespace pelvane
