/*
 * Wraps the picture named pelvane, read through Picture, as a QIcon.
 */
#include "console/ProgramIcon.h"

#include "console/Pictures.h"

namespace pelvane {

QIcon ProgramIcon() {
  return QIcon(Picture(u"pelvane"));
}

}  // namespace pelvane
