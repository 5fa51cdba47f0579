/*
 * Defines the timer-pool lists, the timer record and the service declared in its header.
 */
#include "api/UIPSTimerPool.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_LIST(TTimerIDs)
PELVANE_DEFINE_LIST(TIPSTimers)
PELVANE_DEFINE_RECORD(TIPSTimer, PELVANE_TIPSTimer)
PELVANE_DEFINE_SERVICE(IIPSTimerPool, PELVANE_IIPSTimerPool)

}  // namespace pelvane
