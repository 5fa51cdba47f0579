/*
 * Clears the process's dumpable flag through prctl and turns a failure into an exception carrying
 * errno's text.
 */
#include "api/CoreDumps.h"

#include <sys/prctl.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pelvane {

void KeepOutOfCoreDumps() {
  if (::prctl(PR_SET_DUMPABLE, 0) != 0)
    throw std::runtime_error(std::string("Cannot turn core dumps off: ") + std::strerror(errno));
}

}  // namespace pelvane
