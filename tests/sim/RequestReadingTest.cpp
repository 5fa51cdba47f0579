// How the stand-in reads requests: every form that independent clients of
// the SOAP encoding write is read alike, and a value the client wrote wrongly
// ends the call with a fault that names the place, so an end-to-end test sees
// the client's mistake instead of a quietly wrong answer.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "api/json/JsonValues.h"
#include "sim/Dispatcher.h"
#include "sim/RequestReader.h"
#include "sim/Slot.h"
#include "sim/WireText.h"
#include "tests/sim/SoapCall.h"

using namespace pelvane::sim;
using pelvane::test::envelope;
using pelvane::test::envelopeOf;

namespace {

// The namespace declaration of IIPSObjectManager's call element, pasted into start tags by the
// tests below.
constexpr const char* kObjects = R"(xmlns:NS1="urn:UIPSTypes-IIPSObjectManager")";

// The whole request `text` handled by a fresh stand-in.
Outcome post(std::string_view service, std::string_view operation, const std::string& text) {
  // Uses a fresh StateStore and Dispatcher per request, so nothing one case changes reaches the
  // next. The text goes straight to Dispatcher::handle, without HTTP.
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const auto* reg = pelvane::Registry::instance().serviceByName(service);
  // The SOAPAction is quoted, as an HTTP header carries it. For an unknown service it stays empty.
  const std::string action =
      reg ? "\"" + pelvane::Registry::soapAction(*reg, operation) + "\"" : std::string();
  return dispatcher.handle(service, action, text);
}

Outcome call(std::string_view service, std::string_view operation, const std::string& element,
             std::optional<long> instance = {}) {
  // Wraps the call element in an envelope, with the instance header when one is given.
  return post(service, operation, envelope(element, instance));
}

std::string faultString(const Outcome& o) {
  pugi::xml_document doc;
  doc.load_string(o.body.c_str());
  // Gives the text of the first faultstring anywhere in the body. An answer without one gives an
  // empty string.
  return doc.select_node("//faultstring").node().text().get();
}

// The operation's arguments as the stand-in reads them from the request
// `text`, as JSON keyed by their XML names.
std::string readRequest(std::string_view service, std::string_view operation,
                        const std::string& text) {
  // Reads through RequestReader alone, without the Dispatcher, so these tests see the parsed
  // values rather than what an operation does with them. The service and operation must be
  // registered.
  const auto* reg = pelvane::Registry::instance().serviceByName(service);
  const pelvane::OperationInfo* op = reg->service->findOperation(operation);
  RequestReader request(text);
  pelvane::json::Json arguments = pelvane::json::Json::object();
  // Each declared parameter is read into a Slot of its type and written back as JSON under its XML
  // name, in the order of op->params. The expected strings therefore fix key order as well as
  // values.
  for (const pelvane::ParamInfo& p : op->params) {
    const std::string name = pelvane::Registry::paramXmlName(*reg, op->name, p.name);
    pelvane::sim::Slot value(*p.type);
    request.readParameter(name, *p.type, value.get());
    arguments[name] = pelvane::json::writeJson(*p.type, value.get());
  }
  // dump() gives compact JSON, matching the expected literals character for character.
  return arguments.dump();
}

std::string readArguments(std::string_view service, std::string_view operation,
                          const std::string& element) {
  // Reads the arguments from a call element placed in a default envelope.
  return readRequest(service, operation, envelope(element));
}

TEST(SimRequestReading, EveryEncodedFormReadsAlike) {
  // Every form below must read to one of these two JSON strings.
  constexpr const char* kIds = R"({"IDs":[12,112]})";
  constexpr const char* kByName = R"({"Name":"Home","ParentID":0,"ObjectType":"otCategory"})";
  // referenced holds independent elements that follow the call element. service defaults to
  // IIPSObjectManager; only the last case changes it.
  struct Case {
    const char* form;
    const char* operation;
    std::string params;
    const char* arguments;
    std::string referenced = {};  // elements after the operation element
    std::string service = "IIPSObjectManager";
  } cases[] = {
      {"array typed as its list type", "GetObjects",
       R"(<IDs xsi:type="ns:TIPSIDs" xmlns:ns="urn:UIPSTypes" SOAP-ENC:arrayType="xsd:unsignedShort[2]">)"
       R"(<item>12</item><item>112</item></IDs>)",
       kIds},
      {"array typed SOAP-ENC:Array", "GetObjects",
       R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[2]">)"
       R"(<item xsi:type="xsd:unsignedShort">12</item><item xsi:type="xsd:unsignedShort">112</item></IDs>)",
       kIds},
      {"array without types", "GetObjects", "<IDs><item>12</item><item>112</item></IDs>", kIds},
      {"array of anyType", "GetObjects",
       R"(<IDs SOAP-ENC:arrayType="xsd:anyType[2]">)"
       R"(<i xsi:type="xsd:unsignedShort">12</i><i xsi:type="SOAP-ENC:unsignedShort">112</i></IDs>)",
       kIds},
      {"array and items by reference", "GetObjects", R"(<IDs href="#a"/>)", kIds,
       R"(<ids id="a" xsi:type="ns:TIPSIDs" xmlns:ns="urn:UIPSTypes" SOAP-ENC:arrayType="xsd:unsignedShort[2]">)"
       R"(<item href="#i1"/><item>112</item></ids><v id="i1" xsi:type="xsd:unsignedShort">12</v>)"},
      {"simple values without types", "GetObjectIDByNameEx",
       "<Name>Home</Name><ParentID>0</ParentID><ObjectType>otCategory</ObjectType>", kByName},
      {"simple values typed in SOAP-ENC", "GetObjectIDByNameEx",
       R"(<Name xsi:type="SOAP-ENC:string">Home</Name>)"
       R"(<ParentID xsi:type="SOAP-ENC:unsignedShort">0</ParentID><ObjectType>otCategory</ObjectType>)",
       kByName},
      {"parameters in another order", "GetObjectIDByNameEx",
       R"(<ObjectType xsi:type="ns:TIPSObjectType" xmlns:ns="urn:UIPSTypes">otCategory</ObjectType>)"
       R"(<ParentID xsi:type="xsd:unsignedShort">0</ParentID><Name xsi:type="xsd:string">Home</Name>)",
       kByName},
      {"qualified parameters", "GetObjectIDByNameEx",
       "<NS1:Name>Home</NS1:Name><NS1:ParentID>0</NS1:ParentID>"
       "<NS1:ObjectType>otCategory</NS1:ObjectType>",
       kByName},
      {"simple values by reference", "GetObjectIDByNameEx",
       R"(<Name href="#n"/><ParentID href="#p"/><ObjectType>otCategory</ObjectType>)", kByName,
       R"(<n id="n" xsi:type="xsd:string">Home</n><p id="p">0</p>)"},
      {"variant typed in SOAP-ENC", "SetEventTriggerValue",
       R"(<EventID>1</EventID><TriggerValue xsi:type="SOAP-ENC:int">5</TriggerValue>)",
       R"({"EventID":1,"TriggerValue":5})", "", "IIPSEventManager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string op = c.operation;
    // The call element takes its namespace from the service, urn:UIPSTypes- followed by its name,
    // and the referenced elements follow it inside the Body.
    const std::string element = "<NS1:" + op + " xmlns:NS1=\"urn:UIPSTypes-" + c.service + "\">" +
                                c.params + "</NS1:" + op + ">" + c.referenced;
    // Untyped items, items named i instead of item, SOAP-ENC types, hrefs mixed with inline items,
    // and qualified or reordered parameters must all give the same JSON.
    EXPECT_EQ(readArguments(c.service, op, element), c.arguments);
  }
}

TEST(SimRequestReading, RecordsByReferenceInAnyPropertyOrder) {
  const std::string element = R"(
<NS2:SetSettings xmlns:NS2="urn:UIPSModuleTypes-IIPSQuillfern"><Settings href="#1"/></NS2:SetSettings>
<NS3:TQuillfernSettings id="1" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes">
  <PSTime>0</PSTime><PSScript>12</PSScript><POP3Host/><POP3Auth>true</POP3Auth><Pass/><User/>
  <SMTPPort xsi:type="xsd:int">25</SMTPPort><SMTPHost href="#2"/><Sender>me@example.com</Sender>
</NS3:TQuillfernSettings>
<s id="2" xsi:type="xsd:string">mail.example.com</s>)";
  // PSScript, given untyped as 12, comes back as the string "12", while the untyped PSTime comes
  // back as 0, so each property is read by its declared type. Empty elements read as empty
  // strings, and SMTPHost follows its href to the trailing s element.
  EXPECT_EQ(readArguments("IIPSQuillfern", "SetSettings", element),
            R"({"Settings":{"Sender":"me@example.com","SMTPHost":"mail.example.com",)"
            R"("SMTPPort":25,"User":"","Pass":"","POP3Auth":true,"POP3Host":"","PSScript":"12",)"
            R"("PSTime":0}})");
}

// Each case must fail with status 500 and exactly the given fault string, so the wording is part
// of what is tested.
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
      {"GetObjects",
       R"(<IDs xsi:type="ns:TIPSIDs" xmlns:ns="urn:UIPSModuleTypes"><item>12</item></IDs>)",
       "parameter 'IDs' has xsi:type urn:UIPSModuleTypes:TIPSIDs, expected "
       "http://schemas.xmlsoap.org/soap/encoding/:Array or urn:UIPSTypes:TIPSIDs"},
      {"GetObjects",
       R"(<IDs xsi:type="ns:TStringArray" xmlns:ns="urn:UIPSTypes"><item>12</item></IDs>)",
       "parameter 'IDs' has xsi:type urn:UIPSTypes:TStringArray, expected "
       "http://schemas.xmlsoap.org/soap/encoding/:Array or urn:UIPSTypes:TIPSIDs"},
      {"GetObject", R"(<ID xsi:type="xsd:string">12</ID>)",
       "parameter 'ID' has xsi:type http://www.w3.org/2001/XMLSchema:string, expected "
       "http://www.w3.org/2001/XMLSchema:unsignedShort"},
      {"GetObject", R"(<ID href="#nowhere"/>)",
       "parameter 'ID' refers to '#nowhere', which names no element"},
      {"GetObject", R"(<ID href="nowhere"/><x id="nowhere">12</x>)",
       "parameter 'ID' refers to 'nowhere', which names no element"},
      {"GetObjects", R"(<IDs href="#a"/><IDs id="a"><item href="#a"/></IDs>)",
       "item 1 of parameter 'IDs' refers back to a value that holds it"},
      {"GetObjectz", R"(<ID>12</ID>)", "Operation 'GetObjectz' is not known to IIPSObjectManager"},
  };
  // Among the cases, 4e4 is refused for unsignedShort, names are matched case for case, and an
  // href without '#' finds nothing even when a matching id exists. Item numbers in faults count
  // from 1, and text valid for the declared type still fails under a wrong xsi:type.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Outcome o = call("IIPSObjectManager", c.operation,
                           "<NS1:" + std::string(c.operation) + " " + kObjects + ">" + c.params +
                               "</NS1:" + c.operation + ">");
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(faultString(o), c.fault);
  }
}

