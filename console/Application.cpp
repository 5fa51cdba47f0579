#include "console/Application.h"

#include <QFont>

#include "console/AccessibleInterfaces.h"
#include "console/ErrorBox.h"
#include "console/ProgramIcon.h"

namespace pelvane {

namespace {

// The forms' fonts are not found on every system; these look alike.
void SubstituteFonts() {
  const QStringList lookAlikes = {"Liberation Sans", "Arimo",     "Nimbus Sans",
                                  "Arial",           "Helvetica", "DejaVu Sans"};
  QFont::insertSubstitutions("Tahoma", lookAlikes);
  QFont::insertSubstitutions("MS Sans Serif", lookAlikes);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // The name, not the display name: the toolkit appends a display name to
  // every window caption, and the captions are to stand as the forms give
  // them. The error boxes and the taskbar entry still read the name.
  setApplicationName(QStringLiteral("Quillfern Pelvane"));
  setDesktopFileName(QStringLiteral("pelvane"));
  // Every window, dialog and message box shows it unless it has its own.
  setWindowIcon(ProgramIcon());
  InstallAccessibleInterfaces();
  SubstituteFonts();
}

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
