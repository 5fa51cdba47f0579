#include "api/UIPSInstanceManager.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_LIST(TIPSInstances)
PELVANE_DEFINE_RECORD(TIPSBasicModuleInformation, PELVANE_TIPSBasicModuleInformation)
PELVANE_DEFINE_RECORD(TIPSInstance, PELVANE_TIPSInstance)
PELVANE_DEFINE_SERVICE(IIPSInstanceManager, PELVANE_IIPSInstanceManager)

}  // namespace pelvane
