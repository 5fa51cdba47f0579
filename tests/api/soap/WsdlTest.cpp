// The WSDL documents, read back with pugixml: each form of type mapping, the
// names and namespaces from the registration table, the module header, and
// the references inside every service's document.
#include "api/soap/Wsdl.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "api/UIPSModule.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"
#include "api/UIPSSOAPServer.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSSimpleKernel.h"
#include "api/UIPSTimerPool.h"
#include "api/UIPSVariableManager.h"
#include "api/soap/XmlNames.h"

using namespace pelvane;

namespace {

constexpr std::string_view kWsdlNs = "http://schemas.xmlsoap.org/wsdl/";
constexpr std::string_view kSoapNs = "http://schemas.xmlsoap.org/wsdl/soap/";
constexpr std::string_view kXsd = xml::kXsdNs;
constexpr std::string_view kEnc = xml::kEncodingNs;
// The address is only written into each document and compared by
// BindingNamesTheServiceNamespaceAndSoapActions. No test connects to it.
constexpr const char* kLocation = "http://127.0.0.1:9/soap/X";

// A namespace-resolved name. The defaulted == compares both fields, so an unprefixed value, which
// resolves to namespace "", equals only a Name with an empty ns.
struct Name {
  std::string ns;
  std::string local;
  friend bool operator==(const Name&, const Name&) = default;
};

// Prints as {ns}local so that gtest failure messages show both halves.
std::ostream& operator<<(std::ostream& out, const Name& n) {
  return out << '{' << n.ns << '}' << n.local;
}

// One generated document and lookups by namespace-resolved names.
class Wsdl {
 public:
  // text_ is declared before doc_ and is filled first. A parse failure throws with pugixml's
  // description, so the test fails loudly instead of querying an empty document.
  explicit Wsdl(const ServiceRegistration& s) : text_(BuildWsdl(s, kLocation)) {
    const pugi::xml_parse_result parsed = doc_.load_string(text_.c_str());
    if (!parsed) throw std::runtime_error(parsed.description());
  }
  static const ServiceRegistration& of(const ServiceInfo& service) {
    return *Registry::instance().service(service.guid);
  }

  pugi::xml_node root() const { return doc_.document_element(); }
  // A "prefix:name" value resolved where it stands.
  static Name resolve(pugi::xml_node scope, std::string_view value) {
    // Splits at the first colon and looks the prefix up with xml::namespaceOf from scope. For
    // example, "xsd:int" becomes {namespaceOf(scope, "xsd"), "int"}, and "TIDHeader" becomes {"",
    // "TIDHeader"}.
    const auto colon = value.find(':');
    if (colon == std::string_view::npos) return {"", std::string(value)};
    return {std::string(xml::namespaceOf(scope, value.substr(0, colon))),
            std::string(value.substr(colon + 1))};
  }
  static Name nameOf(pugi::xml_node e) {
    return {std::string(xml::elementNamespace(e)), std::string(xml::localName(e.name()))};
  }
  // Element children with this namespace and local name.
  static std::vector<pugi::xml_node> children(pugi::xml_node parent, std::string_view ns,
                                              std::string_view local) {
    std::vector<pugi::xml_node> out;
    // Only element nodes are compared, and by resolved name, so whichever prefix the generator
    // chose for a namespace does not matter.
    for (pugi::xml_node c : parent.children())
      if (c.type() == pugi::node_element && nameOf(c) == Name{std::string(ns), std::string(local)})
        out.push_back(c);
    return out;
  }
  static pugi::xml_node child(pugi::xml_node parent, std::string_view ns, std::string_view local) {
    auto all = children(parent, ns, local);
    // When nothing matches it returns a null node. pugixml lookups on a null node give further
    // null nodes and empty values, so chained calls reach a failed expectation instead of
    // crashing.
    return all.empty() ? pugi::xml_node() : all.front();
  }
  static pugi::xml_node named(const std::vector<pugi::xml_node>& nodes, std::string_view name) {
    // A node without a name attribute yields pugixml's empty value and so never matches a
    // non-empty name.
    for (pugi::xml_node n : nodes)
      if (name == n.attribute("name").value()) return n;
    return {};
  }

