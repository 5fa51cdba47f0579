#include "api/UIPSMediaManager.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_ENUM(TIPSMediaType, PELVANE_TIPSMediaType)
PELVANE_DEFINE_LIST(TMediaIDs)
PELVANE_DEFINE_LIST(TIPSMedias)
PELVANE_DEFINE_RECORD(TIPSMedia, PELVANE_TIPSMedia)
PELVANE_DEFINE_SERVICE(IIPSMediaManager, PELVANE_IIPSMediaManager)

}  // namespace pelvane
