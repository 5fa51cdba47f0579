#include "Application.h"

#include "ErrorBox.h"

namespace pelvane {

bool TApplication::notify(QObject* receiver, QEvent* event) {
  // The console's own handlers catch at their boundary (Guarded), so nothing
  // of theirs unwinds through the toolkit; this is the net for the rest.
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowException(std::current_exception());
    return false;
  }
}

}  // namespace pelvane
