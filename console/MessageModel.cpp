/*
 * Keeps message rows in a deque, newest last, bounded both by a row count and by the bytes of
 * their text. Append first trims the incoming batch to what can fit, then drops the oldest rows
 * until the new ones fit, and tells views about each removal and insertion. textSize_ stays equal
 * to the sum of TextBytes over the rows; Clear and Take reset it to zero. Gap rows show bold and
 * dark red.
 */
#include "console/MessageModel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

#include "console/Csv.h"

namespace pelvane {

namespace {

const QStringList& Titles() {
  static const QStringList titles{QStringLiteral("Time"), QStringLiteral("SenderID"),
                                  QStringLiteral("Message"), QStringLiteral("Data")};
  return titles;
}

QStringList Fields(const TMessageRow& row) {
  return {row.time, row.sender, row.message, row.data};
}

// Counts UTF-16 code units at two bytes each; texts of 5, 3, 10 and 0 characters give 36 bytes.
std::size_t TextBytes(const TMessageRow& row) {
  const qsizetype chars =
      row.time.size() + row.sender.size() + row.message.size() + row.data.size();
  return static_cast<std::size_t>(chars) * sizeof(QChar);
}

}  // namespace

TMessageModel::TMessageModel(QObject* parent, int capacity, std::size_t textCapacity)
    : QAbstractTableModel(parent), capacity_(std::max(capacity, 1)), textCapacity_(textCapacity) {}

int TMessageModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TMessageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(Titles().size());
}

QVariant TMessageModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const TMessageRow& row = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return Fields(row)[index.column()];
    case Qt::FontRole:
      if (row.gap) {
        QFont bold;
        bold.setBold(true);
        return bold;
      }
      return {};
    case Qt::ForegroundRole:
      return row.gap ? QVariant(QBrush(Qt::darkRed)) : QVariant();
    default:
      return {};
  }
}

QVariant TMessageModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section >= 0 && section < columnCount() ? Titles()[section] : QVariant();
}

void TMessageModel::Append(std::vector<TMessageRow> rows) {
  // Of a batch larger than the list, only its newest rows can stay.
  int added = 0;
  std::size_t addedBytes = 0;
  auto first = rows.end();
  // Walks back from the newest row. The first row taken is kept whatever its size; later rows are
  // kept only while the bytes stay within textCapacity_. With a capacity of 3 and a batch of 5,
  // first ends at the third row, so the three newest rows are kept.
  for (; first != rows.begin() && added < capacity_; --first, ++added) {
    const std::size_t bytes = TextBytes(*(first - 1));
    if (added > 0 && addedBytes + bytes > textCapacity_) break;
    addedBytes += bytes;
  }
  if (added == 0) return;
  const int count = rowCount();
  int drop = 0;
  std::size_t kept = textSize_;
  // Drops the oldest rows until both the count and the bytes fit; 10 rows at a capacity of 10 with
  // 2 added drops 2. One new row larger than textCapacity_ still goes in once every old row is
  // gone.
  while (drop < count && (count - drop + added > capacity_ || kept + addedBytes > textCapacity_))
    kept -= TextBytes(rows_[drop++]);
  if (drop > 0) {
    beginRemoveRows({}, 0, drop - 1);
    rows_.erase(rows_.begin(), rows_.begin() + drop);
    textSize_ = kept;
    endRemoveRows();
  }
  beginInsertRows({}, count - drop, count - drop + added - 1);
  std::move(first, rows.end(), std::back_inserter(rows_));
  textSize_ += addedBytes;
  endInsertRows();
}

void TMessageModel::Clear() {
  beginResetModel();
  rows_.clear();
  textSize_ = 0;
  endResetModel();
}

std::vector<TMessageRow> TMessageModel::Take() {
  beginResetModel();
  std::vector<TMessageRow> rows(std::make_move_iterator(rows_.begin()),
                                std::make_move_iterator(rows_.end()));
  rows_.clear();
  textSize_ = 0;
  endResetModel();
  return rows;
}

QString TMessageModel::Csv() const {
  QString csv = CsvLine(Titles());
  for (const TMessageRow& row : rows_) csv += CsvLine(Fields(row));
  return csv;
}

}  // namespace pelvane
