// Script functions, script threads and script execution.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// The request method reported in TIPSExecuteInfo; RequestMethod is the only field in this file
// that uses this enum.
#define PELVANE_TReqMethod(M) M(rmGET) M(rmPOST)
// When read from JSON, a value may be given as a member name or as an ordinal below the member
// count.
PELVANE_DECLARE_ENUM(TReqMethod, PELVANE_TReqMethod)

class TIPSPHPFunction;
// TIPSPHPParameterInfo appears twice: as the element of TIPSPHPParameterInfos and as the single
// Result field of TIPSPHPFunction.
class TIPSPHPParameterInfo;
// Each function lists its TIPSPHPInstances, each with an instance ID and a Singleton flag.
class TIPSPHPInstance;
class TIPSScriptThreadInfo;
// The Ex operations pass this record as InOut, so it is sent with the request and read back from
// the answer. One record therefore carries both the request fields (method, query, server
// variables, cookies) and the script's result and headers.
class TIPSExecuteInfo;
// Holds a name and a TIPSVarValue from the shared types, so a variable's value can be an array of
// nested values.
class TIPSPHPVariable;

// TThreadIDs is a plain list of int32_t. GetScriptThreadList returns one, and GetScriptThreads
// takes one to fetch TIPSScriptThreadInfos; the other lists here hold records.
PELVANE_DECLARE_OBJECT_LIST(TIPSPHPFunctions, TIPSPHPFunction)
PELVANE_DECLARE_OBJECT_LIST(TIPSPHPParameterInfos, TIPSPHPParameterInfo)
PELVANE_DECLARE_OBJECT_LIST(TIPSPHPInstances, TIPSPHPInstance)
PELVANE_DECLARE_LIST(TThreadIDs, int32_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSScriptThreadInfos, TIPSScriptThreadInfo)
PELVANE_DECLARE_OBJECT_LIST(TIPSPHPVariables, TIPSPHPVariable)

#define PELVANE_TIPSPHPParameterInfo(P) \
  P(std::u16string, Description)        \
  P(TIPSVarType, Type_)

PELVANE_DECLARE_RECORD(TIPSPHPParameterInfo, PELVANE_TIPSPHPParameterInfo, ())

#define PELVANE_TIPSPHPFunction(P)     \
  P(std::u16string, FunctionName)      \
  P(TIPSPHPParameterInfos, Parameters) \
  P(TIPSPHPParameterInfo, Result)      \
  P(TIPSPHPInstances, Instances)

PELVANE_DECLARE_RECORD(TIPSPHPFunction, PELVANE_TIPSPHPFunction, (Parameters, Instances, Result))

#define PELVANE_TIPSPHPInstance(P) \
  P(uint16_t, InstanceID)          \
  P(bool, Singleton)

PELVANE_DECLARE_RECORD(TIPSPHPInstance, PELVANE_TIPSPHPInstance, ())

#define PELVANE_TIPSScriptThreadInfo(P) \
  P(uint32_t, ThreadID)                 \
  P(uint32_t, ExecuteCount)             \
  P(TXSDateTime, StartTime)             \
  P(std::u16string, Sender)             \
  P(std::u16string, FilePath)           \
  P(uint16_t, ScriptID)

PELVANE_DECLARE_RECORD(TIPSScriptThreadInfo, PELVANE_TIPSScriptThreadInfo, (StartTime))

#define PELVANE_TIPSExecuteInfo(P)     \
  P(TReqMethod, RequestMethod)         \
  P(std::u16string, QueryString)       \
  P(TIPSPHPVariables, ServerVariables) \
  P(std::u16string, Cookies)           \
  P(std::u16string, ScriptResult)      \
  P(TStringArray, ScriptHeaders)

PELVANE_DECLARE_RECORD(TIPSExecuteInfo, PELVANE_TIPSExecuteInfo, (ServerVariables))

#define PELVANE_TIPSPHPVariable(P) \
  P(std::u16string, VariableName)  \
  P(TIPSVarValue, VariableValue)

PELVANE_DECLARE_RECORD(TIPSPHPVariable, PELVANE_TIPSPHPVariable, (VariableValue))

#define PELVANE_IIPSScriptEngine(X)                                                              \
  X(TIPSPHPFunctions, GetFunctionList, (uint16_t, Filter))                                       \
  X(bool, ScriptThreadExists, (int32_t, ThreadID))                                               \
  X(void, CheckScriptThread, (int32_t, ThreadID))                                                \
  X(TIPSScriptThreadInfo, GetScriptThread, (int32_t, ThreadID))                                  \
  X(TIPSScriptThreadInfos, GetScriptThreads, (TThreadIDs, ThreadIDs))                            \
  X(TThreadIDs, GetScriptThreadList)                                                             \
  X(std::u16string, ExecuteScript, (uint16_t, ScriptID), (bool, DoWait))                         \
  X(std::u16string, ExecuteFile, (std::u16string, ScriptFile), (bool, DoWait))                   \
  X(std::u16string, ExecuteText, (std::u16string, ScriptText), (bool, DoWait))                   \
  X(void, ExecuteScriptEx, (uint16_t, ScriptID), (std::u16string, Sender), (bool, DoWait),       \
    (InOut<TIPSExecuteInfo>, ExecuteInfo))                                                       \
  X(void, ExecuteFileEx, (std::u16string, ScriptFile), (std::u16string, Sender), (bool, DoWait), \
    (InOut<TIPSExecuteInfo>, ExecuteInfo))                                                       \
  X(void, ExecuteTextEx, (std::u16string, ScriptText), (std::u16string, Sender), (bool, DoWait), \
    (InOut<TIPSExecuteInfo>, ExecuteInfo))

PELVANE_DECLARE_SERVICE(IIPSScriptEngine, "{5CE9FF1E-9B59-7F2A-A3B2-4D9D3EC2E486}",
                        PELVANE_IIPSScriptEngine)

}  // namespace pelvane
