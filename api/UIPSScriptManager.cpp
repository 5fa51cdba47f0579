/*
 * Defines the script-manager enum, lists, record and service declared in its header, one
 * definition for each declaration.
 */
#include "api/UIPSScriptManager.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_ENUM(TIPSScriptType, PELVANE_TIPSScriptType)
PELVANE_DEFINE_LIST(TScriptIDs)
PELVANE_DEFINE_LIST(TIPSScripts)
PELVANE_DEFINE_RECORD(TIPSScript, PELVANE_TIPSScript)
PELVANE_DEFINE_SERVICE(IIPSScriptManager, PELVANE_IIPSScriptManager)

}  // namespace pelvane
