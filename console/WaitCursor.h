// The wait cursor while a remote call blocks the window.
#pragma once

#include <QApplication>

#include <utility>

namespace pelvane {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Makes one remote call under the wait cursor and gives its result.
template <class Call>
decltype(auto) RemoteCall(Call&& call) {
  TWaitCursor busy;
  return std::forward<Call>(call)();
}

}  // namespace pelvane
