// The XML vocabulary of the server API, registered group by group in the order
// the server's own type library uses. Shared types appear in several groups;
// the first registration is the one that counts. What a type or a service is
// called on the wire (namespaces, renamed properties and parameters) is
// written with its declaration; a group here only lists what it registers.
#include "api/UIPSDataHandler.h"
#include "api/UIPSEventManager.h"
#include "api/UIPSInstanceManager.h"
#include "api/UIPSMediaManager.h"
#include "api/UIPSModule.h"
#include "api/UIPSModuleLoader.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"
#include "api/UIPSSOAPServer.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSScriptManager.h"
#include "api/UIPSSimpleKernel.h"
#include "api/UIPSTimerPool.h"
#include "api/UIPSVariableManager.h"
#include "api/soap/Registry.h"

namespace pelvane {

namespace {

struct TypeEntry {
  const TypeInfo* type;
  const char* ns;
};

struct Group {
  const ServiceInfo& service;
  const char* ns;
  std::optional<std::string> returnNames;
  bool idHeader;
  std::vector<TypeEntry> types;
};

template <class... T>
std::vector<TypeEntry> types() {
  return {TypeEntry{&typeOf<T>(), xmlNamespaceOf<T>()}...};
}

template <class I, class... T>
Group group(bool idHeader = false, std::optional<std::string> returnNames = {}) {
  return Group{I::Service(), I::Namespace, std::move(returnNames), idHeader, types<T...>()};
}

std::vector<Group> groups() {
  return {
      group<IIPSModule, TIPSVarType, TIPSStatusVariable, TIPSStatusVariables, TStringArray,
            TIDHeader>(true),
      group<IIPSInstanceManager, TIPSModuleType, TInstanceIDs, TIPSBasicModuleInformation,
            TIPSInstance, TIPSInstances>(),
      group<IIPSSimpleKernel>(),
      group<IIPSDataHandler, TInstanceIDs>(),
      group<IIPSScriptManager, TIPSScriptType, TIPSScript, TScriptIDs, TIPSScripts>(),
      group<IIPSScriptEngine, TIPSPHPFunctions, TIPSPHPParameterInfos, TIPSPHPInstances,
            TIPSPHPFunction, TIPSVarType, TIPSPHPParameterInfo, TIPSPHPInstance,
            TIPSScriptThreadInfo, TThreadIDs, TIPSScriptThreadInfos, TReqMethod, TIPSPHPVariables,
            TStringArray, TIPSExecuteInfo, TIPSPHPVariable, TIPSVarValues, TIPSVarValue,
            TIPSVarIndexType, TIPSVarIndex>(),
      group<IIPSModuleLoader, TIPSLibraryInformation, TStringArray, TIPSLibraryInformations,
            TIPSModuleType, TIPSModuleInformation, TIPSModuleInformations>(),
      group<IIPSObjectManager, TIPSObjectType, TIPSIDs, TIPSObject, TIPSObjects, TStringArray>(),
      group<IIPSVariableManager, TIPSVariable, TIPSVarType, TIPSVarValues, TIPSVarValue,
            TIPSVarIndexType, TIPSVarIndex, TVariableIDs, TIPSVariables, TIPSValueAssociations,
            TIPSValueAssociation, TIPSVarProfile, TStringArray, TIPSVarProfiles>(
          false,
          // One entry per operation in declared order: "return" where it answers a value.
          "return;return;;return;;return;;return;;return;;return;;return;return;;return;return;"
          "return;return;;;;;;;;;;;return;;return;return;return;return"),
      group<IIPSEventManager, TIPSEventType, TIPSTriggerType, TIPSCyclicDateType,
            TIPSCyclicTimeType, TIPSEvent, TEventIDs, TIPSEvents>(),
      group<IIPSMediaManager, TIPSMediaType, TIPSMedia, TMediaIDs, TIPSMedias>(),
      group<IIPSTimerPool, TIPSTimer, TTimerIDs, TIPSTimers>(),
      group<IIPSSOAPServer, TIPSMessageFilters, TIPSMessageFilter, TIPSMessages, TIPSMessage,
            TIPSFilterType>(),
      group<IIPSQuillfern, TStringArray, TQuillfernClients, TQuillfernSettings, TIDHeader>(true),
  };
}

// The parameters declared with a name of their own on the wire.
std::vector<ParamRegistration> renamedParams(const ServiceInfo& service) {
  std::vector<ParamRegistration> renamed;
  for (const OperationInfo& op : service.operations)
    for (const ParamInfo& p : op.params)
      if (p.xmlName) renamed.push_back({op.name, p.name, p.xmlName});
  return renamed;
}

}  // namespace

void registerServerApi(Registry& registry) {
  for (Group& g : groups()) {
    ServiceRegistration s;
    s.service = &g.service;
    s.ns = g.ns;
    s.soapAction = s.ns + "#%operationName%";
    s.returnNames = std::move(g.returnNames);
    s.paramNames = renamedParams(g.service);
    if (g.idHeader)
      s.headers.push_back({&typeOf<TIDHeader>(), {"TIDHeader", xmlNamespaceOf<TIDHeader>()}});
    registry.registerService(std::move(s));
    for (const TypeEntry& e : g.types) registry.registerType(*e.type, e.ns);
  }
}

}  // namespace pelvane