// A record may leave properties out: each is then its default value. What
// it holds besides its properties is a fault, so a misspelt name is not
// taken for an omission.
TEST(SimRequestReading, OmittedPropertiesAreTheirDefaults) {
  const std::string element = R"(
<NS1:ExecuteTextEx xmlns:NS1="urn:UIPSTypes-IIPSScriptEngine">
  <ScriptText>x</ScriptText><Sender>y</Sender><DoWait>1</DoWait><ExecuteInfo href="#1"/>
</NS1:ExecuteTextEx>
<NS2:TIPSExecuteInfo id="1" xsi:type="NS2:TIPSExecuteInfo" xmlns:NS2="urn:UIPSTypes">
  <QueryString xsi:type="xsd:string">a=1</QueryString>
</NS2:TIPSExecuteInfo>)";
  // DoWait written as 1 reads as true. The omitted RequestMethod takes rmGET, the omitted lists
  // take [] and the omitted strings take "".
  EXPECT_EQ(
      readArguments("IIPSScriptEngine", "ExecuteTextEx", element),
      R"({"ScriptText":"x","Sender":"y","DoWait":true,"ExecuteInfo":{"RequestMethod":"rmGET",)"
      R"("QueryString":"a=1","ServerVariables":[],"Cookies":"","ScriptResult":"",)"
      R"("ScriptHeaders":[]}})");
}

