// The wait cursor over the whole application while an object lives.
#pragma once

#include <QApplication>

namespace pelvane {

class TWaitCursor {
 public:
  explicit TWaitCursor(bool show = true) : shown_(show) {
    if (shown_) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~TWaitCursor() {
    if (shown_) QApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  bool shown_;
};

}  // namespace pelvane
