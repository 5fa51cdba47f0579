// Controls that take no input while the window waits for the server: edits
// turn read-only, the rest is disabled. Disabling the control that has the
// focus moves the focus on, perhaps onto "Cancel"; unlocking gives it back,
// unless the user has put it elsewhere meanwhile.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace pelvane {

class TInputLock {
 public:
  // `window` holds the controls and keeps the focus.
  TInputLock(QWidget& window, QList<QLineEdit*> edits, QList<QWidget*> controls);

  void Set(bool locked);
  bool Locked() const { return locked_; }

 private:
  QWidget* window_;
  QList<QLineEdit*> edits_;
  QList<QWidget*> controls_;
  bool locked_ = false;
  // Where the focus was before locking, and where locking moved it.
  QPointer<QWidget> focusBefore_;
  QPointer<QWidget> focusMovedTo_;
};

}  // namespace pelvane