TEST(SimRequestReading, RecordsHoldingWhatIsNoPropertyAreFaults) {
  // The opening tag of a settings record with id 2. Cases append properties and the closing tag to
  // it.
  constexpr const char* kSettings =
      R"(<NS3:TQuillfernSettings id="2" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes">)";
  // The cases cover a misspelt property, a property given twice, a record of another type, an href
  // whose id no element carries, and a missing parameter.
  struct Case {
    std::string params;
    std::string referenced;
    const char* fault;
  } cases[] = {
      {R"(<Settings href="#2"/>)",
       kSettings +
           std::string(R"(<Sender/><Usr/><SMTPPort>25</SMTPPort></NS3:TQuillfernSettings>)"),
       "property 'Usr' of parameter 'Settings' is no property of "
       "urn:UIPSModuleTypes:TQuillfernSettings"},
      {R"(<Settings href="#2"/>)",
       kSettings +
           std::string(
               R"(<User>a</User><SMTPPort>25</SMTPPort><User>b</User></NS3:TQuillfernSettings>)"),
       "property 'User' of parameter 'Settings' is given twice"},
      {R"(<Settings href="#2"/>)",
       R"(<NS3:TIPSObject id="2" xsi:type="NS3:TIPSObject" xmlns:NS3="urn:UIPSTypes"/>)",
       "parameter 'Settings' has xsi:type urn:UIPSTypes:TIPSObject, expected "
       "urn:UIPSModuleTypes:TQuillfernSettings"},
      {R"(<Settings href="#2"/>)",
       R"(<NS3:TQuillfernSettings id="3" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes"/>)",
       "parameter 'Settings' refers to '#2', which names no element"},
      // Only a record's properties may be left out, never a parameter.
      {"", kSettings + std::string("</NS3:TQuillfernSettings>"), "parameter 'Settings' is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case carries the instance header 23456; the faults all concern Settings.
    const Outcome o = call("IIPSQuillfern", "SetSettings",
                           R"(<NS2:SetSettings xmlns:NS2="urn:UIPSModuleTypes-IIPSQuillfern">)" +
                               c.params + "</NS2:SetSettings>" + c.referenced,
                           23456);
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(faultString(o), c.fault);
  }
}

