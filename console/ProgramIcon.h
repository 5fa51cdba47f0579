// The program icon (crossed hammer and wrench), for every window the
// console opens.
#pragma once

#include <QIcon>

namespace pelvane {

QIcon ProgramIcon();

}  // namespace pelvane
