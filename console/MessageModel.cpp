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

}  // namespace

TMessageModel::TMessageModel(QObject* parent, int capacity)
    : QAbstractTableModel(parent), capacity_(std::max(capacity, 1)) {}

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
  if (rows.empty()) return;
  // Of a batch larger than the list, only its newest rows can stay.
  if (static_cast<int>(rows.size()) > capacity_) rows.erase(rows.begin(), rows.end() - capacity_);
  const int overflow = rowCount() + static_cast<int>(rows.size()) - capacity_;
  if (overflow > 0) {
    beginRemoveRows({}, 0, overflow - 1);
    rows_.erase(rows_.begin(), rows_.begin() + overflow);
    endRemoveRows();
  }
  const int first = rowCount();
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  std::move(rows.begin(), rows.end(), std::back_inserter(rows_));
  endInsertRows();
}

void TMessageModel::Clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

QString TMessageModel::Csv() const {
  QString csv = CsvLine(Titles());
  for (const TMessageRow& row : rows_) csv += CsvLine(Fields(row));
  return csv;
}

}  // namespace pelvane
