// The console window: the module's settings on "Mail Setup" and
// "Powersaving", its online clients on "Networking".
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "UIPSKernel.h"
#include "UIPSQuillfern.h"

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

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void ClientlistUpdateTimer();

 private:
  void FormShow();
  void ApplyClick();
  void BitBtn1Click();
  void FitLabels();

  std::unique_ptr<Ui::TfrmMain> ui_;
  QTimer* ClientlistUpdate;
  std::shared_ptr<IIPSKernel> FKernel;
  std::unique_ptr<TQuillfernSettings> FSettings;
  std::unique_ptr<TQuillfernClients> FClientList;
  uint16_t FModuleID = 0;
  std::shared_ptr<IIPSQuillfern> FModule;
  bool opened_ = false;
};

}  // namespace pelvane
