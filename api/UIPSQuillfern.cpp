#include "api/UIPSQuillfern.h"

#include "api/UIPSRio.h"

namespace pelvane {

PELVANE_DEFINE_RECORD(TQuillfernSettings, PELVANE_TQuillfernSettings)
PELVANE_DEFINE_RECORD(TQuillfernClients, PELVANE_TQuillfernClients)
PELVANE_DEFINE_SERVICE(IIPSQuillfern, PELVANE_IIPSQuillfern)

}  // namespace pelvane
