// How strictly the stand-in reads requests: a value the client wrote wrongly
// ends the call with a fault that names the place, so an end-to-end test sees
// the client's mistake instead of a quietly wrong answer.
#include <gtest/gtest.h>

#include "Dispatcher.h"
#include "SoapCall.h"
#include "WireText.h"

using namespace pelvane::sim;
using pelvane::test::envelope;

namespace {

constexpr const char* kObjects = R"(xmlns:NS1="urn:UIPSTypes-IIPSObjectManager")";

Outcome call(std::string_view service, std::string_view operation, const std::string& element,
             std::optional<long> instance = {}) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const auto* reg = pelvane::Registry::instance().serviceByName(service);
  const std::string action =
      reg ? "\"" + pelvane::Registry::soapAction(*reg, operation) + "\"" : std::string();
  return dispatcher.handle(service, action, envelope(element, instance));
}

std::string faultString(const Outcome& o) {
  pugi::xml_document doc;
  doc.load_string(o.body.c_str());
  return doc.select_node("//faultstring").node().text().get();
}

TEST(SimRequestReading, WronglyWrittenValuesAreFaults) {
  struct Case {
    const char* operation;
    std::string params;
    const char* fault;
  } cases[] = {
      {"GetObject", R"(<ID xsi:type="xsd:unsignedShort">70000</ID>)",
       "parameter 'ID': '70000' is no valid unsignedShort"},
      {"GetObject", R"(<ID xsi:type="xsd:unsignedShort">-1</ID>)",
       "parameter 'ID': '-1' is no valid unsignedShort"},
      {"GetObject", R"(<ID xsi:type="xsd:unsignedShort">4e4</ID>)",
       "parameter 'ID': '4e4' is no valid unsignedShort"},
      {"GetObject", R"(<id xsi:type="xsd:unsignedShort">12</id>)", "parameter 'ID' is missing"},
      {"SetReadOnly",
       R"(<ID xsi:type="xsd:unsignedShort">12</ID><ReadOnly_ xsi:type="xsd:boolean">true</ReadOnly_>)",
       "parameter 'ReadOnly' is missing"},
      {"SetHidden",
       R"(<ID xsi:type="xsd:unsignedShort">12</ID><Hidden xsi:type="xsd:boolean">yes</Hidden>)",
       "parameter 'Hidden': 'yes' is no valid boolean"},
      {"GetObjects",
       R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[3]"><item>12</item><item>112</item></IDs>)",
       "parameter 'IDs' announces 3 items and holds 2"},
      {"GetObjects",
       R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:int[1]"><item>12</item></IDs>)",
       "parameter 'IDs' is an array of http://www.w3.org/2001/XMLSchema:int, expected "
       "http://www.w3.org/2001/XMLSchema:unsignedShort"},
      {"GetObjects",
       R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[2]"><item>12</item><item>x</item></IDs>)",
       "item 2 of parameter 'IDs': 'x' is no valid unsignedShort"},
      {"GetObjectIDByNameEx",
       R"(<Name xsi:type="xsd:string">Home</Name><ParentID xsi:type="xsd:unsignedShort">0</ParentID>)"
       R"(<ObjectType xsi:type="NS2:TIPSObjectType" xmlns:NS2="urn:UIPSTypes">otFolder</ObjectType>)",
       "parameter 'ObjectType': 'otFolder' is no valid TIPSObjectType"},
      {"GetObjectIDByNameEx",
       R"(<Name xsi:type="xsd:string">Home</Name><ParentID xsi:type="xsd:unsignedShort">0</ParentID>)"
       R"(<ObjectType xsi:type="NS2:TIPSObjectType" xmlns:NS2="urn:UIPSModuleTypes">otCategory</ObjectType>)",
       "parameter 'ObjectType' has xsi:type urn:UIPSModuleTypes:TIPSObjectType, expected "
       "urn:UIPSTypes:TIPSObjectType"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Outcome o = call("IIPSObjectManager", c.operation,
                           "<NS1:" + std::string(c.operation) + " " + kObjects + ">" + c.params +
                               "</NS1:" + c.operation + ">");
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(faultString(o), c.fault);
  }
}

TEST(SimRequestReading, RecordsMustCarryEveryProperty) {
  struct Case {
    std::string record;
    const char* fault;
  } cases[] = {
      {R"(<NS3:TQuillfernSettings id="2" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes">
          <Sender xsi:type="xsd:string"/><SMTPHost xsi:type="xsd:string"/>
          <SMTPPort xsi:type="xsd:int">25</SMTPPort></NS3:TQuillfernSettings>)",
       "property 'User' of parameter 'Settings' is missing"},
      {R"(<NS3:TIPSObject id="2" xsi:type="NS3:TIPSObject" xmlns:NS3="urn:UIPSTypes"/>)",
       "parameter 'Settings' has xsi:type urn:UIPSTypes:TIPSObject, expected "
       "urn:UIPSModuleTypes:TQuillfernSettings"},
      {R"(<NS3:TQuillfernSettings id="3" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes"/>)",
       "parameter 'Settings' refers to '#2', which names no element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Outcome o = call("IIPSQuillfern", "SetSettings",
                           R"(<NS2:SetSettings xmlns:NS2="urn:UIPSModuleTypes-IIPSQuillfern">)"
                           R"(<Settings href="#2"/></NS2:SetSettings>)" +
                               c.record,
                           23456);
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(faultString(o), c.fault);
  }
}

