#include "api/UIPSModuleLoader.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_LIST(TIPSLibraryInformations)
PELVANE_DEFINE_LIST(TIPSModuleInformations)
PELVANE_DEFINE_RECORD(TIPSLibraryInformation, PELVANE_TIPSLibraryInformation)
PELVANE_DEFINE_RECORD(TIPSModuleInformation, PELVANE_TIPSModuleInformation)
PELVANE_DEFINE_SERVICE(IIPSModuleLoader, PELVANE_IIPSModuleLoader)

}  // namespace pelvane
