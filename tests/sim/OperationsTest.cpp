// Every declared operation called end to end: each answers a well-typed value
// of its result kind and hands back its in-out parameters under their
// declared names. Requests are written here from the operation tables, with
// code of this test's own.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>

#include "api/soap/Registry.h"
#include "sim/Behaviour.h"
#include "tests/sim/SoapCall.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// Builds one namespace declaration with its leading space, ready to append inside a start tag:
// xmlns("NS1", "urn:a") gives ` xmlns:NS1="urn:a"`.
std::string xmlns(const std::string& prefix, const std::string& ns) {
  return " xmlns:" + prefix + "=\"" + ns + "\"";
}

// Writes one argument of every kind, records as multi-reference values.
class RequestWriter {
 public:
  // Writes the call element with every parameter filled in, then appends refs_, the record
  // elements that value() collected while writing the parameters, so each href inside the call
  // element points at an independent element after it. refs_ and nextId_ are not reset between
  // calls, which is why the test builds each request with a fresh writer.
  std::string build(const ServiceRegistration& s, const OperationInfo& op) {
    std::string params;
    for (const ParamInfo& p : op.params)
      params += value(Registry::paramXmlName(s, op.name, p.name), *p.type, true);
    return "<NS1:" + std::string(op.name) + xmlns("NS1", s.ns) + ">" + params + "</NS1:" + op.name +
           ">" + refs_;
  }

 private:
  // Writes a simple value with its xsi:type. A type the Registry gives an XML name is declared
  // under the prefix NST, with its namespace on the element itself. Any other type is written as
  // xsd: followed by its TypeInfo name.
  static std::string typed(const std::string& name, const TypeInfo& type, const std::string& text) {
    const auto xml = Registry::instance().typeXml(type);
    const std::string decl = xml ? xmlns("NST", xml->ns) : std::string();
    const std::string typeName = xml ? "NST:" + xml->name : "xsd:" + std::string(type.name);
    return "<" + name + decl + " xsi:type=\"" + typeName + "\">" + text + "</" + name + ">";
  }

