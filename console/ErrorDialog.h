// The standard error box: caption, error icon, the message, OK. Unlike the
// toolkit's message box it never grows past the screen: a message taller than
// the room there scrolls.
#pragma once

#include <QDialog>

class QLabel;

namespace pelvane {

class TErrorDialog : public QDialog {
  Q_OBJECT

 public:
  TErrorDialog(QWidget* parent, const QString& caption, const QString& message);

  QString Message() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FitTheScreen(QWidget& text, QWidget& scroller, QWidget& buttons);

  QLabel* message_;
};

}  // namespace pelvane
