// The object tree common to all object kinds.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

#define PELVANE_TIPSObjectType(M) \
  M(otCategory) M(otInstance) M(otVariable) M(otScript) M(otEvent) M(otMedia) M(otLink)
PELVANE_DECLARE_ENUM(TIPSObjectType, PELVANE_TIPSObjectType)

class TIPSObject;

PELVANE_DECLARE_LIST(TIPSIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSObjects, TIPSObject)

#define PELVANE_TIPSObject(P)      \
  P(uint16_t, ParentID)            \
  P(uint16_t, ObjectID)            \
  P(TIPSObjectType, ObjectType)    \
  P(std::u16string, ObjectName)    \
  P(std::u16string, ObjectInfo)    \
  P(std::u16string, ObjectIcon)    \
  P(std::u16string, ObjectSummary) \
  P(int32_t, ObjectPosition)       \
  P(bool, ObjectIsReadOnly)        \
  P(bool, ObjectIsHidden)          \
  P(bool, IsPersistent)            \
  P(bool, HasChildren)             \
  P(TIPSIDs, ChildrenIDs)

PELVANE_DECLARE_RECORD(TIPSObject, PELVANE_TIPSObject, ())

#define PELVANE_IIPSObjectManager(X)                                                      \
  X(uint16_t, RegisterNewObject, (TIPSObjectType, ObjectType), (bool, Persistent))        \
  X(void, RegisterObject, (TIPSObjectType, ObjectType))                                   \
  X(void, RegisterObjectEx, (TIPSObjectType, ObjectType), (uint16_t, ID))                 \
  X(void, UnregisterObject, (uint16_t, ID))                                               \
  X(void, SetParent, (uint16_t, ID), (uint16_t, ParentID))                                \
  X(void, SetName, (uint16_t, ID), (std::u16string, Name_, "Name"))                       \
  X(void, SetInfo, (uint16_t, ID), (std::u16string, Info))                                \
  X(void, SetIcon, (uint16_t, ID), (std::u16string, Icon))                                \
  X(void, SetSummary, (uint16_t, ID), (std::u16string, Summary))                          \
  X(void, SetPosition, (uint16_t, ID), (int32_t, Position))                               \
  X(void, SetReadOnly, (uint16_t, ID), (bool, ReadOnly_, "ReadOnly"))                     \
  X(void, SetHidden, (uint16_t, ID), (bool, Hidden))                                      \
  X(bool, ObjectExists, (uint16_t, ID))                                                   \
  X(void, CheckObject, (uint16_t, ID))                                                    \
  X(TIPSObject, GetObject, (uint16_t, ID))                                                \
  X(TIPSObjects, GetObjects, (TIPSIDs, IDs))                                              \
  X(TIPSIDs, GetObjectList)                                                               \
  X(uint16_t, GetObjectIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID))   \
  X(uint16_t, GetObjectIDByNameEx, (std::u16string, Name_, "Name"), (uint16_t, ParentID), \
    (TIPSObjectType, ObjectType))                                                         \
  X(bool, HasChildren, (uint16_t, ID))                                                    \
  X(bool, IsChild, (uint16_t, ID), (uint16_t, Parent), (bool, Recursive))                 \
  X(TIPSIDs, GetChildrenIDs, (uint16_t, ID))                                              \
  X(bool, IsPersistent, (uint16_t, ID))                                                   \
  X(std::u16string, GetName, (uint16_t, ID))                                              \
  X(std::u16string, GetLocation, (uint16_t, ID))                                          \
  X(TStringArray, GetLocations, (TIPSIDs, IDs))

PELVANE_DECLARE_SERVICE(IIPSObjectManager, "{02489254-41AC-CBC0-4680-BE46244F0205}",
                        PELVANE_IIPSObjectManager)

}  // namespace pelvane
