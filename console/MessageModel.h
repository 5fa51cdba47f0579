// The rows of a message reader, newest last; once the list holds its count
// of rows or of text, every new row pushes out the oldest. The newest row
// always stays.
#pragma once

#include <QAbstractTableModel>

#include <cstddef>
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
  // A row shows at most a few KiB (its server texts are cut at
  // kLongestShownText), so this holds thousands of the largest rows, over a
  // minute of a flood of them at 100 a second, while small rows are held by
  // the count. The unbounded list grew by over 300 MB under such a flood.
  static constexpr std::size_t kDefaultTextCapacity = std::size_t{16} << 20;  // bytes
  enum Column { colTime, colSender, colMessage, colData };

  explicit TMessageModel(QObject* parent = nullptr, int capacity = kDefaultCapacity,
                         std::size_t textCapacity = kDefaultTextCapacity);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  int Capacity() const { return capacity_; }
  void Append(std::vector<TMessageRow> rows);
  void Clear();
  // Every row, oldest first, the list left empty.
  std::vector<TMessageRow> Take();
  // The bytes of text that the rows hold.
  std::size_t TextSize() const { return textSize_; }
  const TMessageRow& Row(int row) const { return rows_[row]; }
  // Every row with a header line, as CSV.
  QString Csv() const;

 private:
  int capacity_;
  std::size_t textCapacity_;
  std::deque<TMessageRow> rows_;
  std::size_t textSize_ = 0;
};

}  // namespace pelvane
