// The exchanges a trace window lists, newest last; the oldest go once the
// list holds its count of exchanges or of XML text. The newest exchange
// always stays, even one whose text alone is over the limit.
#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <deque>

#include "api/soap/Trace.h"

namespace pelvane {

class TTraceModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kDefaultCapacity = 1000;
  static constexpr std::size_t kDefaultTextCapacity = std::size_t{32} << 20;  // bytes
  enum Column { colTime, colOperation, colDuration, colStatus, colSent, colReceived, colOutcome };

  explicit TTraceModel(QObject* parent = nullptr, int capacity = kDefaultCapacity,
                       std::size_t textCapacity = kDefaultTextCapacity);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void Append(TTraceRecord record);
  void Clear();
  const TTraceRecord& Record(int row) const { return records_[row].record; }
  // "Result", "SOAP fault: ...", "Transport error: ...", "Unreadable
  // answer: ...", the error as ShownLine shows a server's text.
  const QString& Outcome(int row) const { return records_[row].outcome; }
  // The bytes of text that the listed exchanges hold: their documents and
  // error texts.
  std::size_t TextSize() const { return textSize_; }

 private:
  int capacity_;
  std::size_t textCapacity_;
  struct Exchange {
    TTraceRecord record;
    QString outcome;
  };
  std::deque<Exchange> records_;
  std::size_t textSize_ = 0;
};

}  // namespace pelvane
