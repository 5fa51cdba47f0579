// The console's tool windows, "Messages" and "SOAP Messages", opened from a
// window's header panel: by its context menu and by shortcuts.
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
  // The shortcuts work while `window` is active; the menu opens on `header`.
  // Closing `window` closes the tool windows too.
  TToolWindows(QWidget& window, QWidget& header);
  ~TToolWindows() override;

  TfrmMessageReader& OpenMessageReader();
  TfrmSoapTrace& OpenSoapTrace();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* AddAction(QWidget& header, const QString& text, const QKeySequence& keys);

  // Top-level windows of their own, so that the window's own form code never
  // walks into them.
  std::unique_ptr<TfrmMessageReader> reader_;
  std::unique_ptr<TfrmSoapTrace> trace_;
};

}  // namespace pelvane
