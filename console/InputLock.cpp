/*
 * Switches the controls between taking input and not, noting where disabling moved the focus so
 * that unlocking can move it back.
 */
#include "console/InputLock.h"

#include <QLineEdit>

#include <utility>

namespace pelvane {

TInputLock::TInputLock(QWidget& window, QList<QLineEdit*> edits, QList<QWidget*> controls)
    : window_(&window), edits_(std::move(edits)), controls_(std::move(controls)) {}

void TInputLock::Set(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  // Read before the controls change, because disabling the focused control moves the focus.
  QWidget* const focus = window_->focusWidget();
  for (QLineEdit* edit : edits_) edit->setReadOnly(locked);
  for (QWidget* control : controls_) control->setEnabled(!locked);
  if (locked) {
    focusBefore_ = focus;
    focusMovedTo_ = window_->focusWidget();
    // When the focus stayed put, unlocking has nothing to give back.
    if (focusMovedTo_ == focusBefore_) focusBefore_ = nullptr;
  } else if (focusBefore_ && focus == focusMovedTo_) {
    focusBefore_->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace pelvane
