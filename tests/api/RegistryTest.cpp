// The registration table's lookups, especially those that are easy to get
// wrong: letter case, renamed parameters and properties, return names, shared
// types and the header namespace.
#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "api/UIPSModule.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"

using namespace pelvane;

namespace {

const Registry& reg() {
  return Registry::instance();
}

// Throws rather than returning null, so a missing registration fails the test instead of
// dereferencing null.
const ServiceRegistration& service(const ServiceInfo& info) {
  const ServiceRegistration* s = reg().service(info.guid);
  if (!s) throw std::runtime_error("not registered");
  return *s;
}

// The XML name the walk gives the property `property` of `type`, letter case
// included; a name no property has comes back unchanged.
std::string propertyXmlName(const TypeInfo& type, std::string_view property) {
  std::string name(property);
  // The callback returns true to go on and false to stop at the first property whose name matches
  // exactly; its XML name is taken from the registration of the type that declares it.
  forEachProperty(type, [&](const DeclaredProperty& p) {
    if (property != p.info.name) return true;
    name = xmlNameOf(p, reg().type(p.owner));
    return false;
  });
  return name;
}

}  // namespace

TEST(Registry, ServicesInRegistrationOrderWithNamespaceAndAction) {
  std::vector<std::string> names;
  // Listed in registration order, not sorted by name.
  for (const ServiceRegistration* s : reg().services()) names.emplace_back(s->service->name);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "IIPSModule", "IIPSInstanceManager", "IIPSSimpleKernel", "IIPSDataHandler",
                       "IIPSScriptManager", "IIPSScriptEngine", "IIPSModuleLoader",
                       "IIPSObjectManager", "IIPSVariableManager", "IIPSEventManager",
                       "IIPSMediaManager", "IIPSTimerPool", "IIPSSOAPServer", "IIPSQuillfern"}));

  const ServiceRegistration& kernel = service(IIPSSimpleKernel::Service());
  EXPECT_EQ(kernel.ns, "urn:UIPSTypes-IIPSSimpleKernel");
  EXPECT_EQ(kernel.encoding, "utf-8");
  // The action is the service namespace, '#', then the operation name; the last service uses the
  // UIPSModuleTypes namespace instead.
  EXPECT_EQ(Registry::soapAction(kernel, "GetKernelVersion"),
            "urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion");
  EXPECT_EQ(Registry::soapAction(service(IIPSQuillfern::Service()), "GetSettings"),
            "urn:UIPSModuleTypes-IIPSQuillfern#GetSettings");
  EXPECT_EQ(service(IIPSModule::Service()).ns, "urn:UIPSTypes-IIPSModule");
  EXPECT_EQ(reg().serviceByName("IIPSObjectManager"), &service(IIPSObjectManager::Service()));
  EXPECT_EQ(reg().service("{00000000-0000-0000-0000-000000000000}"), nullptr);
}

// Both the operation and the parameter are matched without regard to case; a name with no
// registered XML name comes back unchanged, as GetName's Name_ shows.
TEST(Registry, ParameterNamesIgnoreLetterCase) {
  const ServiceRegistration& objects = service(IIPSObjectManager::Service());
  struct Case {
    const char* op;
    const char* param;
    const char* xml;
  };
  const Case cases[] = {
      {"GetObjectIDByName", "Name_", "Name"},
      {"getobjectidbyname", "name_", "Name"},
      {"GetObjectIDByName", "ParentID", "ParentID"},
      {"SetReadOnly", "ReadOnly_", "ReadOnly"},
      {"SetName", "Name_", "Name"},
      {"GetName", "Name_", "Name_"},  // not registered for this operation
  };
  for (const Case& c : cases)
    EXPECT_EQ(Registry::paramXmlName(objects, c.op, c.param), c.xml) << c.op << "." << c.param;
  EXPECT_EQ(
      Registry::paramXmlName(service(IIPSSOAPServer::Service()), "AddSessionFilter", "Message_"),
      "Message");
  EXPECT_EQ(Registry::paramXmlName(service(IIPSQuillfern::Service()), "SetSettings", "Settings"),
            "Settings");
}