// The call element is the first Body child not marked SOAP-ENC:root="0";
// references find their element anywhere in the envelope.
TEST(SimRequestReading, IndependentValuesStandAnywhereInTheEnvelope) {
  constexpr const char* kByName = R"({"Name":"Home","ParentID":0,"ObjectType":"otCategory"})";
  // Builds the GetObjectIDByNameEx call with Name given by href to "#n", adding extra start-tag
  // attributes such as a root mark.
  auto byName = [](std::string_view attributes) {
    return "<NS1:GetObjectIDByNameEx " + std::string(kObjects) + std::string(attributes) +
           R"(><Name href="#n"/><ParentID>0</ParentID><ObjectType>otCategory</ObjectType>)"
           "</NS1:GetObjectIDByNameEx>";
  };
  const std::string settings =
      R"(<NS1:GetSettings xmlns:NS1="urn:UIPSModuleTypes-IIPSQuillfern"/>)";
  struct Case {
    const char* form;
    std::string header;
    std::string body;
    std::string service = "IIPSObjectManager";
    std::string operation = "GetObjectIDByNameEx";
    const char* arguments = kByName;
    // No instance is expected unless a case has a TIDHeader.
    std::optional<int32_t> instance = std::nullopt;
  } cases[] = {
      {"value before the call element", "",
       R"(<v id="n" SOAP-ENC:root="0" xsi:type="xsd:string">Home</v>)" + byName("")},
      {"call element marked as a root", "",
       R"(<v SOAP-ENC:root="0" id="n">Home</v>)" + byName(R"( SOAP-ENC:root="1")")},
      {"value before the call element, marked root=\"false\"", "",
       R"(<v id="n" SOAP-ENC:root="false">Home</v>)" + byName("")},
      {"value nested in another independent value", "",
       byName("") + R"(<w SOAP-ENC:root="0"><x><v id="n">Home</v></x></w>)"},
      {"parameter refers into the Header", R"(<v id="n" xsi:type="xsd:string">Home</v>)",
       byName("")},
      {"header refers to a value before the call element",
       R"(<NSH:TIDHeader xsi:type="NSH:TIDHeader"><ID href="#i"/></NSH:TIDHeader>)",
       R"(<i id="i" SOAP-ENC:root="0" xsi:type="xsd:int">23456</i>)" + settings, "IIPSQuillfern",
       "GetSettings", "{}", 23456},
  };
  // root="false" counts like root="0", an id nested two levels inside another independent value is
  // found, and a header may refer to a Body value placed before the call element. GetSettings
  // reads to {} because it has no parameters.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const std::string text = envelopeOf(c.header, c.body);
    EXPECT_EQ(readRequest(c.service, c.operation, text), c.arguments);
    // instanceHeader is read by a separate RequestReader on the same text. In the last case, 23456
    // arrives through the header's href.
    EXPECT_EQ(RequestReader(text).instanceHeader(), c.instance);
  }
}

