/*
 * Instantiates PELVANE_DEFINE_SERVICE for IIPSDataHandler with the same method list the header
 * declares it with.
 */
#include "api/UIPSDataHandler.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_SERVICE(IIPSDataHandler, PELVANE_IIPSDataHandler)

}  // namespace pelvane
