// The exchanges a trace window lists, newest last; the oldest go once the
// list is full.
#pragma once

#include <QAbstractTableModel>

#include <deque>

#include "soap/Trace.h"

namespace pelvane {

class TTraceModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kDefaultCapacity = 1000;
  enum Column { colTime, colOperation, colDuration, colStatus, colSent, colReceived, colOutcome };

  explicit TTraceModel(QObject* parent = nullptr, int capacity = kDefaultCapacity);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  void Append(TTraceRecord record);
  void Clear();
  const TTraceRecord& Record(int row) const { return records_[row]; }

 private:
  int capacity_;
  std::deque<TTraceRecord> records_;
};

// "Result", "SOAP fault: ...", "Transport error: ...", "Unreadable answer: ...".
QString OutcomeText(const TTraceRecord& record);

}  // namespace pelvane