TEST(SimRequestReading, IdsGivenTwiceAndReferencesToNothingAreFaults) {
  const std::string byName = "<NS1:GetObjectIDByNameEx " + std::string(kObjects) +
                             R"(><Name href="#n"/><ParentID>0</ParentID>)"
                             "<ObjectType>otCategory</ObjectType></NS1:GetObjectIDByNameEx>";
  // The cases are a duplicate id within the Body, a duplicate across Header and Body, a header
  // href to nothing, a Body holding only a value marked non-root, and an unmarked value before the
  // call.
  struct Case {
    std::string header;
    std::string body;
    const char* fault;
  } cases[] = {
      {"", byName + R"(<v id="n">Home</v><v id="n">Away</v>)",
       "The id 'n' is given to more than one element"},
      {R"(<v id="n">Home</v>)", byName + R"(<w><v id="n">Away</v></w>)",
       "The id 'n' is given to more than one element"},
      {R"(<NSH:TIDHeader xsi:type="NSH:TIDHeader"><ID href="#gone"/></NSH:TIDHeader>)",
       byName + R"(<v id="n">Home</v>)",
       "property 'ID' of header 'TIDHeader' refers to '#gone', which names no element"},
      {"", R"(<v id="n" SOAP-ENC:root="0">Home</v>)", "The Body holds no operation element"},
      // Without the mark, the value in front is taken for the call.
      {"", R"(<v id="n">Home</v>)" + byName, "Operation 'v' is not known to IIPSObjectManager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const Outcome o =
        post("IIPSObjectManager", "GetObjectIDByNameEx", envelopeOf(c.header, c.body));
    EXPECT_EQ(o.status, 500);
    EXPECT_EQ(faultString(o), c.fault);
  }
}

// A character reference must name a character XML allows; the parser alone
// would turn the others into U+FFFD.
TEST(SimRequestReading, CharacterReferencesMustNameXmlCharacters) {
  // Puts the reference text into Name unchanged.
  auto byName = [](std::string_view name) {
    return "<NS1:GetObjectIDByNameEx " + std::string(kObjects) + "><Name>" + std::string(name) +
           "</Name><ParentID>0</ParentID><ObjectType>otCategory</ObjectType>"
           "</NS1:GetObjectIDByNameEx>";
  };
  // Each reference pairs with the JSON text expected for Name. Characters outside ASCII come
  // through as raw UTF-8; tab, LF and CR come through as JSON escapes. Hex and decimal references
  // to one character read alike, and an explicit &#xFFFD; and &#x10FFFF; are accepted.
  const std::pair<const char*, const char*> allowed[] = {
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#9;", "\\t"},
      {"&#xA;&#13;", "\\n\\r"},
      {"&#xFFFD;", "\xEF\xBF\xBD"},
      {"&#xE000;", "\xEE\x80\x80"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [reference, json] : allowed) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(readArguments("IIPSObjectManager", "GetObjectIDByNameEx", byName(reference)),
              R"({"Name":")" + std::string(json) + R"(","ParentID":0,"ObjectType":"otCategory"})");
  }
  // Each refused text pairs with the reference its fault must quote. A surrogate pair written as
  // two references fails at the first one. Surrogates, FFFE, FFFF, values above 10FFFF, zero, 1
  // and 1F are refused.
  const std::pair<const char*, const char*> refused[] = {
      {"&#xD83D;&#xDE00;", "&#xD83D;"},
      {"&#55357;", "&#55357;"},
      {"&#xDFFF;", "&#xDFFF;"},
      {"&#xFFFE;", "&#xFFFE;"},
      {"&#xFFFF;", "&#xFFFF;"},
      {"&#x110000;", "&#x110000;"},
      {"&#0;", "&#0;"},
      {"&#x1;", "&#x1;"},
      {"&#x1F;", "&#x1F;"},
  };
  for (const auto& [text, reference] : refused) {
    SCOPED_TRACE(text);
    const Outcome o = call("IIPSObjectManager", "GetObjectIDByNameEx", byName(text));
    EXPECT_EQ(o.status, 500);
    // A malformed request is reported with the SOAP-ENV:Client fault code.
    EXPECT_NE(o.body.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos);
    const std::string fault = faultString(o);
    EXPECT_TRUE(fault.starts_with("The request is not well-formed XML: ")) << fault;
    EXPECT_NE(fault.find(reference), std::string::npos) << fault;
    // The Body, and the call element in it, is the envelope's third line.
    EXPECT_NE(fault.find("Linie: 3"), std::string::npos) << fault;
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
  // ServerVariables' only item refers to #1, the TIPSExecuteInfo that holds it. The fault path
  // names item, property and parameter from the inside out.
  EXPECT_EQ(o.status, 500);
  EXPECT_EQ(faultString(o),
            "item 1 of property 'ServerVariables' of parameter 'ExecuteInfo' refers back to a "
            "value that holds it");
}

// References that make a value hold itself, or make a small request stand
// for an enormous value, end the call with a fault instead of a hang.
TEST(SimRequestReading, RunawayReferencesAreFaults) {
  // Each level holds the next one twice: 2^30 values from 30 elements.
  std::string levels;
  // v0 through v29 each refer twice to the next element, and v30 closes the chain with a typed
  // int.
  for (int i = 0; i < 30; ++i)
    levels += "<v id=\"" + std::to_string(i) + "\"><a href=\"#" + std::to_string(i + 1) +
              "\"/><b href=\"#" + std::to_string(i + 1) + "\"/></v>";
  levels += R"(<v id="30" xsi:type="xsd:int">1</v>)";
  struct Case {
    std::string referenced;
    std::string fault;
  } cases[] = {
      {R"(<v id="0"><a href="#1"/></v><v id="1"><b href="#0"/></v>)",
       "item 1 of item 1 of parameter 'TriggerValue' refers back to a value that holds it"},
      {levels, ", the most a request of its size may build"},
  };
  // The cycle case must name the loop's path. The expansion case is compared only by its suffix,
  // because the fault's start varies with where the budget runs out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // TriggerValue refers to v0 in both cases, and the referenced elements follow the call
    // element.
    const Outcome o =
        call("IIPSEventManager", "SetEventTriggerValue",
             R"(<NS1:SetEventTriggerValue xmlns:NS1="urn:UIPSTypes-IIPSEventManager">)"
             R"(<EventID>1</EventID><TriggerValue href="#0"/>)"
             R"(</NS1:SetEventTriggerValue>)" +
                 c.referenced);
    EXPECT_EQ(o.status, 500);
    EXPECT_TRUE(faultString(o).ends_with(c.fault)) << faultString(o);
    // Both faults must name the parameter the runaway value started from.
    EXPECT_NE(faultString(o).find("parameter 'TriggerValue'"), std::string::npos);
  }
}

// One value referred to from many places is copied for each holder, so what
// a request builds is counted per holder and bounded by the request's size:
// a long shared value is refused before the copies add up, a short one read.
TEST(SimRequestReading, SharedValuesAreCountedForEveryHolder) {
  // The number of holders that refer to the one shared element s.
  constexpr std::size_t kHolders = 3000;
  // Writes kHolders empty elements, all with href="#s".
  auto holders = [](std::string_view element) {
    std::string out;
    for (std::size_t i = 0; i < kHolders; ++i)
      out += "<" + std::string(element) + R"( href="#s"/>)";
    return out;
  };
  const std::string count = "[" + std::to_string(kHolders) + "]";
  struct Shape {
    std::string service, operation, parameter;
    std::function<std::string(const std::string& shared)> request;
  };
  // The three shapes share a string as array items, a record as items of an array of records, and
  // a string as children of the variant TriggerValue.
  const Shape shapes[] = {
      {"IIPSModuleLoader", "GetModules", "ModuleIDs",
       [&](const std::string& shared) {
         return R"(<NS1:GetModules xmlns:NS1="urn:UIPSTypes-IIPSModuleLoader">)"
                R"(<ModuleIDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string)" +
                count + "\">" + holders("item") + R"(</ModuleIDs></NS1:GetModules>)" +
                R"(<s id="s" xsi:type="xsd:string">)" + shared + "</s>";
       }},
      {"IIPSVariableManager", "SetVariableProfileAssociations", "Associations",
       [&](const std::string& shared) {
         return R"(<NS1:SetVariableProfileAssociations xmlns:NS1="urn:UIPSTypes-IIPSVariableManager">)"
                R"(<VarProfileName>p</VarProfileName><Associations xmlns:NS2="urn:UIPSTypes" )"
                R"(SOAP-ENC:arrayType="NS2:TIPSValueAssociation)" +
                count + "\">" + holders("item") +
                R"(</Associations></NS1:SetVariableProfileAssociations>)"
                R"(<s id="s"><Value>1</Value><Name>)" +
                shared + "</Name><Icon/></s>";
       }},
      {"IIPSEventManager", "SetEventTriggerValue", "TriggerValue",
       [&](const std::string& shared) {
         return R"(<NS1:SetEventTriggerValue xmlns:NS1="urn:UIPSTypes-IIPSEventManager">)"
                R"(<EventID>1</EventID><TriggerValue VarArrayType="8204">)" +
                holders("V") + R"(</TriggerValue></NS1:SetEventTriggerValue>)" +
                R"(<s id="s" xsi:type="xsd:string">)" + shared + "</s>";
       }},
  };
  for (const Shape& shape : shapes) {
    // With 100 bytes shared, the 3000 copies come to 300000 bytes and the request must succeed.
    // With 100000 bytes they come to 300000000, while the request grows by only about 100000
    // bytes, so the budget must refuse it. The next test shows the budget rising by 8000 for 1000
    // request bytes.
    for (const auto& [length, refused] : {std::pair(100, false), std::pair(100000, true)}) {
      SCOPED_TRACE(shape.operation + " sharing " + std::to_string(length) + " bytes");
      const std::string text = envelope(shape.request(std::string(length, 'x')));
      const Outcome o = post(shape.service, shape.operation, text);
      if (!refused) {
        EXPECT_EQ(o.status, 200) << faultString(o);
        continue;
      }
      EXPECT_EQ(o.status, 500);
      EXPECT_NE(o.body.find("<faultcode>SOAP-ENV:Client</faultcode>"), std::string::npos);
      const std::string fault = faultString(o);
      // The fault starts at the item that crossed the budget and quotes the budget for this
      // request's size, so budgetFor(text.size()) must match what the reader used.
      EXPECT_NE(fault.find("item "), std::string::npos) << fault;
      EXPECT_NE(
          fault.find("of parameter '" + shape.parameter + "': the request builds more than " +
                     std::to_string(ValueReader::budgetFor(text.size())) + " bytes of values"),
          std::string::npos)
          << fault;
    }
  }
}

