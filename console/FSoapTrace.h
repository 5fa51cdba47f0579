// "SOAP Messages": every exchange the console's proxies make while the
// window is shown, and the two documents of the one selected.
#pragma once

#include <QWidget>

#include <memory>

#include "console/FocusOrder.h"

namespace Ui {
class TfrmSoapTrace;
}

namespace pelvane {

class TTraceModel;

class TfrmSoapTrace : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmSoapTrace(QWidget* parent = nullptr);
  ~TfrmSoapTrace() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void StartTracing();
  void StopTracing();
  void ShowExchange();
  // Whether new rows scroll the newest into view.
  bool Following() const;

  std::unique_ptr<Ui::TfrmSoapTrace> ui_;
  TTraceModel* model_;
  // How far the view scrolls back once the rows being dropped are gone.
  int scrollBack_ = 0;
  TFocusOrder focusOrder_;
};

}  // namespace pelvane
