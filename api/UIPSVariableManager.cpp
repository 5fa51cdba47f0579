/*
 * Defines the four lists, three records and the variable-manager service declared in its header;
 * each definition matches one declaration there.
 */
#include "api/UIPSVariableManager.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_LIST(TVariableIDs)
PELVANE_DEFINE_LIST(TIPSVariables)
PELVANE_DEFINE_LIST(TIPSValueAssociations)
PELVANE_DEFINE_LIST(TIPSVarProfiles)
PELVANE_DEFINE_RECORD(TIPSVariable, PELVANE_TIPSVariable)
PELVANE_DEFINE_RECORD(TIPSValueAssociation, PELVANE_TIPSValueAssociation)
PELVANE_DEFINE_RECORD(TIPSVarProfile, PELVANE_TIPSVarProfile)
PELVANE_DEFINE_SERVICE(IIPSVariableManager, PELVANE_IIPSVariableManager)

}  // namespace pelvane