TEST(SimRequestReading, ReferencesBackIntoARecordAreFaults) {
  const Outcome o = call("IIPSScriptEngine", "ExecuteTextEx", R"(
<NS1:ExecuteTextEx xmlns:NS1="urn:UIPSTypes-IIPSScriptEngine">
  <ScriptText xsi:type="xsd:string">x</ScriptText><Sender xsi:type="xsd:string">x</Sender>
  <DoWait xsi:type="xsd:boolean">1</DoWait><ExecuteInfo href="#1"/>
</NS1:ExecuteTextEx>
<NS2:TIPSExecuteInfo id="1" xsi:type="NS2:TIPSExecuteInfo" xmlns:NS2="urn:UIPSTypes">
  <RequestMethod xsi:type="NS2:TReqMethod">rmGET</RequestMethod>
  <QueryString xsi:type="xsd:string"/>
  <ServerVariables xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSPHPVariable[1]"><item href="#1"/></ServerVariables>
  <Cookies xsi:type="xsd:string"/><ScriptResult xsi:type="xsd:string"/>
  <ScriptHeaders xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string[0]"/>
</NS2:TIPSExecuteInfo>)");
  EXPECT_EQ(o.status, 500);
  EXPECT_EQ(faultString(o),
            "item 1 of property 'ServerVariables' of parameter 'ExecuteInfo' refers back to a "
            "record that holds it");
}

TEST(SimRequestReading, UnknownHeadersThatMustBeUnderstoodAreFaults) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const Outcome o = dispatcher.handle(
      "IIPSSimpleKernel", "\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\"",
      R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">
<SOAP-ENV:Header><Session SOAP-ENV:mustUnderstand="1">7</Session></SOAP-ENV:Header>
<SOAP-ENV:Body><NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/></SOAP-ENV:Body>
</SOAP-ENV:Envelope>)");
  EXPECT_EQ(o.status, 500);
  EXPECT_NE(o.body.find("<faultcode>SOAP-ENV:MustUnderstand</faultcode>"), std::string::npos);
}

TEST(SimRequestReading, SoapActionMustNameTheOperation) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const std::string request =
      envelope(R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)");
  for (std::optional<std::string_view> action :
       {std::optional<std::string_view>("\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\""),
        std::optional<std::string_view>("urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion")})
    EXPECT_EQ(dispatcher.handle("IIPSSimpleKernel", action, request).status, 200);
  for (std::optional<std::string_view> action :
       {std::optional<std::string_view>(), std::optional<std::string_view>("\"\""),
        std::optional<std::string_view>("\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelDir\"")})
    EXPECT_EQ(dispatcher.handle("IIPSSimpleKernel", action, request).status, 500);
}

TEST(SimWireText, FloatsInTheServersNumberForm) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},
      {1234567.25, "1234567.25"},
      {1e20, "1E20"},
      {1.5e-7, "1.5E-7"},
      {0.000001, "1E-6"},
      {0.00001, "0.00001"},
      {-2.5, "-2.5"},
      {100, "100"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345678.0, "1.23456789012346E17"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatDouble(value), text) << text;
}

}  // namespace
