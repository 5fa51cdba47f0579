// Variables and variable profiles.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// A variable's value is a TIPSVarValue from the shared types, which can nest arrays, stamped with
// update and change times. VariableCustomProfile names a profile, set through
// SetVariableCustomProfile, and VariableCustomAction holds a script ID, set through
// SetVariableCustomAction.
class TIPSVariable;
// One entry of a profile: a numeric Value with the Name and Icon shown for it.
// SetVariableProfileAssociation sets one entry at a time, and SetVariableProfileAssociations
// passes a whole list at once.
class TIPSValueAssociation;
// Profiles are addressed by name, not by ID. Each Set operation covers part of the record:
// SetVariableProfileText covers Prefix and Suffix, SetVariableProfileValues covers MinValue,
// MaxValue and StepSize, and SetVariableProfileDigits and SetVariableProfileIcon cover one field
// each. The lists in the service are TStringArray of profile names: GetVariableProfileList returns
// all of them, and GetVariableProfileListByType filters them by TIPSVarType.
class TIPSVarProfile;

// Variable IDs are 16-bit throughout. Reads and writes come in one pair per value kind (boolean,
// integer, float, string), each addressed by VariableID. In ReadVariableStringEx, Base64Encoded is
// InOut, so the flag is sent and then read back with the answer. WriteVariableStringEx passes it
// only one way, alongside the text.
PELVANE_DECLARE_LIST(TVariableIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSVariables, TIPSVariable)
PELVANE_DECLARE_OBJECT_LIST(TIPSValueAssociations, TIPSValueAssociation)
PELVANE_DECLARE_OBJECT_LIST(TIPSVarProfiles, TIPSVarProfile)

#define PELVANE_TIPSVariable(P)            \
  P(uint16_t, VariableID)                  \
  P(std::u16string, VariableProfile)       \
  P(std::u16string, VariableCustomProfile) \
  P(uint16_t, VariableCustomAction)        \
  P(TXSDateTime, VariableUpdated)          \
  P(TXSDateTime, VariableChanged)          \
  P(TIPSVarValue, VariableValue)           \
  P(bool, VariableIsBinary)

PELVANE_DECLARE_RECORD(TIPSVariable, PELVANE_TIPSVariable,
                       (VariableUpdated, VariableChanged, VariableValue))

#define PELVANE_TIPSValueAssociation(P) \
  P(double, Value)                      \
  P(std::u16string, Name_, "Name")      \
  P(std::u16string, Icon)

PELVANE_DECLARE_RECORD(TIPSValueAssociation, PELVANE_TIPSValueAssociation, ())

#define PELVANE_TIPSVarProfile(P)        \
  P(std::u16string, ProfileName)         \
  P(TIPSVarType, ProfileType)            \
  P(std::u16string, Icon)                \
  P(std::u16string, Prefix)              \
  P(std::u16string, Suffix)              \
  P(double, MinValue)                    \
  P(double, MaxValue)                    \
  P(double, StepSize)                    \
  P(int32_t, Digits)                     \
  P(TIPSValueAssociations, Associations) \
  P(bool, IsReadOnly)

PELVANE_DECLARE_RECORD(TIPSVarProfile, PELVANE_TIPSVarProfile, (Associations))

#define PELVANE_IIPSVariableManager(X)                                                            \
  X(uint16_t, CreateVariable, (TIPSVarType, VarType))                                             \
  X(uint16_t, CreateVariableEx, (TIPSVarType, VarType), (uint16_t, VariableID))                   \
  X(void, DeleteVariable, (uint16_t, VariableID))                                                 \
  X(bool, ReadVariableBoolean, (uint16_t, VariableID))                                            \
  X(void, WriteVariableBoolean, (uint16_t, VariableID), (bool, VarValue))                         \
  X(int32_t, ReadVariableInteger, (uint16_t, VariableID))                                         \
  X(void, WriteVariableInteger, (uint16_t, VariableID), (int32_t, VarValue))                      \
  X(double, ReadVariableFloat, (uint16_t, VariableID))                                            \
  X(void, WriteVariableFloat, (uint16_t, VariableID), (double, VarValue))                         \
  X(std::u16string, ReadVariableString, (uint16_t, VariableID))                                   \
  X(void, WriteVariableString, (uint16_t, VariableID), (std::u16string, VarValue))                \
  X(std::u16string, ReadVariableStringEx, (uint16_t, VariableID), (InOut<bool>, Base64Encoded))   \
  X(void, WriteVariableStringEx, (uint16_t, VariableID), (std::u16string, VarValue),              \
    (bool, Base64Encoded))                                                                        \
  X(uint16_t, GetVariableID, (std::u16string, VarName))                                           \
  X(bool, VariableExists, (uint16_t, VariableID))                                                 \
  X(void, CheckVariable, (uint16_t, VariableID))                                                  \
  X(TIPSVariable, GetVariable, (uint16_t, VariableID))                                            \
  X(TIPSVariables, GetVariables, (TVariableIDs, VariableIDs))                                     \
  X(TVariableIDs, GetVariableList)                                                                \
  X(uint16_t, GetVariableIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID))         \
  X(void, SetVariableCustomProfile, (uint16_t, VariableID), (std::u16string, VarProfileName))     \
  X(void, SetVariableCustomAction, (uint16_t, VariableID), (uint16_t, ScriptID))                  \
  X(void, CreateVariableProfile, (std::u16string, VarProfileName), (TIPSVarType, VarProfileType)) \
  X(void, DeleteVariableProfile, (std::u16string, VarProfileName))                                \
  X(void, SetVariableProfileText, (std::u16string, VarProfileName), (std::u16string, Prefix),     \
    (std::u16string, Suffix))                                                                     \
  X(void, SetVariableProfileValues, (std::u16string, VarProfileName), (double, MinValue),         \
    (double, MaxValue), (double, StepSize))                                                       \
  X(void, SetVariableProfileDigits, (std::u16string, VarProfileName), (int32_t, Digits))          \
  X(void, SetVariableProfileAssociation, (std::u16string, VarProfileName),                        \
    (int32_t, AssociationValue), (std::u16string, AssociationName),                               \
    (std::u16string, AssociationIcon))                                                            \
  X(void, SetVariableProfileAssociations, (std::u16string, VarProfileName),                       \
    (TIPSValueAssociations, Associations))                                                        \
  X(void, SetVariableProfileIcon, (std::u16string, VarProfileName), (std::u16string, Icon))       \
  X(bool, VariableProfileExists, (std::u16string, VarProfileName))                                \
  X(void, CheckVariableProfile, (std::u16string, VarProfileName))                                 \
  X(TIPSVarProfile, GetVariableProfile, (std::u16string, VarProfileName))                         \
  X(TIPSVarProfiles, GetVariableProfiles, (TStringArray, VarProfileNames))                        \
  X(TStringArray, GetVariableProfileList)                                                         \
  X(TStringArray, GetVariableProfileListByType, (TIPSVarType, VarProfileType))

PELVANE_DECLARE_SERVICE(IIPSVariableManager, "{8764293C-DB21-F20F-5C9B-913C49F3EEAC}",
                        PELVANE_IIPSVariableManager)

}  // namespace pelvane
