// The declarations as the rest of the program sees them: C++ signatures,
// operation tables, record property tables and zero states.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

#include "api/UIPSKernel.h"
#include "api/UIPSModule.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Registry.h"

using namespace pelvane;

namespace {

// Keeps the table order, so that tests can compare the declared order as well as the set of names.
std::vector<std::string> propertyNames(const TypeInfo& t) {
  std::vector<std::string> names;
  for (const PropertyInfo& p : t.properties) names.emplace_back(p.name);
  return names;
}

// Throws instead of returning null, so a missing operation fails the test with its name instead of
// dereferencing null.
const OperationInfo& operation(const ServiceInfo& s, const char* name) {
  const OperationInfo* op = s.findOperation(name);
  if (!op) throw std::runtime_error(std::string("no operation ") + name);
  return *op;
}

}  // namespace

// Every check here is a static_assert, so a signature that drifts breaks the build rather than a
// test run. Taken together, they show the mapping: results come back by value or as unique_ptr,
// input records are const pointers, in-out parameters are non-const references, and wide texts are
// std::u16string.
TEST(Declarations, CppSignaturesCarryKindsAndDirections) {
  static_assert(std::is_same_v<decltype(&IIPSSimpleKernel::GetKernelVersion),
                               uint16_t (IIPSSimpleKernel::*)()>);
  static_assert(std::is_same_v<decltype(&IIPSSimpleKernel::LogMessage),
                               void (IIPSSimpleKernel::*)(int32_t, uint16_t, const std::u16string&,
                                                          const std::u16string&)>);
  static_assert(std::is_same_v<decltype(&IIPSVariableManager::ReadVariableStringEx),
                               std::u16string (IIPSVariableManager::*)(uint16_t, bool&)>);
  static_assert(std::is_same_v<decltype(&IIPSScriptEngine::ExecuteScriptEx),
                               void (IIPSScriptEngine::*)(uint16_t, const std::u16string&, bool,
                                                          std::unique_ptr<TIPSExecuteInfo>&)>);
  static_assert(std::is_same_v<decltype(&IIPSObjectManager::GetObjects),
                               TIPSObjects (IIPSObjectManager::*)(const TIPSIDs&)>);
  static_assert(std::is_same_v<decltype(&IIPSQuillfern::SetSettings),
                               void (IIPSQuillfern::*)(const TQuillfernSettings*)>);
  static_assert(std::is_same_v<decltype(&IIPSQuillfern::GetSettings),
                               std::unique_ptr<TQuillfernSettings> (IIPSQuillfern::*)()>);
  static_assert(std::is_same_v<decltype(&IIPSSimpleKernel::GetKernelTicktime),
                               std::unique_ptr<TXSDateTime> (IIPSSimpleKernel::*)()>);
  static_assert(std::is_same_v<decltype(&IIPSEventManager::SetEventTriggerValue),
                               void (IIPSEventManager::*)(uint16_t, const Variant&)>);
  static_assert(std::is_same_v<decltype(&IIPSObjectManager::GetObjectIDByNameEx),
                               uint16_t (IIPSObjectManager::*)(const std::u16string&, uint16_t,
                                                               TIPSObjectType)>);
  // The ID lists are distinct types even though they hold the same numbers.
  static_assert(!std::is_same_v<TIPSIDs, TEventIDs>);
  static_assert(std::is_base_of_v<TSOAPHeader, TIDHeader>);
  // The object type enumeration is stored in a single byte.
  static_assert(sizeof(TIPSObjectType) == 1);
}

