// Parent and child connections between instances.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// Each X entry gives a return type, a method name, then one (type, name) pair per parameter. The
// same list goes to PELVANE_DECLARE_SERVICE here and to PELVANE_DEFINE_SERVICE in the source file,
// so the declaration and the definition stay in step.
#define PELVANE_IIPSDataHandler(X)                                       \
  X(void, ConnectInstance, (uint16_t, InstanceID), (uint16_t, ParentID)) \
  X(void, DisconnectInstance, (uint16_t, InstanceID))                    \
  X(bool, HasInstanceParent, (uint16_t, InstanceID))                     \
  X(uint16_t, GetInstanceParentID, (uint16_t, InstanceID))               \
  X(TInstanceIDs, GetInstanceParentIDs, (uint16_t, InstanceID))          \
  X(bool, HasInstanceChildren, (uint16_t, InstanceID))                   \
  X(TInstanceIDs, GetInstanceChildrenIDs, (uint16_t, InstanceID))

PELVANE_DECLARE_SERVICE(IIPSDataHandler, "{F0EB2411-10CC-79BD-58DE-5956BBA780D1}",
                        PELVANE_IIPSDataHandler)

}  // namespace pelvane