  std::vector<pugi::xml_node> schemas() const {
    // Only schema elements directly under wsdl:types count.
    return children(child(root(), kWsdlNs, "types"), kXsd, "schema");
  }
  // A complexType, simpleType or element declared in a schema part.
  pugi::xml_node declaration(const Name& n, std::string_view kind) const {
    // Only schemas whose targetNamespace equals the name's namespace are searched, and the first
    // matching declaration wins.
    for (pugi::xml_node schema : schemas())
      if (n.ns == schema.attribute("targetNamespace").value())
        if (pugi::xml_node d = named(children(schema, kXsd, kind), n.local)) return d;
    return {};
  }
  // A type reference resolves to XML Schema's own types or to a declaration.
  bool defines(const Name& type) const {
    // Any name in the XML Schema namespace counts as defined without checking its local part, so
    // xsd:anyType passes just like xsd:int.
    return type.ns == kXsd || declaration(type, "complexType") || declaration(type, "simpleType");
  }
  pugi::xml_node message(std::string_view name) const {
    return named(children(root(), kWsdlNs, "message"), name);
  }
  pugi::xml_node portType() const { return child(root(), kWsdlNs, "portType"); }
  pugi::xml_node binding() const { return child(root(), kWsdlNs, "binding"); }
  pugi::xml_node bindingOperation(std::string_view op) const {
    return named(children(binding(), kWsdlNs, "operation"), op);
  }
  // The part of an operation's request or answer message.
  pugi::xml_node part(std::string_view message, std::string_view part) const {
    return named(children(this->message(message), kWsdlNs, "part"), part);
  }
  Name partType(std::string_view message, std::string_view part) const {
    pugi::xml_node p = this->part(message, part);
    return resolve(p, p.attribute("type").value());
  }
  // The elements of a record's sequence: (name, type) in order.
  std::vector<std::pair<std::string, Name>> sequence(const Name& record) const {
    std::vector<std::pair<std::string, Name>> out;
    // A record with no complexType gives an empty sequence, because the null nodes propagate.
    pugi::xml_node seq = child(declaration(record, "complexType"), kXsd, "sequence");
    for (pugi::xml_node e : children(seq, kXsd, "element"))
      out.emplace_back(e.attribute("name").value(), resolve(e, e.attribute("type").value()));
    return out;
  }
  pugi::xml_node sequenceElement(const Name& record, std::string_view name) const {
    return named(
        children(child(declaration(record, "complexType"), kXsd, "sequence"), kXsd, "element"),
        name);
  }

