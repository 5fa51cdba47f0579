// Script objects.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// The script kinds. CreateScript and CreateScriptEx take one, and TIPSScript reports it as
// ScriptType.
#define PELVANE_TIPSScriptType(M) M(stPHPScript) M(stMacroScript) M(stBrickScript)
// When read from JSON, a value may be given as a member name or as an ordinal from 0 to 2.
PELVANE_DECLARE_ENUM(TIPSScriptType, PELVANE_TIPSScriptType)

class TIPSScript;

// TScriptIDs holds plain 16-bit IDs. GetScriptList returns one, and GetScripts takes one and
// answers with TIPSScripts records.
PELVANE_DECLARE_LIST(TScriptIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSScripts, TIPSScript)

#define PELVANE_TIPSScript(P)   \
  P(uint16_t, ScriptID)         \
  P(TIPSScriptType, ScriptType) \
  P(std::u16string, ScriptFile) \
  P(bool, IsBroken)             \
  P(TXSDateTime, LastExecute)

PELVANE_DECLARE_RECORD(TIPSScript, PELVANE_TIPSScript, (LastExecute))

#define PELVANE_IIPSScriptManager(X)                                                    \
  X(uint16_t, CreateScript, (TIPSScriptType, ScriptType))                               \
  X(uint16_t, CreateScriptEx, (TIPSScriptType, ScriptType), (uint16_t, ScriptID))       \
  X(void, DeleteScript, (uint16_t, ScriptID), (bool, DeleteFile))                       \
  X(void, SetScriptFile, (uint16_t, ScriptID), (std::u16string, ScriptFile))            \
  X(uint16_t, GetScriptID, (std::u16string, ScriptName))                                \
  X(bool, ScriptExists, (uint16_t, ScriptID))                                           \
  X(void, CheckScript, (uint16_t, ScriptID))                                            \
  X(TIPSScript, GetScript, (uint16_t, ScriptID))                                        \
  X(TIPSScripts, GetScripts, (TScriptIDs, ScriptIDs))                                   \
  X(TScriptIDs, GetScriptList)                                                          \
  X(uint16_t, GetScriptIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID)) \
  X(uint16_t, GetScriptIDByFile, (std::u16string, Filepath))

PELVANE_DECLARE_SERVICE(IIPSScriptManager, "{4B5040E7-8619-0246-2314-C94617BC1F64}",
                        PELVANE_IIPSScriptManager)

}  // namespace pelvane
