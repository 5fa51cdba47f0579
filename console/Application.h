// The application object: no error that an event handler lets escape ends
// the program; it is shown in the standard error box and the loop goes on.
#pragma once

#include <QApplication>

namespace pelvane {

class TApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pelvane