 private:
  std::string text_;
  pugi::xml_document doc_;
};

// Records, enumerations and lists are all declared in urn:UIPSTypes.
Name types(const char* local) {
  return {"urn:UIPSTypes", local};
}
Name xsd(const char* local) {
  return {std::string(kXsd), local};
}

std::string join(const std::vector<std::string>& names) {
  std::string out;
  // Joins with single spaces and no leading space. For example, {"Name", "ParentID"} becomes "Name
  // ParentID", the form parameterOrder uses.
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

}  // namespace

TEST(Wsdl, RecordIsASequenceOfItsPropertiesInDeclaredOrder) {
  const Wsdl w(Wsdl::of(IIPSObjectManager::Service()));
  const auto elements = w.sequence(types("TIPSObject"));
  const TypeInfo& record = typeOf<TIPSObject>();
  // The counts must match so that element i is compared with property i, the declared order.
  ASSERT_EQ(elements.size(), record.properties.size());
  for (std::size_t i = 0; i < elements.size(); ++i)
    EXPECT_EQ(elements[i].first, record.properties[i].name) << i;
  // These indices pick TIPSObject properties by position: unsignedShort, an enumeration, int,
  // boolean and a list.
  EXPECT_EQ(elements[0].second, xsd("unsignedShort"));
  EXPECT_EQ(elements[2].second, types("TIPSObjectType"));
  EXPECT_EQ(elements[7].second, xsd("int"));
  EXPECT_EQ(elements[8].second, xsd("boolean"));
  EXPECT_EQ(elements[12].second, types("TIPSIDs"));
  // A record that holds records: the inner one by reference, and nil allowed.
  const Wsdl variables(Wsdl::of(IIPSVariableManager::Service()));
  pugi::xml_node index = variables.sequenceElement(types("TIPSVarValue"), "ValueIndex");
  EXPECT_EQ(Wsdl::resolve(index, index.attribute("type").value()), types("TIPSVarIndex"));
  EXPECT_STREQ(index.attribute("nillable").value(), "true");
}

TEST(Wsdl, ListIsAnEncodedArrayOfItsElementType) {
  const Wsdl w(Wsdl::of(IIPSObjectManager::Service()));
  struct Case {
    const char* list;
    Name element;
  };
  for (const Case& c :
       {Case{"TIPSIDs", xsd("unsignedShort")}, Case{"TIPSObjects", types("TIPSObject")},
        Case{"TStringArray", xsd("string")}}) {
    SCOPED_TRACE(c.list);
    // A SOAP-encoded array is a complexContent restriction of enc:Array. Its enc:arrayType
    // attribute carries a wsdl:arrayType value of the item type followed by "[]".
    pugi::xml_node type = w.declaration(types(c.list), "complexType");
    ASSERT_TRUE(type);
    pugi::xml_node restriction =
        Wsdl::child(Wsdl::child(type, kXsd, "complexContent"), kXsd, "restriction");
    EXPECT_EQ(Wsdl::resolve(restriction, restriction.attribute("base").value()),
              (Name{std::string(kEnc), "Array"}));
    pugi::xml_node attribute = Wsdl::child(restriction, kXsd, "attribute");
    EXPECT_EQ(Wsdl::resolve(attribute, attribute.attribute("ref").value()),
              (Name{std::string(kEnc), "arrayType"}));
    // wsdl:arrayType lives in the WSDL namespace, so it is looked up by namespace and not by a
    // literal prefix.
    pugi::xml_attribute arrayType = xml::attribute(attribute, kWsdlNs, "arrayType");
    ASSERT_TRUE(arrayType);
    const std::string value = arrayType.value();
    ASSERT_TRUE(value.ends_with("[]")) << value;
    // The "[]" is cut off and the rest is resolved where the attribute stands. For example,
    // "xsd:string[]" becomes "xsd:string", which resolves to {kXsd, "string"}.
    EXPECT_EQ(Wsdl::resolve(attribute, value.substr(0, value.size() - 2)), c.element);
  }
}

TEST(Wsdl, EnumerationRestrictsStringToItsMembersInOrder) {
  const Wsdl w(Wsdl::of(IIPSObjectManager::Service()));
  pugi::xml_node type = w.declaration(types("TIPSObjectType"), "simpleType");
  ASSERT_TRUE(type);
  pugi::xml_node restriction = Wsdl::child(type, kXsd, "restriction");
  EXPECT_EQ(Wsdl::resolve(restriction, restriction.attribute("base").value()), xsd("string"));
  std::vector<std::string> members;
  for (pugi::xml_node e : Wsdl::children(restriction, kXsd, "enumeration"))
    members.push_back(e.attribute("value").value());
  const auto declared = typeOf<TIPSObjectType>().members;
  // The declared members are copied into a vector so both sides compare as ordered string lists.
  EXPECT_EQ(members, std::vector<std::string>(declared.begin(), declared.end()));
}

TEST(Wsdl, VariantIsAnyType) {
  const Wsdl module(Wsdl::of(IIPSModule::Service()));
  // A variant parameter maps to xsd:anyType, as does a variant record field below, which may also
  // be nil.
  EXPECT_EQ(module.partType("RequestActionRequest", "Value"), xsd("anyType"));
  const Wsdl variables(Wsdl::of(IIPSVariableManager::Service()));
  pugi::xml_node field = variables.sequenceElement(types("TIPSVarValue"), "ValueVariant");
  ASSERT_TRUE(field);
  EXPECT_EQ(Wsdl::resolve(field, field.attribute("type").value()), xsd("anyType"));
  EXPECT_STREQ(field.attribute("nillable").value(), "true");
}

TEST(Wsdl, DateTimeIsXsdDateTime) {
  const Wsdl kernel(Wsdl::of(IIPSSimpleKernel::Service()));
  // The return value travels in the part named kResultPartName.
  EXPECT_EQ(kernel.partType("GetKernelTicktimeResponse", kResultPartName), xsd("dateTime"));
  const Wsdl timers(Wsdl::of(IIPSTimerPool::Service()));
  for (const char* field : {"LastRun", "NextRun"}) {
    pugi::xml_node e = timers.sequenceElement(types("TIPSTimer"), field);
    ASSERT_TRUE(e) << field;
    EXPECT_EQ(Wsdl::resolve(e, e.attribute("type").value()), xsd("dateTime"));
    EXPECT_STREQ(e.attribute("nillable").value(), "true");
  }
}

TEST(Wsdl, RenamedPropertiesAndParametersTravelUnderTheirXmlNames) {
  struct Case {
    const ServiceInfo& service;
    const char* record;
    const char* xmlName;
  };
  for (const Case& c : {Case{IIPSTimerPool::Service(), "TIPSTimer", "Name"},
                        Case{IIPSSOAPServer::Service(), "TIPSMessage", "Message"},
                        Case{IIPSVariableManager::Service(), "TIPSValueAssociation", "Name"}}) {
    SCOPED_TRACE(c.record);
    const Wsdl w(Wsdl::of(c.service));
    // The element must exist under its XML name, and the same name with a trailing "_" must not.
    EXPECT_TRUE(w.sequenceElement(types(c.record), c.xmlName));
    EXPECT_FALSE(w.sequenceElement(types(c.record), std::string(c.xmlName) + "_"));
  }
  const Wsdl objects(Wsdl::of(IIPSObjectManager::Service()));
  EXPECT_EQ(objects.partType("SetNameRequest", "Name"), xsd("string"));
  EXPECT_FALSE(objects.part("SetNameRequest", "Name_"));
  EXPECT_EQ(objects.partType("SetReadOnlyRequest", "ReadOnly"), xsd("boolean"));
  // Searching by the name attribute alone finds the portType operation. Its parameterOrder lists
  // the parameters' XML names, separated by spaces.
  EXPECT_STREQ(objects.portType()
                   .find_child_by_attribute("name", "GetObjectIDByName")
                   .attribute("parameterOrder")
                   .value(),
               "Name ParentID");
}

// The instance header travels in a message of its own, with one typed part,
// that the binding's soap:header names on every input of a module service;
// the request message and the parameter order hold the parameters alone, and
// the body takes all of them (no "parts", which Mono reads as one part "").
TEST(Wsdl, ModuleServicesCarryTheInstanceHeaderOnEveryInput) {
  const Name header{"urn:UIPSModuleTypes", "TIDHeader"};
  for (const ServiceRegistration* s : Registry::instance().services()) {
    SCOPED_TRACE(s->service->name);
    const Wsdl w(*s);
    for (const OperationInfo& op : s->service->operations) {
      SCOPED_TRACE(op.name);
      std::vector<std::string> params;
      for (const ParamInfo& p : op.params)
        params.push_back(Registry::paramXmlName(*s, op.name, p.name));
      const std::string request = std::string(op.name) + "Request";
      std::vector<std::string> parts;
      for (pugi::xml_node part : Wsdl::children(w.message(request), kWsdlNs, "part"))
        parts.push_back(part.attribute("name").value());
      // The request message holds exactly the parameters in order, so the header never appears as
      // one of its parts.
      EXPECT_EQ(parts, params);
      EXPECT_EQ(Wsdl::named(Wsdl::children(w.portType(), kWsdlNs, "operation"), op.name)
                    .attribute("parameterOrder")
                    .value(),
                join(params));
      pugi::xml_node input = Wsdl::child(w.bindingOperation(op.name), kWsdlNs, "input");
      ASSERT_TRUE(input);
      const pugi::xml_attribute bodyParts = Wsdl::child(input, kSoapNs, "body").attribute("parts");
      EXPECT_FALSE(bodyParts) << bodyParts.value();
      const auto headers = Wsdl::children(input, kSoapNs, "header");
      ASSERT_EQ(headers.size(), s->headers.size());
      // A service without headers has no soap:header on its inputs and needs no further checks.
      // The two module services below each have one.
      if (headers.empty()) continue;

      pugi::xml_node h = headers[0];
      EXPECT_STREQ(h.attribute("use").value(), "encoded");
      EXPECT_EQ(h.attribute("encodingStyle").value(), kEnc);
      EXPECT_EQ(h.attribute("namespace").value(), header.ns);
      const Name message = Wsdl::resolve(h, h.attribute("message").value());
      // The header message is named TIDHeader in the service's own namespace, while its type lives
      // in urn:UIPSModuleTypes.
      EXPECT_EQ(message, (Name{s->ns, header.local}));
      EXPECT_STREQ(h.attribute("part").value(), "TIDHeader");
      const auto headerParts = Wsdl::children(w.message(message.local), kWsdlNs, "part");
      ASSERT_EQ(headerParts.size(), 1u);
      pugi::xml_node part = headerParts[0];
      EXPECT_STREQ(part.attribute("name").value(), "TIDHeader");
      // The part is typed rather than referring to an element, in line with rpc/encoded.
      EXPECT_FALSE(part.attribute("element"));
      const Name type = Wsdl::resolve(part, part.attribute("type").value());
      EXPECT_EQ(type, header);
      // The header record holds exactly one field, ID, of type xsd:int. WsdlSchemaTest relies on
      // that type when it rejects text.
      EXPECT_EQ(w.sequence(type), (std::vector<std::pair<std::string, Name>>{{"ID", xsd("int")}}));
      // The header entry's element, for schema validators and zeep.
      pugi::xml_node element = w.declaration(header, "element");
      ASSERT_TRUE(element);
      EXPECT_EQ(Wsdl::resolve(element, element.attribute("type").value()), header);
    }
  }
  EXPECT_EQ(Registry::instance().serviceByName("IIPSQuillfern")->headers.size(), 1u);
  EXPECT_EQ(Registry::instance().serviceByName("IIPSModule")->headers.size(), 1u);
}

// Every schema imports the encoding's schema from the file beside the
// document, which names no location and nothing of its own namespace, so
// that no toolkit goes looking for it on the internet.
TEST(Wsdl, EncodingSchemaComesFromBesideTheDocument) {
  for (const ServiceRegistration* s : Registry::instance().services()) {
    SCOPED_TRACE(s->service->name);
    const Wsdl w(*s);
    for (pugi::xml_node schema : w.schemas()) {
      // Counted per schema part: each part must import the encoding namespace exactly once.
      std::size_t encodingImports = 0;
      for (pugi::xml_node import : Wsdl::children(schema, kXsd, "import")) {
        if (import.attribute("namespace").value() != kEnc) continue;
        ++encodingImports;
        // The location must be exactly the bare file name, resolved relative to the document.
        EXPECT_STREQ(import.attribute("schemaLocation").value(), kEncodingSchemaFile);
      }
      EXPECT_EQ(encodingImports, 1u);
    }
  }
  pugi::xml_document doc;
  const std::string text = BuildEncodingSchema();
  ASSERT_TRUE(doc.load_string(text.c_str()));
  const pugi::xml_node schema = doc.document_element();
  EXPECT_EQ(Wsdl::nameOf(schema), (Name{std::string(kXsd), "schema"}));
  EXPECT_EQ(schema.attribute("targetNamespace").value(), kEnc);
  // Without an element name, find_child_by_attribute matches any child whose name attribute is
  // that type.
  for (const char* type : {"Array", "Struct", "base64", "string", "int", "unsignedShort"})
    EXPECT_TRUE(schema.find_child_by_attribute("name", type)) << type;
  EXPECT_TRUE(schema.find_child_by_attribute("xsd:attribute", "name", "arrayType"));
  // Only the schema's own namespace and XML Schema's are named.
  for (const pugi::xpath_node& n : schema.select_nodes("//@*")) {
    const std::string_view value = n.attribute().value();
    if (value.find(':') == std::string_view::npos) continue;
    const std::string_view prefix = value.substr(0, value.find(':'));
    EXPECT_TRUE(prefix == "xsd" || value == kEnc || value == kXsd)
        << n.attribute().name() << '=' << value;
  }
  // With no import or include anywhere, the encoding schema pulls in nothing beyond itself.
  EXPECT_FALSE(schema.select_node("//*[local-name()='import' or local-name()='include']"));
}

TEST(Wsdl, BindingNamesTheServiceNamespaceAndSoapActions) {
  for (const ServiceRegistration* s : Registry::instance().services()) {
    SCOPED_TRACE(s->service->name);
    const Wsdl w(*s);
    EXPECT_EQ(std::string(w.root().attribute("targetNamespace").value()), s->ns);
    pugi::xml_node soapBinding = Wsdl::child(w.binding(), kSoapNs, "binding");
    EXPECT_STREQ(soapBinding.attribute("style").value(), "rpc");
    for (const OperationInfo& op : s->service->operations) {
      pugi::xml_node operation = w.bindingOperation(op.name);
      ASSERT_TRUE(operation) << op.name;
      EXPECT_EQ(Wsdl::child(operation, kSoapNs, "operation").attribute("soapAction").value(),
                Registry::soapAction(*s, op.name));
      for (const char* direction : {"input", "output"}) {
        pugi::xml_node body =
            Wsdl::child(Wsdl::child(operation, kWsdlNs, direction), kSoapNs, "body");
        EXPECT_STREQ(body.attribute("use").value(), "encoded") << op.name << ' ' << direction;
        EXPECT_EQ(std::string(body.attribute("encodingStyle").value()), kEnc);
        EXPECT_EQ(std::string(body.attribute("namespace").value()), s->ns);
      }
    }
    pugi::xml_node address =
        Wsdl::child(Wsdl::child(Wsdl::child(w.root(), kWsdlNs, "service"), kWsdlNs, "port"),
                    kSoapNs, "address");
    EXPECT_STREQ(address.attribute("location").value(), kLocation);
  }
}

// Every name a document refers to is defined in it: messages and their parts'
// types, the record fields' types, the arrays' item types; and its operations
// are the declared ones, in order, each with its in-out parameters answered.
TEST(Wsdl, EveryServiceDocumentIsSelfContained) {
  // The registry must hold exactly 14 services, so registering another one means changing this
  // count.
  ASSERT_EQ(Registry::instance().services().size(), 14u);
  for (const ServiceRegistration* s : Registry::instance().services()) {
    SCOPED_TRACE(s->service->name);
    const Wsdl w(*s);
    const auto portOps = Wsdl::children(w.portType(), kWsdlNs, "operation");
    const auto bindingOps = Wsdl::children(w.binding(), kWsdlNs, "operation");
    // portType and binding must list the operations in the same order as the service's
    // declaration, so index i refers to the same operation in all three.
    ASSERT_EQ(portOps.size(), s->service->operations.size());
    ASSERT_EQ(bindingOps.size(), portOps.size());
    for (std::size_t i = 0; i < portOps.size(); ++i) {
      const OperationInfo& op = s->service->operations[i];
      EXPECT_STREQ(portOps[i].attribute("name").value(), op.name);
      EXPECT_STREQ(bindingOps[i].attribute("name").value(), op.name);
      for (const char* direction : {"input", "output"}) {
        pugi::xml_node io = Wsdl::child(portOps[i], kWsdlNs, direction);
        const Name message = Wsdl::resolve(io, io.attribute("message").value());
        // Both the input and output messages must be in the service's own namespace.
        EXPECT_EQ(message.ns, s->ns);
        pugi::xml_node m = w.message(message.local);
        ASSERT_TRUE(m) << message;
        for (pugi::xml_node part : Wsdl::children(m, kWsdlNs, "part"))
          EXPECT_TRUE(w.defines(Wsdl::resolve(part, part.attribute("type").value())))
              << message << ' ' << part.attribute("name").value();
      }
      const std::string answer = std::string(op.name) + "Response";
      // The response has a result part only when the operation has a result type. It has a part
      // for a parameter only when that parameter is in-out.
      EXPECT_EQ(bool(w.part(answer, kResultPartName)), op.result != nullptr) << op.name;
      for (const ParamInfo& p : op.params)
        EXPECT_EQ(bool(w.part(answer, p.name)), p.inOut) << op.name << ' ' << p.name;
    }
    for (pugi::xml_node schema : w.schemas()) {
      // Every typed element in the schemas, at any depth, must refer to a defined type.
      for (const pugi::xpath_node& e : schema.select_nodes(".//*[local-name()='element'][@type]"))
        EXPECT_TRUE(w.defines(Wsdl::resolve(e.node(), e.node().attribute("type").value())))
            << e.node().attribute("name").value();
      for (const pugi::xpath_node& a : schema.select_nodes(".//*[local-name()='attribute']")) {
        const std::string arrayType = xml::attribute(a.node(), kWsdlNs, "arrayType").value();
        // The item type is the text up to '['. For example, "xsd:unsignedShort[]" becomes
        // "xsd:unsignedShort".
        EXPECT_TRUE(w.defines(Wsdl::resolve(a.node(), arrayType.substr(0, arrayType.find('[')))))
            << arrayType;
      }
    }
  }
}

TEST(Wsdl, InOutParametersAreAnsweredToo) {
  const Wsdl w(Wsdl::of(IIPSVariableManager::Service()));
  // The in-out parameter Base64Encoded appears as a boolean in both the request and the response,
  // beside the string result.
  EXPECT_EQ(w.partType("ReadVariableStringExRequest", "Base64Encoded"), xsd("boolean"));
  EXPECT_EQ(w.partType("ReadVariableStringExResponse", "Base64Encoded"), xsd("boolean"));
  EXPECT_EQ(w.partType("ReadVariableStringExResponse", kResultPartName), xsd("string"));
}
