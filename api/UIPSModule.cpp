#include "api/UIPSModule.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_LIST(TIPSStatusVariables)
PELVANE_DEFINE_RECORD(TIPSStatusVariable, PELVANE_TIPSStatusVariable)
PELVANE_DEFINE_SERVICE(IIPSModule, PELVANE_IIPSModule)

}  // namespace pelvane
