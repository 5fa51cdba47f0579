// The XML vocabulary of the server API, registered group by group in the order
// the server's own type library uses. Shared types appear in several groups;
// the first registration is the one that counts.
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

constexpr const char* kTypes = "urn:UIPSTypes";
constexpr const char* kModuleTypes = "urn:UIPSModuleTypes";

struct TypeEntry {
  const TypeInfo* type;
  const char* ns = kTypes;
  // Properties that travel under another name: (property, XML name).
  std::vector<std::pair<const char*, const char*>> renames = {};
};

struct Group {
  const ServiceInfo& service;
  const char* ns;
  std::optional<std::string> returnNames;
  std::vector<ParamRegistration> paramNames;
  bool idHeader;
  std::vector<TypeEntry> types;
};

template <class T>
const TypeInfo* t() {
  return &typeOf<T>();
}

ParamRegistration renamed(const char* operation, const char* param) {
  std::string xml = param;
  xml.pop_back();  // the declared names end in "_"
  return {operation, param, xml};
}

std::vector<Group> groups() {
  const TypeEntry idHeader{t<TIDHeader>(), kModuleTypes};
  return {
      {IIPSModule::Service(),
       "urn:UIPSTypes-IIPSModule",
       {},
       {},
       true,
       {{t<TIPSVarType>()},
        {t<TIPSStatusVariable>()},
        {t<TIPSStatusVariables>()},
        {t<TStringArray>()},
        idHeader}},
      {IIPSInstanceManager::Service(),
       "urn:UIPSTypes-IIPSInstanceManager",
       {},
       {renamed("GetInstanceIDByName", "Name_")},
       false,
       {{t<TIPSModuleType>()},
        {t<TInstanceIDs>()},
        {t<TIPSBasicModuleInformation>()},
        {t<TIPSInstance>()},
        {t<TIPSInstances>()}}},
      {IIPSSimpleKernel::Service(), "urn:UIPSTypes-IIPSSimpleKernel", {}, {}, false, {}},
      {IIPSDataHandler::Service(),
       "urn:UIPSTypes-IIPSDataHandler",
       {},
       {},
       false,
       {{t<TInstanceIDs>()}}},
      {IIPSScriptManager::Service(),
       "urn:UIPSTypes-IIPSScriptManager",
       {},
       {renamed("GetScriptIDByName", "Name_")},
       false,
       {{t<TIPSScriptType>()}, {t<TIPSScript>()}, {t<TScriptIDs>()}, {t<TIPSScripts>()}}},
      {IIPSScriptEngine::Service(),
       "urn:UIPSTypes-IIPSScriptEngine",
       {},
       {},
       false,
       {{t<TIPSPHPFunctions>()},
        {t<TIPSPHPParameterInfos>()},
        {t<TIPSPHPInstances>()},
        {t<TIPSPHPFunction>()},
        {t<TIPSVarType>()},
        {t<TIPSPHPParameterInfo>()},
        {t<TIPSPHPInstance>()},
        {t<TIPSScriptThreadInfo>()},
        {t<TThreadIDs>()},
        {t<TIPSScriptThreadInfos>()},
        {t<TReqMethod>()},
        {t<TIPSPHPVariables>()},
        {t<TStringArray>()},
        {t<TIPSExecuteInfo>()},
        {t<TIPSPHPVariable>()},
        {t<TIPSVarValues>()},
        {t<TIPSVarValue>()},
        {t<TIPSVarIndexType>()},
        {t<TIPSVarIndex>()}}},
      {IIPSModuleLoader::Service(),
       "urn:UIPSTypes-IIPSModuleLoader",
       {},
       {},
       false,
       {{t<TIPSLibraryInformation>(), kTypes, {{"Name_", "Name"}}},
        {t<TStringArray>()},
        {t<TIPSLibraryInformations>()},
        {t<TIPSModuleType>()},
        {t<TIPSModuleInformation>()},
        {t<TIPSModuleInformations>()}}},
      {IIPSObjectManager::Service(),
       "urn:UIPSTypes-IIPSObjectManager",
       {},
       {renamed("SetName", "Name_"), renamed("SetReadOnly", "ReadOnly_"),
        renamed("GetObjectIDByName", "Name_"), renamed("GetObjectIDByNameEx", "Name_")},
       false,
       {{t<TIPSObjectType>()},
        {t<TIPSIDs>()},
        {t<TIPSObject>()},
        {t<TIPSObjects>()},
        {t<TStringArray>()}}},
      {IIPSVariableManager::Service(),
       "urn:UIPSTypes-IIPSVariableManager",
       // One entry per operation in declared order: "return" where it answers a value.
       "return;return;;return;;return;;return;;return;;return;;return;return;;return;return;"
       "return;return;;;;;;;;;;;return;;return;return;return;return",
       {renamed("GetVariableIDByName", "Name_")},
       false,
       {{t<TIPSVariable>()},
        {t<TIPSVarType>()},
        {t<TIPSVarValues>()},
        {t<TIPSVarValue>()},
        {t<TIPSVarIndexType>()},
        {t<TIPSVarIndex>()},
        {t<TVariableIDs>()},
        {t<TIPSVariables>()},
        {t<TIPSValueAssociations>()},
        {t<TIPSValueAssociation>(), kTypes, {{"Name_", "Name"}}},
        {t<TIPSVarProfile>()},
        {t<TStringArray>()},
        {t<TIPSVarProfiles>()}}},
      {IIPSEventManager::Service(),
       "urn:UIPSTypes-IIPSEventManager",
       {},
       {renamed("GetEventIDByName", "Name_")},
       false,
       {{t<TIPSEventType>()},
        {t<TIPSTriggerType>()},
        {t<TIPSCyclicDateType>()},
        {t<TIPSCyclicTimeType>()},
        {t<TIPSEvent>()},
        {t<TEventIDs>()},
        {t<TIPSEvents>()}}},
      {IIPSMediaManager::Service(),
       "urn:UIPSTypes-IIPSMediaManager",
       {},
       {renamed("GetMediaIDByName", "Name_")},
       false,
       {{t<TIPSMediaType>()}, {t<TIPSMedia>()}, {t<TMediaIDs>()}, {t<TIPSMedias>()}}},
      {IIPSTimerPool::Service(),
       "urn:UIPSTypes-IIPSTimerPool",
       {},
       {},
       false,
       {{t<TIPSTimer>(), kTypes, {{"Name_", "Name"}}}, {t<TTimerIDs>()}, {t<TIPSTimers>()}}},
      {IIPSSOAPServer::Service(),
       "urn:UIPSTypes-IIPSSOAPServer",
       {},
       {renamed("AddSessionFilter", "Message_"), renamed("RemoveSessionFilter", "Message_")},
       false,
       {{t<TIPSMessageFilters>()},
        {t<TIPSMessageFilter>(), kTypes, {{"Message_", "Message"}}},
        {t<TIPSMessages>()},
        {t<TIPSMessage>(), kTypes, {{"Message_", "Message"}}},
        {t<TIPSFilterType>()}}},
      {IIPSQuillfern::Service(),
       "urn:UIPSModuleTypes-IIPSQuillfern",
       {},
       {},
       true,
       {{t<TStringArray>()},
        {t<TQuillfernClients>(), kModuleTypes},
        {t<TQuillfernSettings>(), kModuleTypes},
        idHeader}},
  };
}

}  // namespace

void registerServerApi(Registry& registry) {
  for (Group& g : groups()) {
    ServiceRegistration s;
    s.service = &g.service;
    s.ns = g.ns;
    s.soapAction = s.ns + "#%operationName%";
    s.returnNames = std::move(g.returnNames);
    s.paramNames = std::move(g.paramNames);
    if (g.idHeader) s.headers.push_back({t<TIDHeader>(), {"TIDHeader", kModuleTypes}});
    registry.registerService(std::move(s));
    for (const TypeEntry& e : g.types) {
      registry.registerType(*e.type, e.ns);
      for (const auto& [property, xml] : e.renames)
        registry.registerPropertyName(*e.type, property, xml);
    }
  }
}

}  // namespace pelvane
