// Module instances.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

class TIPSBasicModuleInformation;
class TIPSInstance;

PELVANE_DECLARE_OBJECT_LIST(TIPSInstances, TIPSInstance)

#define PELVANE_TIPSBasicModuleInformation(P) \
  P(std::u16string, ModuleID)                 \
  P(std::u16string, ModuleName)               \
  P(TIPSModuleType, ModuleType)

PELVANE_DECLARE_RECORD(TIPSBasicModuleInformation, PELVANE_TIPSBasicModuleInformation, ())

#define PELVANE_TIPSInstance(P) \
  P(uint16_t, InstanceID)       \
  P(uint16_t, ParentID)         \
  P(bool, NeedParent)           \
  P(TInstanceIDs, ChildrenIDs)  \
  P(int32_t, InstanceStatus)    \
  P(TXSDateTime, LastChange)    \
  P(TIPSBasicModuleInformation, ModuleInfo)

PELVANE_DECLARE_RECORD(TIPSInstance, PELVANE_TIPSInstance, (LastChange, ModuleInfo))

#define PELVANE_IIPSInstanceManager(X)                                                    \
  X(uint16_t, CreateInstance, (std::u16string, ModuleID))                                 \
  X(uint16_t, CreateInstanceEx, (std::u16string, ModuleID), (uint16_t, InstanceID))       \
  X(void, DeleteInstance, (uint16_t, InstanceID))                                         \
  X(void, ConnectModuleInstances, (std::u16string, ModuleID))                             \
  X(void, DisconnectModuleInstances, (std::u16string, ModuleID))                          \
  X(bool, InstanceExists, (uint16_t, InstanceID))                                         \
  X(void, CheckInstance, (uint16_t, InstanceID))                                          \
  X(TIPSInstance, GetInstance, (uint16_t, InstanceID))                                    \
  X(TIPSInstances, GetInstances, (TInstanceIDs, InstanceIDs))                             \
  X(TInstanceIDs, GetInstanceList)                                                        \
  X(TInstanceIDs, GetInstanceListByModuleType, (TIPSModuleType, ModuleType))              \
  X(TInstanceIDs, GetInstanceListByModuleID, (std::u16string, ModuleID))                  \
  X(uint16_t, GetInstanceIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID)) \
  X(bool, IsInstanceCompatible, (uint16_t, InstanceID), (uint16_t, ParentInstanceID))     \
  X(TInstanceIDs, GetCompatibleInstances, (uint16_t, InstanceID))

PELVANE_DECLARE_SERVICE(IIPSInstanceManager, "{018DB430-E964-7B7B-7111-E3420C5C3DC8}",
                        PELVANE_IIPSInstanceManager)

}  // namespace pelvane
