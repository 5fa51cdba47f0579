/*
 * A table model of trace records, capped both at capacity_ rows and at textCapacity_ bytes of
 * request, answer and error text together. Append drops the oldest rows until the new record fits
 * both limits, then adds it at the end with its outcome text made once. textSize_ holds the text
 * bytes of the kept records.
 */
#include "console/TraceModel.h"

#include <QDateTime>
#include <QLocale>

#include "console/ServerText.h"

namespace pelvane {

namespace {

std::size_t TextBytes(const TTraceRecord& record) {
  return record.request.size() + record.answer.size() + record.error.size();
}

QString TimeText(std::chrono::system_clock::time_point t) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
  // Gives the local time of day to the millisecond; the date is left out.
  return QDateTime::fromMSecsSinceEpoch(ms.count()).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString OutcomeText(const TTraceRecord& record) {
  // Escaped and cut once for every kind of outcome; a Result record does not use it.
  const QString error = ShownLine(record.error);
  switch (record.outcome) {
    case TTraceRecord::Outcome::Result:
      return QStringLiteral("Result");
    case TTraceRecord::Outcome::Fault:
      return QStringLiteral("SOAP fault: ") + error;
    case TTraceRecord::Outcome::TransportError:
      return QStringLiteral("Transport error: ") + error;
    case TTraceRecord::Outcome::AnswerError:
      return QStringLiteral("Unreadable answer: ") + error;
  }
  // Reached only for a value outside the four named outcomes.
  return error;
}

}  // namespace

TTraceModel::TTraceModel(QObject* parent, int capacity, std::size_t textCapacity)
    : QAbstractTableModel(parent), capacity_(capacity), textCapacity_(textCapacity) {}

int TTraceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int TTraceModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : colOutcome + 1;
}

QVariant TTraceModel::data(const QModelIndex& index, int role) const {
  // rowCount() with the default parent counts all records, so a row index past the end gets no
  // data.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TTraceRecord& r = records_[index.row()].record;
  if (role == Qt::TextAlignmentRole && index.column() >= colDuration &&
      index.column() <= colReceived)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  const QLocale locale;
  switch (index.column()) {
    case colTime:
      return TimeText(r.started);
    case colOperation:
      return QString::fromStdString(r.service + "." + r.operation);
    case colDuration:
      // count() divided by 1000 is shown in ms with one decimal, so 1500 shows as 1.5 ms in the
      // locale's digits.
      return locale.toString(r.duration.count() / 1000.0, 'f', 1) + QStringLiteral(" ms");
    case colStatus:
      // A status of 0 shows as an empty cell.
      return r.httpStatus ? QString::number(r.httpStatus) : QString();
    case colSent:
      return locale.toString(static_cast<qulonglong>(r.request.size()));
    case colReceived:
      return locale.toString(static_cast<qulonglong>(r.answer.size()));
    case colOutcome:
      return records_[index.row()].outcome;
  }
  return {};
}

QVariant TTraceModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"Time", "Operation", "Duration", "HTTP",
                                        "Sent", "Received",  "Outcome"};
  // kTitles is indexed by column, so its order follows the col constants; sections outside the
  // columns get no title.
  return section >= 0 && section <= colOutcome ? QString::fromLatin1(kTitles[section]) : QVariant();
}

void TTraceModel::Append(TTraceRecord record) {
  const std::size_t size = TextBytes(record);
  const int count = rowCount();
  int drop = 0;
  std::size_t kept = textSize_;
  // Example: with a budget of 100 bytes, 90 kept and a 30-byte record, the oldest rows go until
  // kept plus 30 is at most 100. A record larger than the whole budget empties the model and is
  // still appended.
  while (drop < count && (count - drop >= capacity_ || kept + size > textCapacity_))
    kept -= TextBytes(records_[drop++].record);
  if (drop > 0) {
    // Removes the oldest rows in one step before the insert, so views see one removal and then one
    // insertion.
    beginRemoveRows({}, 0, drop - 1);
    records_.erase(records_.begin(), records_.begin() + drop);
    textSize_ = kept;
    endRemoveRows();
  }
  // Made once here: a view asks for it at every paint, and a fault's text
  // can run to megabytes.
  QString outcome = OutcomeText(record);
  // The new row's index is the row count left after the drop.
  beginInsertRows({}, count - drop, count - drop);
  records_.push_back({std::move(record), std::move(outcome)});
  textSize_ += size;
  endInsertRows();
}

void TTraceModel::Clear() {
  beginResetModel();
  records_.clear();
  textSize_ = 0;
  endResetModel();
}

}  // namespace pelvane
