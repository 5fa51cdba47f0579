// The console's tool windows, "Messages" and "SOAP Messages", opened from a
// window's header panel: by its menu (see THeaderMenu) and by shortcuts that
// work in every window of the program.
#pragma once

#include <QObject>

#include <memory>

class QAction;
class QWidget;

namespace pelvane {

class TfrmMessageReader;
class TfrmSoapTrace;

class TToolWindows : public QObject {
  Q_OBJECT

 public:
  // The menu opens on `header`, and from the keyboard in `window`. Closing `window` closes the tool
  // windows too; they first open centred on its screen.
  TToolWindows(QWidget& window, QWidget& header);
  ~TToolWindows() override;

  TfrmMessageReader& OpenMessageReader();
  TfrmSoapTrace& OpenSoapTrace();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddAction(QWidget& header, const QString& text, const QKeySequence& keys);
  template <class Form>
  Form& Raise(std::unique_ptr<Form>& form);

  QWidget& window_;
  // Top-level windows of their own, so that the window's own form code never
  // walks into them.
  std::unique_ptr<TfrmMessageReader> reader_;
  std::unique_ptr<TfrmSoapTrace> trace_;
};

}  // namespace pelvane
