#include "console/ProgramIcon.h"

// The pictures are linked into a static library, which has to register them
// itself; this cannot stand inside a namespace.
static void InitIconResources() {
  Q_INIT_RESOURCE(console);
}

namespace pelvane {

QIcon ProgramIcon() {
  InitIconResources();
  return QIcon(QStringLiteral(":/console/images/pelvane.png"));
}

}  // namespace pelvane
