// The console window: the module's settings on "Mail Setup" and
// "Powersaving", its online clients on "Networking".
#pragma once

#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "console/CallRunner.h"
#include "console/FocusOrder.h"
#include "console/InputLock.h"

class QAction;
class QLineEdit;
class QTimer;

namespace Ui {
class TfrmMain;
}

namespace pelvane {

class TConnectionLine;

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Opens the kernel connection on the current target; contacts no server.
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

 signals:
  // An opening sequence has ended, whether it completed or not: the first,
  // a reload or a retry.
  void OpeningEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private slots:
  void ClientlistUpdateTimer();

 private:
  // Who started an opening: the user (when the window is shown, or with
  // "Reload") waits for it and is told when it fails; a retry is quiet.
  enum class TOpening { User, Retry };
  class TUserWait;

  void RunOpening(TOpening who);
  void OpeningFailed(TOpening who, std::exception_ptr failure);
  void FormShow();
  void ApplyClick();
  void BitBtn1Click();
  void ShowField(QLineEdit& field);
  // Ends a call that the user did not ask for, so that the user's own goes
  // out now; the refresh or retry comes again on its timer.
  void EndBackgroundCall();
  void SetPagesLocked(bool locked);
  void UpdateInputs();

  std::unique_ptr<Ui::TfrmMain> ui_;
  QTimer* ClientlistUpdate;
  QTimer* retry_;
  QAction* reload_;
  TConnectionLine* connection_;
  std::optional<TInputLock> pages_;
  std::optional<TInputLock> apply_;
  bool pagesLocked_ = false;  // an opening is reading the settings
  bool userWaits_ = false;    // for an opening or "Apply" that the user started
  int openings_ = 0;          // counts openings; a newer one takes over
  std::shared_ptr<IIPSKernel> FKernel;
  std::unique_ptr<TQuillfernSettings> FSettings;
  std::unique_ptr<TQuillfernClients> FClientList;
  uint16_t FModuleID = 0;
  std::shared_ptr<IIPSQuillfern> FModule;
  TFocusOrder focusOrder_;
  bool fitted_ = false;
  bool opened_ = false;
  // Declared last, so destroyed first: it ends the call in flight before
  // anything that call uses goes away.
  // The wait cursor is the window's: it shows for the user's own calls only.
  TCallRunner calls_{this, /*waitCursor=*/false};
};

}  // namespace pelvane