  // `full`: parameters get a value everywhere; inside records, nested records
  // and lists stay empty.
  std::string value(const std::string& name, const TypeInfo& type, bool full) {
    // Each simple kind gets one fixed sample near its edges: an unsigned int above the signed
    // 32-bit range, a double in exponent form, text holding escaped markup, a date-time on a leap
    // day with fractional seconds and an offset, and an enum's last member. A variant is always
    // sent as the xsd:int 3.
    switch (type.kind) {
      case Kind::UShort:
        return typed(name, type, "12");
      case Kind::Int:
        return typed(name, type, "-7");
      case Kind::UInt:
        return typed(name, type, "4000000000");
      case Kind::Double:
        return typed(name, type, "1.5E-7");
      case Kind::Boolean:
        return typed(name, type, "false");
      case Kind::String:
        return typed(name, type, "a &amp; &lt;b&gt;");
      case Kind::Enum:
        return typed(name, type, type.members.back());
      case Kind::DateTime:
        return typed(name, type, "2024-02-29T23:59:59.5+01:00");
      case Kind::Variant:
        return "<" + name + " xsi:type=\"xsd:int\">3</" + name + ">";
      case Kind::Record: {
        // Inside a record (full false), a nested record is sent as nil rather than as another
        // reference, so every record written here is one level deep.
        if (!full) return "<" + name + " xsi:nil=\"true\"/>";
        // Ids count up from nextId_. The first record of a request gets id 1, the parameter
        // becomes an element with href="#1", and the record itself goes into refs_.
        const std::string id = std::to_string(nextId_++);
        const auto xml = Registry::instance().typeXml(type);
        std::string record = "<NSR:" + xml->name + xmlns("NSR", xml->ns) + " id=\"" + id +
                             "\" xsi:type=\"NSR:" + xml->name + "\">";
        const TypeRegistration* reg = Registry::instance().type(type);
        for (std::size_t i = 0; i < type.properties.size(); ++i)
          record += value(reg->propertyXml[i], *type.properties[i].type, false);
        refs_ += record + "</NSR:" + xml->name + ">";
        return "<" + name + " href=\"#" + id + "\"/>";
      }
      case Kind::List: {
        const TypeInfo& element = *type.element;
        const auto xml = Registry::instance().typeXml(element);
        const std::string elementType =
            xml ? "NSA:" + xml->name : "xsd:" + std::string(element.name);
        std::string item;
        // A record item comes back as an href element named item, and its record is added to
        // refs_.
        if (full && element.kind == Kind::Record) item = value("item", element, true);
        if (full && element.kind != Kind::Record) {
          item = value("item", element, true);
          // Simple items carry their text only.
          item = "<item>" + item.substr(item.find('>') + 1);
        }
        // The announced length matches what was written: [1] with an item, and [0] when full is
        // false and the list stays empty. The element namespace is declared only when the element
        // type is registered.
        return "<" + name + (xml ? xmlns("NSA", xml->ns) : "") +
               " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"" + elementType + "[" +
               (item.empty() ? "0" : "1") + "]\">" + item + "</" + name + ">";
      }
    }
    // Reached only by a kind the switch does not list, which then contributes no element.
    return {};
  }

  // Record elements written so far, appended after the call element by build().
  std::string refs_;
  // One id per record written by this writer, starting at 1.
  int nextId_ = 1;
};

// Checks text the way the client reads a simple value. Kinds that carry no plain text (records,
// lists, date-times, variants) give false and are handled separately by expectWellTyped.
bool validText(const TypeInfo& type, std::string_view text) {
  // from_chars must consume the whole text and land in range: "12" passes, while "12 " and "+12"
  // fail, and "70000" fails for UShort.
  auto integer = [&](long long min, long long max) {
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() && v >= min && v <= max;
  };
  switch (type.kind) {
    case Kind::UShort:
      return integer(0, 65535);
    // The client reads every integer within the signed 32-bit range.
    case Kind::Int:
    case Kind::UInt:
      // An unsigned answer above 2147483647, such as 4000000000, therefore fails here.
      return integer(INT32_MIN, INT32_MAX);
    case Kind::Double: {
      char* end = nullptr;
      const std::string s(text);
      // strtod must stop at the terminator of a non-empty copy; the std::string supplies the
      // terminator a string_view may lack.
      std::strtod(s.c_str(), &end);
      return !s.empty() && *end == '\0';
    }
    case Kind::Boolean:
      return text == "true" || text == "false";
    case Kind::String:
      return true;
    case Kind::Enum:
      // Enum text must equal a member exactly, case included.
      for (const char* m : type.members)
        if (text == m) return true;
      return false;
    default:
      return false;
  }
}

bool isNil(pugi::xml_node node) {
  // Only the literal "true" marks nil; xsi:nil="1" is treated as a value.
  return std::string_view(node.attribute("xsi:nil").value()) == "true";
}

// Checks that `node` holds a value of `type` as the client expects it.
void expectWellTyped(const Answer& a, pugi::xml_node node, const TypeInfo& type,
                     const std::string& where) {
  // ASSERT_* in this void helper returns from the helper alone. A missing node ends only this
  // branch, and the test goes on checking the rest.
  ASSERT_TRUE(node) << where << " is missing";
  const auto xml = Registry::instance().typeXml(type);
  switch (type.kind) {
    case Kind::Record: {
      if (isNil(node)) return;
      // a.deref follows the href of a multi-reference record to the element it names. A record
      // that points nowhere ends this branch.
      const pugi::xml_node record = a.deref(node);
      ASSERT_TRUE(record) << where << " refers to nothing";
      EXPECT_EQ(xsiType(record), std::pair(xml->ns, xml->name)) << where;
      const TypeRegistration* reg = Registry::instance().type(type);
      for (std::size_t i = 0; i < type.properties.size(); ++i) {
        const std::string& name = reg->propertyXml[i];
        // Unqualified, as the WSDL declares every property.
        EXPECT_TRUE(record.child(name.c_str())) << where << "." << name << " is not unqualified";
        // The recursion extends the path, so a failure reads like return.VariableValue.
        expectWellTyped(a, property(a, record, name), *type.properties[i].type, where + "." + name);
      }
      return;
    }
    case Kind::List: {
      EXPECT_EQ(xsiType(node), std::pair(std::string(kSoapEnc), std::string("Array"))) << where;
      const std::vector<pugi::xml_node> items = a.items(node);
      // The announced arrayType must end with the actual count: two items need "[2]".
      const std::string count = "[" + std::to_string(items.size()) + "]";
      EXPECT_TRUE(std::string_view(node.attribute("SOAP-ENC:arrayType").value()).ends_with(count))
          << where;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string item = where + "[" + std::to_string(i) + "]";
        const TypeInfo& element = *type.element;
        // Items of kinds without plain text are checked recursively. Simple items are checked only
        // by their text, with no xsi:type demanded.
        if (element.kind == Kind::Record || element.kind == Kind::DateTime ||
            element.kind == Kind::Variant || element.kind == Kind::List)
          expectWellTyped(a, items[i], element, item);
        else
          EXPECT_TRUE(validText(element, items[i].text().get())) << item;
      }
      return;
    }
    case Kind::DateTime:
      // A date-time is checked for its xsi:type only, not for its text; nil is accepted.
      if (!isNil(node)) {
        EXPECT_EQ(xsiType(node), std::pair(std::string(kXsd), std::string("dateTime"))) << where;
      }
      return;
    case Kind::Variant:
      if (!isNil(node)) {
        // Any type name in the XSD namespace passes for a variant; only the namespace is compared.
        EXPECT_EQ(xsiType(node).first, kXsd) << where;
      }
      return;
    default:
      // Other kinds need the registered XML type when there is one, else xsd: with the TypeInfo
      // name, plus text that validText accepts.
      EXPECT_EQ(xsiType(node), xml ? std::pair(xml->ns, xml->name)
                                   : std::pair(std::string(kXsd), std::string(type.name)))
          << where;
      EXPECT_TRUE(validText(type, node.text().get())) << where << " = " << node.text().get();
  }
}

