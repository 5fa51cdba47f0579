// The generic module service, addressed per instance by a TIDHeader.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

class TIPSStatusVariable;

PELVANE_DECLARE_OBJECT_LIST(TIPSStatusVariables, TIPSStatusVariable)

#define PELVANE_TIPSStatusVariable(P) \
  P(std::u16string, VariableIdent)    \
  P(std::u16string, VariableName)     \
  P(TIPSVarType, VariableType)        \
  P(std::u16string, VariableProfile)  \
  P(int32_t, VariablePosition)        \
  P(uint16_t, VariableID)             \
  P(bool, VariableHasAction)          \
  P(bool, VariableUseAction)

PELVANE_DECLARE_RECORD(TIPSStatusVariable, PELVANE_TIPSStatusVariable, ())

#define PELVANE_IIPSModule(X)                                                             \
  X(bool, StatusVariableExists, (std::u16string, VariableIdent))                          \
  X(TIPSStatusVariable, GetStatusVariable, (std::u16string, VariableIdent))               \
  X(TIPSStatusVariables, GetStatusVariables)                                              \
  X(TStringArray, GetStatusVariableIdents)                                                \
  X(void, SetStatusVariableUseAction, (std::u16string, VariableIdent), (bool, UseAction)) \
  X(uint16_t, GetStatusVariableID, (std::u16string, VariableIdent))                       \
  X(void, SetStatusVariableID, (std::u16string, VariableIdent), (uint16_t, VariableID))   \
  X(void, RequestAction, (std::u16string, VariableIdent), (Variant, Value))               \
  X(bool, SupportsSearching)                                                              \
  X(void, DoSearching, (bool, Enable))                                                    \
  X(void, SelectDevice, (int32_t, SearchID))                                              \
  X(bool, IsSearching)                                                                    \
  X(void, LoadSettings)                                                                   \
  X(void, SaveSettings)                                                                   \
  X(bool, HasChanges)                                                                     \
  X(void, ResetChanges)                                                                   \
  X(void, ApplyChanges)

PELVANE_DECLARE_SERVICE(IIPSModule, "{9D5FF9E2-A1F0-CF3D-0B42-D16ACADFE65D}", PELVANE_IIPSModule)

}  // namespace pelvane