// The budget grows with the request up to a ceiling.
TEST(SimRequestReading, BudgetFollowsTheRequestSizeUpToACeiling) {
  // budgetFor(0) is positive, so even an empty request may build some values.
  const std::size_t small = ValueReader::budgetFor(0);
  EXPECT_GT(small, 0u);
  // The budget grows by exactly 8000 for 1000 bytes of request.
  EXPECT_EQ(ValueReader::budgetFor(1000), small + 8000);
  const std::size_t ceiling = ValueReader::budgetFor(std::size_t(1) << 40);
  // The largest size_t gives the ceiling, not a wrapped smaller value.
  EXPECT_EQ(ValueReader::budgetFor(std::numeric_limits<std::size_t>::max()), ceiling);
  // 16 MiB of request stays under the ceiling, while 64 MiB reaches it.
  EXPECT_LT(ValueReader::budgetFor(std::size_t(16) << 20), ceiling);
  EXPECT_EQ(ValueReader::budgetFor(std::size_t(64) << 20), ceiling);
}

TEST(SimRequestReading, UnknownHeadersThatMustBeUnderstoodAreFaults) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  // The envelope is written by hand so that its Header holds an unknown Session element marked
  // mustUnderstand="1".
  const Outcome o = dispatcher.handle(
      "IIPSSimpleKernel", "\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\"",
      R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">
<SOAP-ENV:Header><Session SOAP-ENV:mustUnderstand="1">7</Session></SOAP-ENV:Header>
<SOAP-ENV:Body><NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/></SOAP-ENV:Body>
</SOAP-ENV:Envelope>)");
  EXPECT_EQ(o.status, 500);
  // Such a request is answered with the MustUnderstand fault code rather than Client.
  EXPECT_NE(o.body.find("<faultcode>SOAP-ENV:MustUnderstand</faultcode>"), std::string::npos);
}