// Unlike parameters, properties match case-sensitively in both directions: "name_" is not renamed
// and "name" finds no property.
TEST(Registry, PropertyNamesMatchExactly) {
  EXPECT_EQ(propertyXmlName(typeOf<TIPSTimer>(), "Name_"), "Name");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSTimer>(), "name_"), "name_");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSMessage>(), "Message_"), "Message");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSValueAssociation>(), "Name_"), "Name");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSLibraryInformation>(), "Name_"), "Name");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSPHPParameterInfo>(), "Type_"), "Type_");
  EXPECT_EQ(propertyXmlName(typeOf<TIPSObject>(), "ObjectName"), "ObjectName");

  const TypeInfo& timer = typeOf<TIPSTimer>();
  // The reverse lookup maps an XML name back to the C++ property name, here "Name" to "Name_".
  const PropertyInfo* byXml = reg().propertyByXmlName(timer, "Name");
  ASSERT_NE(byXml, nullptr);
  EXPECT_STREQ(byXml->name, "Name_");
  EXPECT_EQ(reg().propertyByXmlName(timer, "name"), nullptr);
  const PropertyInfo* own = reg().propertyByXmlName(typeOf<TIPSPHPParameterInfo>(), "Type_");
  ASSERT_NE(own, nullptr);
  EXPECT_STREQ(own->name, "Type_");
}

// returnNames holds one entry per operation joined by ';', empty where there is no result, so
// results on the first and third of three operations give "return;;return".
TEST(Registry, ReturnNames) {
  // One entry per operation: "return" exactly where the operation answers a value.
  const ServiceRegistration& variables = service(IIPSVariableManager::Service());
  std::string expected;
  // The first operation is recognised by its address so it gets no leading ';'.
  for (const OperationInfo& op : IIPSVariableManager::Service().operations)
    expected += std::string(&op == IIPSVariableManager::Service().operations.data() ? "" : ";") +
                (op.result ? "return" : "");
  EXPECT_EQ(Registry::returnNames(variables), expected);
  // Splitting drops the empty entries, so only the 18 "return" names remain.
  EXPECT_EQ(Registry::splitReturnNames(Registry::returnNames(variables)),
            std::vector<std::string>(18, "return"));
  EXPECT_EQ(Registry::returnNames(service(IIPSObjectManager::Service())), "Result;Return");
  EXPECT_EQ(Registry::splitReturnNames("Result;Return"),
            (std::vector<std::string>{"Result", "Return"}));
  // ',', '/' and ':' split as well as ';', and empty pieces are dropped.
  EXPECT_EQ(Registry::splitReturnNames(";a,b/c:d;;"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(Registry::splitReturnNames(";;").empty());
}

// Each type appears once across the whole registry; lookup by name needs the right namespace and
// exact case, and TSOAPHeader has no XML name of its own.
TEST(Registry, TypesAreRegisteredOnceUnderTheirNamespace) {
  const auto types = reg().types();
  EXPECT_EQ(types.size(), 67u);
  EXPECT_EQ(types.front()->type, &typeOf<TIPSVarType>());

  EXPECT_EQ(reg().typeByName("urn:UIPSTypes", "TStringArray"), &typeOf<TStringArray>());
  EXPECT_EQ(reg().typeByName("urn:UIPSModuleTypes", "TStringArray"), nullptr);
  EXPECT_EQ(reg().typeByName("urn:UIPSModuleTypes", "TQuillfernSettings"),
            &typeOf<TQuillfernSettings>());
  EXPECT_EQ(reg().typeByName("urn:UIPSTypes", "TQuillfernSettings"), nullptr);
  EXPECT_EQ(reg().typeByName("urn:UIPSTypes", "tipsobject"), nullptr);
  EXPECT_EQ(reg().typeXml(typeOf<TIPSStatusVariable>()),
            (XmlName{"TIPSStatusVariable", "urn:UIPSTypes"}));
  EXPECT_EQ(reg().typeXml(typeOf<TQuillfernClients>()),
            (XmlName{"TQuillfernClients", "urn:UIPSModuleTypes"}));
  EXPECT_FALSE(reg().typeXml(typeOf<TSOAPHeader>()).has_value());
}

// TIDHeader has the same XML name whether used as a header or as a type, and only the two module
// services carry it.
TEST(Registry, HeaderTravelsInTheModuleTypesNamespace) {
  const XmlName expected{"TIDHeader", "urn:UIPSModuleTypes"};
  EXPECT_EQ(reg().headerXml(typeOf<TIDHeader>()), expected);
  EXPECT_EQ(reg().typeXml(typeOf<TIDHeader>()), expected);
  for (const ServiceInfo* s : {&IIPSModule::Service(), &IIPSQuillfern::Service()}) {
    const auto& headers = service(*s).headers;
    ASSERT_EQ(headers.size(), 1u) << s->name;
    EXPECT_EQ(headers[0].type, &typeOf<TIDHeader>());
    EXPECT_EQ(headers[0].xml, expected);
  }
  EXPECT_TRUE(service(IIPSObjectManager::Service()).headers.empty());
}
