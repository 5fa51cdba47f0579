#include "api/UIPSObjectManager.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_ENUM(TIPSObjectType, PELVANE_TIPSObjectType)
PELVANE_DEFINE_LIST(TIPSIDs)
PELVANE_DEFINE_LIST(TIPSObjects)
PELVANE_DEFINE_RECORD(TIPSObject, PELVANE_TIPSObject)
PELVANE_DEFINE_SERVICE(IIPSObjectManager, PELVANE_IIPSObjectManager)

}  // namespace pelvane
