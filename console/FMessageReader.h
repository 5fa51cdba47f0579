// The message reader: what the server reports right now, read from a
// message session of its own, polled about once a second.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "api/MessageSessionClient.h"
#include "api/UIPSKernel.h"
#include "console/CallRunner.h"
#include "console/FocusOrder.h"
#include "console/MessageModel.h"

class QLabel;
class QTimer;

namespace Ui {
class TfrmMessageReader;
}

namespace pelvane {

inline constexpr char kWaitingText[] = "Waiting for MessageReader...";
inline constexpr char kSessionRestarted[] = "session restarted";
inline constexpr char kFilterChanged[] = "filter changed";

class TfrmMessageReader : public QWidget {
  Q_OBJECT

 public:
  // Makes proxies of its own on the current target; contacts no server
  // until it is shown.
  explicit TfrmMessageReader(QWidget* parent = nullptr,
                             int capacity = TMessageModel::kDefaultCapacity);
  ~TfrmMessageReader() override;

  // Asks the server now rather than at the next tick.
  void PollNow();

 signals:
  // A tick has ended, whatever its outcome.
  void Polled();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private slots:
  void PollTimer();

 private:
  void Poll();
  void StartSession();
  void NameSenders(const TIPSMessages& messages);
  void AddRows(std::vector<TMessageRow> rows);
  void AddFilter();
  void RemoveFilter();
  void FilterTypeChanged();
  void PauseToggled(bool paused);
  void SaveClick();
  void SetStatus(const QString& text);
  void PlaceWaitBox();

  std::unique_ptr<Ui::TfrmMessageReader> ui_;
  QLabel* waitBox_;
  QTimer* pollTimer_;
  TMessageModel* model_;
  std::shared_ptr<TMessageSessionClient> session_;
  std::shared_ptr<IIPSObjectManager> objects_;
  TSessionSetup setup_;
  // Counts the filter changes: those up to filtersApplied_ are in force.
  int filtersChanged_ = 0;
  int filtersApplied_ = 0;
  bool newSession_ = false;  // the filter type changed
  // A session ended that the user did not end: the next rows follow a gap.
  bool restarting_ = false;
  // Rows that came while paused, shown on resuming; held as the list holds
  // its rows. Not a child, so that the list is the window's only model.
  std::unique_ptr<TMessageModel> held_;
  // Object names by ID; an empty name for IDs the server does not know.
  std::unordered_map<uint16_t, QString> names_;
  TFocusOrder focusOrder_;
  // Declared last, so destroyed first: it ends the call in flight before
  // anything that call uses goes away.
  TCallRunner calls_{this, /*waitCursor=*/false};
};

}  // namespace pelvane