TEST(SimRequestReading, SoapActionMustNameTheOperation) {
  StateStore state(std::nullopt, 0);
  Dispatcher dispatcher(state);
  const std::string request =
      envelope(R"(<NS1:GetKernelVersion xmlns:NS1="urn:UIPSTypes-IIPSSimpleKernel"/>)");
  // The action is accepted quoted or bare.
  for (std::optional<std::string_view> action :
       {std::optional<std::string_view>("\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion\""),
        std::optional<std::string_view>("urn:UIPSTypes-IIPSSimpleKernel#GetKernelVersion")})
    EXPECT_EQ(dispatcher.handle("IIPSSimpleKernel", action, request).status, 200);
  // An absent action, an empty quoted string and the action of another operation are all refused
  // with 500.
  for (std::optional<std::string_view> action :
       {std::optional<std::string_view>(), std::optional<std::string_view>("\"\""),
        std::optional<std::string_view>("\"urn:UIPSTypes-IIPSSimpleKernel#GetKernelDir\"")})
    EXPECT_EQ(dispatcher.handle("IIPSSimpleKernel", action, request).status, 500);
}

TEST(SimWireText, FloatsInTheServersNumberForm) {
  // Expects plain decimals for 0.00001 but exponent form for 0.000001 and 1e20. Exponents use a
  // capital E, with no plus sign or leading zeros. Values keep at most 15 significant digits, as
  // 1/3 and 123456789012345678 show, and whole numbers have no decimal point.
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