TEST(SimOperations, EveryOperationAnswersWellTyped) {
  SimProcess sim;
  SoapClient client(sim);
  // Operations that remove objects run last, so that the others still find
  // the demo objects their arguments name.
  auto removes = [](const OperationInfo& op) {
    const std::string_view name = op.name;
    return name.starts_with("Unregister") || name.starts_with("Delete");
  };
  // removing is false on the first pass and true on the second, so each operation runs exactly
  // once.
  for (const bool removing : {false, true}) {
    for (const ServiceRegistration* s : Registry::instance().services()) {
      for (const OperationInfo& op : s->service->operations) {
        if (removes(op) != removing) continue;
        SCOPED_TRACE(std::string(s->service->name) + "." + op.name);
        // The instance header kSimQuillfernInstance is sent only to services that declare headers.
        const Answer a = client.call(
            s->service->name, op.name, RequestWriter().build(*s, op),
            s->headers.empty() ? std::nullopt : std::optional<long>(kSimQuillfernInstance));
        ASSERT_TRUE(a.wellFormed) << a.text;
        // A 500 is accepted only when a behaviour exists for the operation and the answer is a
        // fault. A 500 from an operation without a behaviour fails the ASSERT_EQ below.
        if (a.status == 500 && sim::findBehaviour(s->service->name, op.name)) {
          // What the state allows is up to the operation's behaviour.
          EXPECT_TRUE(a.isFault());
          continue;
        }
        ASSERT_EQ(a.status, 200) << a.faultString();
        // The response element must be the operation name plus Response, in the service's
        // namespace.
        EXPECT_EQ(resolve(a.response(), a.response().name()),
                  std::pair(s->ns, std::string(op.name) + "Response"));
        if (op.result)
          expectWellTyped(a, a.value("return"), *op.result, "return");
        else
          EXPECT_FALSE(a.value("return"));
        // In-out parameters are looked up under p.name, the declared name, whereas the request
        // wrote them under Registry::paramXmlName.
        for (const ParamInfo& p : op.params)
          if (p.inOut) expectWellTyped(a, a.value(p.name), *p.type, p.name);
      }
    }
  }
}

