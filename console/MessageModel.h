// The rows of a message reader, newest last; once the list holds its
// capacity, every new row pushes out the oldest.
#pragma once

#include <QAbstractTableModel>

#include <deque>
#include <vector>

namespace pelvane {

struct TMessageRow {
  QString time;
  QString sender;
  QString message;
  QString data;
  bool gap = false;  // "session restarted", "messages lost": something is missing before it
};

class TMessageModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kDefaultCapacity = 10000;
  enum Column { colTime, colSender, colMessage, colData };

  explicit TMessageModel(QObject* parent = nullptr, int capacity = kDefaultCapacity);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  int Capacity() const { return capacity_; }
  void Append(std::vector<TMessageRow> rows);
  void Clear();
  const TMessageRow& Row(int row) const { return rows_[row]; }
  // Every row with a header line, as CSV.
  QString Csv() const;

 private:
  int capacity_;
  std::deque<TMessageRow> rows_;
};

}  // namespace pelvane
