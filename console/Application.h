// The application object: the title, the fonts the forms ask for, and no
// error that an event handler lets escape ends the program: it is shown in
// the standard error box and the loop goes on.
#pragma once

#include <QApplication>

namespace pelvane {

class TApplication : public QApplication {
 public:
  // Sets the title "Quillfern Pelvane", the program icon, what screen readers
  // are told about combo and check boxes, and the font look-alikes, before
  // any window exists, so that every window gets the same.
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pelvane
