// The console window: the module's settings on "Mail Setup" and
// "Powersaving", its online clients on "Networking".
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "CallRunner.h"
#include "FocusOrder.h"
#include "UIPSKernel.h"
#include "UIPSQuillfern.h"

class QLineEdit;
class QTimer;

namespace Ui {
class TfrmMain;
}

namespace pelvane {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  // Opens the kernel connection on the current target; contacts no server.
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

 signals:
  // The opening sequence has ended, whether it completed or not.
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

  std::unique_ptr<Ui::TfrmMain> ui_;
  QTimer* ClientlistUpdate;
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
  TCallRunner calls_;
};

}  // namespace pelvane