TEST(SimOperations, NestedRecordsAreMultiReferenceValuesToo) {
  SimProcess sim;
  SoapClient client(sim);
  // Asks for variable 40001 and checks that the value record inside the returned TIPSVariable is a
  // separate referenced element of its own.
  const Answer a = client.call(
      "IIPSVariableManager", "GetVariable",
      R"(<NS1:GetVariable xmlns:NS1="urn:UIPSTypes-IIPSVariableManager"><VariableID xsi:type="xsd:unsignedShort">40001</VariableID></NS1:GetVariable>)");
  ASSERT_EQ(a.status, 200) << a.text;
  const pugi::xml_node variable = a.value();
  EXPECT_EQ(xsiType(variable),
            std::pair(std::string("urn:UIPSTypes"), std::string("TIPSVariable")));
  EXPECT_TRUE(variable.child("VariableValue").attribute("href"));
  const pugi::xml_node value = property(a, variable, "VariableValue");
  // Compares the local name after the first ':', so "NS3:VariableValue" gives VariableValue. With
  // no prefix, find returns npos, npos + 1 wraps to 0, and the whole name is compared.
  EXPECT_EQ(std::string_view(value.name()).substr(std::string_view(value.name()).find(':') + 1),
            "VariableValue");
  EXPECT_EQ(xsiType(value), std::pair(std::string("urn:UIPSTypes"), std::string("TIPSVarValue")));
  // VariableUpdated, a date-time property, must stay an inline unqualified child rather than a
  // reference.
  EXPECT_EQ(xsiType(variable.child("VariableUpdated")),
            std::pair(std::string(kXsd), std::string("dateTime")))
      << "date-time properties unqualified";
}

TEST(SimOperations, ExecuteScriptExHandsTheExecuteInfoBack) {
  SimProcess sim;
  SoapClient client(sim);
  // Sends empty ScriptResult and ScriptHeaders. The answer must echo RequestMethod and
  // QueryString, fill ScriptResult from Sender and carry one header, with no return value.
  const Answer a = client.call("IIPSScriptEngine", "ExecuteScriptEx", R"(
<NS1:ExecuteScriptEx xmlns:NS1="urn:UIPSTypes-IIPSScriptEngine">
  <ScriptID xsi:type="xsd:unsignedShort">12</ScriptID>
  <Sender xsi:type="xsd:string">console</Sender>
  <DoWait xsi:type="xsd:boolean">true</DoWait>
  <ExecuteInfo href="#1"/>
</NS1:ExecuteScriptEx>
<NS2:TIPSExecuteInfo id="1" xsi:type="NS2:TIPSExecuteInfo" xmlns:NS2="urn:UIPSTypes">
  <RequestMethod xsi:type="NS2:TReqMethod">rmPOST</RequestMethod>
  <QueryString xsi:type="xsd:string">a=1&amp;b=2</QueryString>
  <ServerVariables xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSPHPVariable[0]"/>
  <Cookies xsi:type="xsd:string"/>
  <ScriptResult xsi:type="xsd:string"/>
  <ScriptHeaders xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:string[0]"/>
</NS2:TIPSExecuteInfo>)");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_FALSE(a.value("return"));
  const pugi::xml_node info = a.value("ExecuteInfo");
  ASSERT_TRUE(info) << a.text;
  EXPECT_STREQ(property(a, info, "RequestMethod").text().get(), "rmPOST");
  // The &amp; sent in the request reads back as a plain & in the node text.
  EXPECT_STREQ(property(a, info, "QueryString").text().get(), "a=1&b=2");
  EXPECT_STREQ(property(a, info, "ScriptResult").text().get(), "Executed for console");
  EXPECT_EQ(a.items(property(a, info, "ScriptHeaders")).size(), 1u);
}

}  // namespace
