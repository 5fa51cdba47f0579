// Comma-separated values as spreadsheets read them.
#pragma once

#include <QString>
#include <QStringList>

namespace pelvane {

// One record, fields joined by commas and ended by CRLF. A field that holds
// a comma, a quote, a line break or leading or trailing blanks is quoted,
// its quotes doubled. Fields come from the server, so none may act in the
// program that opens the file: one a spreadsheet would take for a formula
// (starting with "=", "+", "-", "@", TAB or CR; plain numbers excepted) gets
// a leading "'", and control characters other than TAB, LF and CR are
// written as \xNN.
QString CsvLine(const QStringList& fields);

}  // namespace pelvane
