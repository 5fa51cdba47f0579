// The key filter of the number edits: only digits and backspace are typed.
#pragma once

#include <QObject>

namespace pelvane {

// Install on an edit with installEventFilter. Keys that type any other
// character, and the clipboard and undo key combinations, are dropped before
// the edit sees them; moving the cursor, selecting (Shift, Ctrl+A, the
// mouse), Delete and leaving the edit with Tab still work, and so does
// pasting from the edit's context menu.
class TNumericKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace pelvane