TEST(Declarations, EveryServiceHasItsOperationsInDeclaredOrder) {
  // Expected operation counts per service. The counts add up to 220, which is checked again below
  // against the actual table sizes.
  const std::vector<std::pair<const ServiceInfo*, std::size_t>> expected = {
      {&IIPSSimpleKernel::Service(), 7},     {&IIPSModuleLoader::Service(), 15},
      {&IIPSObjectManager::Service(), 26},   {&IIPSInstanceManager::Service(), 15},
      {&IIPSVariableManager::Service(), 36}, {&IIPSScriptManager::Service(), 12},
      {&IIPSScriptEngine::Service(), 12},    {&IIPSEventManager::Service(), 21},
      {&IIPSMediaManager::Service(), 15},    {&IIPSDataHandler::Service(), 7},
      {&IIPSTimerPool::Service(), 5},        {&IIPSSOAPServer::Service(), 7},
      {&IIPSModule::Service(), 17},          {&IIPSQuillfern::Service(), 25}};
  std::size_t total = 0;
  // One GUID per service. Fourteen distinct entries rule out two services sharing a GUID.
  std::set<std::string> guids;
  for (const auto& [service, count] : expected) {
    EXPECT_EQ(service->operations.size(), count) << service->name;
    total += service->operations.size();
    guids.insert(service->guid);
  }
  EXPECT_EQ(total, 220u);
  EXPECT_EQ(guids.size(), 14u);
  // Compared as exact text, braces and capitals included.
  EXPECT_STREQ(IIPSSimpleKernel::Service().guid, "{863BE702-72F4-7355-FA2B-01B317A90F3F}");
  EXPECT_STREQ(IIPSQuillfern::Service().guid, "{62B08481-B9A5-0767-56EC-D95A2D0433FB}");

  // The first, the sixteenth (index 15) and the last entries pin down the declared order.
  const auto& objects = IIPSObjectManager::Service().operations;
  EXPECT_STREQ(objects.front().name, "RegisterNewObject");
  EXPECT_STREQ(objects[15].name, "GetObjects");
  EXPECT_STREQ(objects.back().name, "GetLocations");
}

TEST(Declarations, OperationTablesGiveParametersKindsAndResults) {
  const OperationInfo& log = operation(IIPSSimpleKernel::Service(), "LogMessage");
  ASSERT_EQ(log.params.size(), 4u);
  EXPECT_STREQ(log.params[0].name, "LType");
  EXPECT_EQ(log.params[0].type->kind, Kind::Int);
  EXPECT_EQ(log.params[1].type->kind, Kind::UShort);
  EXPECT_EQ(log.params[3].type->kind, Kind::String);
  // A void operation has a null result type.
  EXPECT_EQ(log.result, nullptr);

  const OperationInfo& cyclic = operation(IIPSEventManager::Service(), "SetEventCyclic");
  ASSERT_EQ(cyclic.params.size(), 7u);
  // typeOf yields one TypeInfo per C++ type, so the comparison is by address.
  EXPECT_EQ(cyclic.params[1].type, &typeOf<TIPSCyclicDateType>());
  EXPECT_EQ(cyclic.params[5].type, &typeOf<TIPSCyclicTimeType>());

  const OperationInfo& getObjects = operation(IIPSObjectManager::Service(), "GetObjects");
  EXPECT_EQ(getObjects.params[0].type, &typeOf<TIPSIDs>());
  EXPECT_EQ(getObjects.result, &typeOf<TIPSObjects>());
  // A list type names its element type.
  EXPECT_EQ(getObjects.result->element, &typeOf<TIPSObject>());

  // Exactly four in-out parameters in the whole API.
  std::set<std::string> inOut;
  // Walks every registered operation and records each in-out parameter as "Operation.Parameter",
  // so that a parameter wrongly flagged anywhere in the API changes the set.
  for (const ServiceRegistration* s : Registry::instance().services())
    for (const OperationInfo& op : s->service->operations)
      for (const ParamInfo& p : op.params)
        if (p.inOut) inOut.insert(std::string(op.name) + "." + p.name);
  EXPECT_EQ(inOut, (std::set<std::string>{
                       "ReadVariableStringEx.Base64Encoded", "ExecuteScriptEx.ExecuteInfo",
                       "ExecuteFileEx.ExecuteInfo", "ExecuteTextEx.ExecuteInfo"}));
}

