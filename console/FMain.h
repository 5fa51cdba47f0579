// The console window: the module's settings on "Mail Setup" and
// "Powersaving", its online clients on "Networking". What the window does
// when is the session's (ConsoleSession.h); the window shows it.
#pragma once

#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "console/CallRunner.h"
#include "console/ConsoleSession.h"
#include "console/FocusOrder.h"
#include "console/InputLock.h"
#include "console/WaitCursor.h"

class QAction;
class QLineEdit;
class QTimer;

namespace Ui {
class TfrmMain;
}

namespace pelvane {

class TConnectionLine;

class TfrmMain : public QWidget, private TSessionView {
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
  void FormShow();
  void ApplyClick();
  void BitBtn1Click();
  void ShowField(QLineEdit& field);

  // What the session shows through the window.
  bool Shown() const override;
  QStringList FieldTexts() const override;
  void ShowSettings(const QStringList& scripts, const TQuillfernSettings& settings) override;
  bool ReadSettings(TQuillfernSettings& settings) override;
  void ShowClients(const TQuillfernClients* clients) override;
  void ShowState(const TSessionState& state) override;
  bool AskDiscardChanges() override;
  void ShowError(std::exception_ptr failure) override;
  void CloseErrorBoxes() override;

  std::unique_ptr<Ui::TfrmMain> ui_;
  QTimer* ClientlistUpdate;
  QAction* reload_;
  TConnectionLine* connection_;
  std::optional<TInputLock> pages_;
  std::optional<TInputLock> apply_;
  // The wait cursor is the window's: it shows for the user's own calls only.
  std::optional<TWaitCursor> waitCursor_;
  std::shared_ptr<IIPSKernel> FKernel;
  std::unique_ptr<TQuillfernSettings> FSettings;
  std::unique_ptr<TQuillfernClients> FClientList;
  uint16_t FModuleID = 0;
  std::shared_ptr<IIPSQuillfern> FModule;
  TFocusOrder focusOrder_;
  bool fitted_ = false;
  bool opened_ = false;
  std::unique_ptr<TConsoleSession> session_;
  // Declared last, so destroyed first: it ends the call in flight before
  // anything that call uses goes away.
  TCallRunner calls_{this, /*waitCursor=*/false};
};

}  // namespace pelvane
