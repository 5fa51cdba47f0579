/*
 * Defines the simple-kernel service declared in its header.
 */
#include "api/UIPSSimpleKernel.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_SERVICE(IIPSSimpleKernel, PELVANE_IIPSSimpleKernel)

}  // namespace pelvane