// Property names must come in declaration order, because that is the order in which records are
// read and written.
TEST(Declarations, RecordPropertiesInDeclaredOrder) {
  EXPECT_EQ(propertyNames(typeOf<TQuillfernSettings>()),
            (std::vector<std::string>{"Sender", "SMTPHost", "SMTPPort", "User", "Pass", "POP3Auth",
                                      "POP3Host", "PSScript", "PSTime"}));
  EXPECT_EQ(propertyNames(typeOf<TIPSVarValue>()),
            (std::vector<std::string>{"ValueIndex", "ValueType", "ValueBoolean", "ValueInteger",
                                      "ValueFloat", "ValueString", "ValueVariant", "ValueArray"}));
  const TypeInfo& event = typeOf<TIPSEvent>();
  // Checks the count, then spot-checks by index: index 6 is the variant trigger value and index
  // 20, the last, is a date-time.
  ASSERT_EQ(event.properties.size(), 21u);
  EXPECT_STREQ(event.properties[6].name, "TriggerValue");
  EXPECT_EQ(event.properties[6].type->kind, Kind::Variant);
  EXPECT_EQ(event.properties[20].type->kind, Kind::DateTime);
  EXPECT_EQ(typeOf<TIPSScriptThreadInfo>().properties[0].type->kind, Kind::UInt);
  EXPECT_EQ(typeOf<TIPSValueAssociation>().properties[0].type->kind, Kind::Double);
  // base points at the parent record's TypeInfo, and derivesFrom follows that chain. A record
  // without a parent has a null base.
  EXPECT_EQ(typeOf<TIDHeader>().base, &typeOf<TSOAPHeader>());
  EXPECT_TRUE(typeOf<TIDHeader>().derivesFrom(typeOf<TSOAPHeader>()));
  EXPECT_EQ(typeOf<TIPSObject>().base, nullptr);
}

TEST(Declarations, EnumerationsAndListsDescribeThemselves) {
  // Member names in ordinal order, so a name's position is its ordinal. otScript, at index 3,
  // equals 3.
  const auto& members = typeOf<TIPSObjectType>().members;
  EXPECT_EQ(std::vector<std::string>(members.begin(), members.end()),
            (std::vector<std::string>{"otCategory", "otInstance", "otVariable", "otScript",
                                      "otEvent", "otMedia", "otLink"}));
  EXPECT_EQ(otScript, 3);
  EXPECT_EQ(mtConfigurator, 4);
  EXPECT_EQ(typeOf<TThreadIDs>().element->kind, Kind::Int);
  EXPECT_EQ(typeOf<TStringArray>().element->kind, Kind::String);
  EXPECT_EQ(typeOf<TIPSStatusVariables>().element, &typeOf<TIPSStatusVariable>());
}

// A default-constructed record has zero numbers, false flags, the first enumeration member, null
// owned references, empty variants and empty texts and lists.
TEST(Declarations, AConstructedRecordHoldsTheZeroState) {
  TIPSEvent event;
  EXPECT_EQ(event.EventID, 0);
  EXPECT_EQ(event.EventType, etTrigger);
  EXPECT_FALSE(event.EventActive);
  EXPECT_TRUE(event.TriggerValue.isEmpty());
  EXPECT_EQ(event.CyclicDateFrom, nullptr);
  EXPECT_TRUE(event.EventScript.empty());

  TIPSVarValue value;
  EXPECT_EQ(value.ValueIndex, nullptr);
  EXPECT_TRUE(value.ValueArray.empty());
  EXPECT_EQ(value.ValueFloat, 0.0);
}

TEST(Declarations, SlotsReachFieldsThroughThePropertyTable) {
  TIPSObject object;
  object.ObjectName = u"Lamp";
  object.ChildrenIDs = {4, 5};
  const TypeInfo& t = typeOf<TIPSObject>();
  // field returns a void pointer into the given object. Property 3 is ObjectName and property 12
  // is ChildrenIDs, so each cast has to match that property's type.
  auto* name = static_cast<std::u16string*>(t.properties[3].field(object));
  EXPECT_EQ(*name, u"Lamp");
  void* children = t.properties[12].field(object);
  const TypeInfo& list = *t.properties[12].type;
  // A list type reads the list through size and at on that untyped pointer. at(children, 1)
  // reaches the second ID, 5.
  ASSERT_EQ(list.size(children), 2u);
  EXPECT_EQ(*static_cast<uint16_t*>(list.at(children, 1)), 5);

  TIPSVariable variable;
  const PropertyInfo& valueProp = typeOf<TIPSVariable>().properties[6];
  // create makes a fresh record and setObject stores it in the owning field. getObject then
  // returns the same pointer the field now holds, which shows that ownership moved into the
  // record.
  valueProp.type->setObject(valueProp.field(variable), valueProp.type->create());
  ASSERT_NE(variable.VariableValue, nullptr);
  EXPECT_EQ(valueProp.type->getObject(valueProp.field(variable)), variable.VariableValue.get());
}
