#include "api/soap/Wsdl.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "api/soap/RecordProperties.h"
#include "api/soap/XmlNames.h"

namespace pelvane {

namespace {

// pugixml takes values as NUL-terminated texts.
const std::string kWsdlNs(xml::kWsdlNs);
const std::string kSoapBindingNs(xml::kWsdlSoapNs);
const std::string kHttpTransport(xml::kSoapOverHttp);
const std::string kXsdNs(xml::kXsdNs);
const std::string kEncodingNs(xml::kEncodingNs);

bool isNamed(const TypeInfo& t) {
  return t.kind == Kind::Record || t.kind == Kind::Enum || t.kind == Kind::List;
}

const TypeRegistration& registered(const TypeInfo& t) {
  if (const TypeRegistration* reg = Registry::instance().type(t)) return *reg;
  throw std::logic_error(std::string("type ") + t.name + " is not registered");
}

// Values that may travel as xsi:nil.
bool nillable(const TypeInfo& t) {
  return t.kind == Kind::Record || t.kind == Kind::DateTime || t.kind == Kind::Variant;
}

std::string saved(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

pugi::xml_document startDocument() {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  return doc;
}

class WsdlWriter {
 public:
  explicit WsdlWriter(const ServiceRegistration& service);
  std::string write(std::string_view location);

 private:
  void use(const TypeInfo& t);
  const std::string& prefixOf(const std::string& ns);
  // "xsd:int", "ns1:TIPSObject": the qualified XML type of any kind.
  std::string typeRef(const TypeInfo& t);

  void writeSchemas(pugi::xml_node definitions);
  void writeRecord(pugi::xml_node schema, const TypeRegistration& reg);
  void writeList(pugi::xml_node schema, const TypeRegistration& reg);
  void writeEnum(pugi::xml_node schema, const TypeRegistration& reg);
  void writeMessages(pugi::xml_node definitions);
  void writePortType(pugi::xml_node definitions);
  void writeBinding(pugi::xml_node definitions);
  // The names of an operation's parameters, space-separated, in order.
  std::string parameterOrder(const OperationInfo& op) const;
  void writeBody(pugi::xml_node parent);

  const ServiceRegistration& service_;
  std::vector<const TypeRegistration*> types_;
  std::unordered_set<const TypeInfo*> seen_;
  std::vector<std::pair<std::string, std::string>> prefixes_;  // (namespace, prefix)
};

WsdlWriter::WsdlWriter(const ServiceRegistration& service) : service_(service) {
  for (const OperationInfo& op : service.service->operations) {
    for (const ParamInfo& p : op.params) use(*p.type);
    if (op.result) use(*op.result);
  }
  for (const HeaderRegistration& h : service.headers) use(*h.type);
  prefixes_.emplace_back(service.ns, "tns");
  for (const TypeRegistration* reg : types_) prefixOf(reg->xml.ns);
}

void WsdlWriter::use(const TypeInfo& t) {
  if (!isNamed(t) || !seen_.insert(&t).second) return;
  types_.push_back(&registered(t));
  if (t.kind == Kind::List) use(*t.element);
  if (t.kind == Kind::Record)
    forEachProperty(t, [this](const DeclaredProperty& p) { use(p.type()); });
}

const std::string& WsdlWriter::prefixOf(const std::string& ns) {
  for (const auto& [bound, prefix] : prefixes_)
    if (bound == ns) return prefix;
  prefixes_.emplace_back(ns, "ns" + std::to_string(prefixes_.size()));
  return prefixes_.back().second;
}

std::string WsdlWriter::typeRef(const TypeInfo& t) {
  if (isNamed(t)) {
    const TypeRegistration& reg = registered(t);
    return prefixOf(reg.xml.ns) + ':' + reg.xml.name;
  }
  // A variant says its own type on the wire; every other simple kind is
  // named after its XML Schema type.
  return t.kind == Kind::Variant ? "xsd:anyType" : std::string("xsd:") + t.name;
}

std::string WsdlWriter::write(std::string_view location) {
  pugi::xml_document doc = startDocument();
  const std::string name = service_.service->name;
  pugi::xml_node definitions = doc.append_child("wsdl:definitions");
  definitions.append_attribute("name") = (name + "Service").c_str();
  definitions.append_attribute("targetNamespace") = service_.ns.c_str();
  definitions.append_attribute("xmlns:wsdl") = kWsdlNs.c_str();
  definitions.append_attribute("xmlns:soap") = kSoapBindingNs.c_str();
  definitions.append_attribute("xmlns:xsd") = kXsdNs.c_str();
  definitions.append_attribute("xmlns:soapenc") = kEncodingNs.c_str();
  for (const auto& [ns, prefix] : prefixes_)
    definitions.append_attribute(("xmlns:" + prefix).c_str()) = ns.c_str();

  writeSchemas(definitions);
  writeMessages(definitions);
  writePortType(definitions);
  writeBinding(definitions);

  pugi::xml_node port = definitions.append_child("wsdl:service");
  port.append_attribute("name") = (name + "Service").c_str();
  port = port.append_child("wsdl:port");
  port.append_attribute("name") = (name + "Port").c_str();
  port.append_attribute("binding") = ("tns:" + name + "Binding").c_str();
  port.append_child("soap:address").append_attribute("location") = std::string(location).c_str();

  return saved(doc);
}

void WsdlWriter::writeSchemas(pugi::xml_node definitions) {
  pugi::xml_node types = definitions.append_child("wsdl:types");
  std::vector<std::string> namespaces;
  auto addNamespace = [&](const std::string& ns) {
    if (std::find(namespaces.begin(), namespaces.end(), ns) == namespaces.end())
      namespaces.push_back(ns);
  };
  for (const TypeRegistration* reg : types_) addNamespace(reg->xml.ns);
  for (const HeaderRegistration& h : service_.headers) addNamespace(h.xml.ns);

  for (const std::string& ns : namespaces) {
    pugi::xml_node schema = types.append_child("xsd:schema");
    schema.append_attribute("targetNamespace") = ns.c_str();
    // Types refer to the encoding's array and to each other across namespaces.
    // The encoding's schema is named by a location beside the document, which
    // the stand-in serves and `pelvane-cli wsdl --all` writes: without one,
    // zeep and kdwsdl2cpp fetch it from the internet, and zeep fails without.
    pugi::xml_node encoding = schema.append_child("xsd:import");
    encoding.append_attribute("namespace") = kEncodingNs.c_str();
    encoding.append_attribute("schemaLocation") = kEncodingSchemaFile;
    for (const std::string& other : namespaces)
      if (other != ns)
        schema.append_child("xsd:import").append_attribute("namespace") = other.c_str();
    for (const TypeRegistration* reg : types_) {
      if (reg->xml.ns != ns) continue;
      switch (reg->type->kind) {
        case Kind::Record:
          writeRecord(schema, *reg);
          break;
        case Kind::List:
          writeList(schema, *reg);
          break;
        default:
          writeEnum(schema, *reg);
      }
    }
    // The element a header entry travels as, for schema validators and for
    // zeep, which builds header values from it; the header part names its
    // type, as encoded parts do (Mono refuses an encoded part's element).
    for (const HeaderRegistration& h : service_.headers) {
      if (h.xml.ns != ns) continue;
      pugi::xml_node element = schema.append_child("xsd:element");
      element.append_attribute("name") = h.xml.name.c_str();
      element.append_attribute("type") = typeRef(*h.type).c_str();
    }
  }
}

void WsdlWriter::writeRecord(pugi::xml_node schema, const TypeRegistration& reg) {
  pugi::xml_node type = schema.append_child("xsd:complexType");
  type.append_attribute("name") = reg.xml.name.c_str();
  pugi::xml_node sequence = type.append_child("xsd:sequence");
  // In the order they travel: the bases' properties first.
  forEachProperty(*reg.type, [&](const DeclaredProperty& p) {
    pugi::xml_node element = sequence.append_child("xsd:element");
    element.append_attribute("name") =
        std::string(xmlNameOf(p, Registry::instance().type(p.owner))).c_str();
    element.append_attribute("type") = typeRef(p.type()).c_str();
    if (nillable(p.type())) element.append_attribute("nillable") = "true";
  });
}

void WsdlWriter::writeList(pugi::xml_node schema, const TypeRegistration& reg) {
  pugi::xml_node type = schema.append_child("xsd:complexType");
  type.append_attribute("name") = reg.xml.name.c_str();
  pugi::xml_node restriction =
      type.append_child("xsd:complexContent").append_child("xsd:restriction");
  restriction.append_attribute("base") = "soapenc:Array";
  pugi::xml_node attribute = restriction.append_child("xsd:attribute");
  attribute.append_attribute("ref") = "soapenc:arrayType";
  attribute.append_attribute("wsdl:arrayType") = (typeRef(*reg.type->element) + "[]").c_str();
}

void WsdlWriter::writeEnum(pugi::xml_node schema, const TypeRegistration& reg) {
  pugi::xml_node type = schema.append_child("xsd:simpleType");
  type.append_attribute("name") = reg.xml.name.c_str();
  pugi::xml_node restriction = type.append_child("xsd:restriction");
  restriction.append_attribute("base") = "xsd:string";
  for (const char* member : reg.type->members)
    restriction.append_child("xsd:enumeration").append_attribute("value") = member;
}

void WsdlWriter::writeMessages(pugi::xml_node definitions) {
  auto message = [definitions](const std::string& name) mutable {
    pugi::xml_node m = definitions.append_child("wsdl:message");
    m.append_attribute("name") = name.c_str();
    return m;
  };
  auto part = [this](pugi::xml_node message, const std::string& name, const TypeInfo& type) {
    pugi::xml_node p = message.append_child("wsdl:part");
    p.append_attribute("name") = name.c_str();
    p.append_attribute("type") = typeRef(type).c_str();
  };
  // Each header in a message of its own, which the binding's soap:header
  // names: a header part inside the request message, left out of the body
  // with soap:body parts, is read by gSOAP and suds alone; Mono and .NET take
  // parts="" for one part named "", and KDSoap, NuSOAP, SOAP::Lite and Axis
  // put the header into the body.
  for (const HeaderRegistration& h : service_.headers)
    part(message(h.xml.name), h.xml.name, *h.type);
  for (const OperationInfo& op : service_.service->operations) {
    pugi::xml_node input = message(std::string(op.name) + "Request");
    for (const ParamInfo& p : op.params)
      part(input, Registry::paramXmlName(service_, op.name, p.name), *p.type);

    pugi::xml_node output = message(std::string(op.name) + "Response");
    if (op.result) part(output, kResultPartName, *op.result);
    for (const ParamInfo& p : op.params)
      if (p.inOut) part(output, Registry::paramXmlName(service_, op.name, p.name), *p.type);
  }
}

void WsdlWriter::writePortType(pugi::xml_node definitions) {
  pugi::xml_node portType = definitions.append_child("wsdl:portType");
  portType.append_attribute("name") = service_.service->name;
  for (const OperationInfo& op : service_.service->operations) {
    pugi::xml_node operation = portType.append_child("wsdl:operation");
    operation.append_attribute("name") = op.name;
    const std::string order = parameterOrder(op);
    if (!order.empty()) operation.append_attribute("parameterOrder") = order.c_str();
    operation.append_child("wsdl:input").append_attribute("message") =
        ("tns:" + std::string(op.name) + "Request").c_str();
    operation.append_child("wsdl:output").append_attribute("message") =
        ("tns:" + std::string(op.name) + "Response").c_str();
  }
}

std::string WsdlWriter::parameterOrder(const OperationInfo& op) const {
  std::string order;
  for (const ParamInfo& p : op.params)
    order += (order.empty() ? "" : " ") + Registry::paramXmlName(service_, op.name, p.name);
  return order;
}

void WsdlWriter::writeBody(pugi::xml_node parent) {
  pugi::xml_node body = parent.append_child("soap:body");
  body.append_attribute("use") = "encoded";
  body.append_attribute("encodingStyle") = kEncodingNs.c_str();
  body.append_attribute("namespace") = service_.ns.c_str();
}

void WsdlWriter::writeBinding(pugi::xml_node definitions) {
  const std::string name = service_.service->name;
  pugi::xml_node binding = definitions.append_child("wsdl:binding");
  binding.append_attribute("name") = (name + "Binding").c_str();
  binding.append_attribute("type") = ("tns:" + name).c_str();
  pugi::xml_node soapBinding = binding.append_child("soap:binding");
  soapBinding.append_attribute("style") = "rpc";
  soapBinding.append_attribute("transport") = kHttpTransport.c_str();

  for (const OperationInfo& op : service_.service->operations) {
    pugi::xml_node operation = binding.append_child("wsdl:operation");
    operation.append_attribute("name") = op.name;
    pugi::xml_node soapOperation = operation.append_child("soap:operation");
    soapOperation.append_attribute("soapAction") = Registry::soapAction(service_, op.name).c_str();
    soapOperation.append_attribute("style") = "rpc";

    pugi::xml_node input = operation.append_child("wsdl:input");
    writeBody(input);
    // Module services learn the instance from the header of every call.
    for (const HeaderRegistration& h : service_.headers) {
      pugi::xml_node header = input.append_child("soap:header");
      header.append_attribute("message") = ("tns:" + h.xml.name).c_str();
      header.append_attribute("part") = h.xml.name.c_str();
      header.append_attribute("use") = "encoded";
      header.append_attribute("encodingStyle") = kEncodingNs.c_str();
      header.append_attribute("namespace") = h.xml.ns.c_str();
    }
    writeBody(operation.append_child("wsdl:output"));
  }
}

void attribute(pugi::xml_node parent, const char* name, const char* type) {
  pugi::xml_node a = parent.append_child("xsd:attribute");
  a.append_attribute("name") = name;
  a.append_attribute("type") = type;
}

// Attributes of any namespace in `which` ("##any", "##other"), unchecked.
void anyAttribute(pugi::xml_node type, const char* which) {
  pugi::xml_node any = type.append_child("xsd:anyAttribute");
  any.append_attribute("namespace") = which;
  any.append_attribute("processContents") = "lax";
}

}  // namespace

// Nothing in it refers to its own namespace, not even by a type or ref: zeep
// imports that namespace from its URL on every such reference in a schema
// that has not imported it, and a schema cannot import its own.
std::string BuildEncodingSchema() {
  pugi::xml_document doc = startDocument();
  pugi::xml_node schema = doc.append_child("xsd:schema");
  schema.append_attribute("xmlns:xsd") = kXsdNs.c_str();
  schema.append_attribute("targetNamespace") = kEncodingNs.c_str();

  attribute(schema, "root", "xsd:boolean");
  // "xsd:int[3]", "[2]": an array's type and coordinates are texts.
  for (const char* name : {"arrayType", "offset", "position"})
    attribute(schema, name, "xsd:string");

  // Arrays and structs hold any elements and take their attributes, the
  // ones above, id and href among them, from any namespace.
  for (const char* name : {"Array", "Struct"}) {
    pugi::xml_node type = schema.append_child("xsd:complexType");
    type.append_attribute("name") = name;
    pugi::xml_node any = type.append_child("xsd:sequence").append_child("xsd:any");
    any.append_attribute("namespace") = "##any";
    any.append_attribute("minOccurs") = "0";
    any.append_attribute("maxOccurs") = "unbounded";
    any.append_attribute("processContents") = "lax";
    anyAttribute(type, "##any");
  }

  // base64 is the encoding's own name for base64Binary.
  pugi::xml_node base64 = schema.append_child("xsd:simpleType");
  base64.append_attribute("name") = "base64";
  base64.append_child("xsd:restriction").append_attribute("base") = "xsd:base64Binary";

  // Each simple type of XML Schema under its own name, as an encoded value
  // that may be a multi-reference one (id) or refer to one (href).
  for (const char* simple : {"string",
                             "boolean",
                             "float",
                             "double",
                             "decimal",
                             "duration",
                             "dateTime",
                             "time",
                             "date",
                             "gYearMonth",
                             "gYear",
                             "gMonthDay",
                             "gDay",
                             "gMonth",
                             "hexBinary",
                             "base64Binary",
                             "anyURI",
                             "QName",
                             "NOTATION",
                             "normalizedString",
                             "token",
                             "language",
                             "Name",
                             "NMTOKEN",
                             "NMTOKENS",
                             "NCName",
                             "ID",
                             "IDREF",
                             "IDREFS",
                             "ENTITY",
                             "ENTITIES",
                             "integer",
                             "nonPositiveInteger",
                             "negativeInteger",
                             "long",
                             "int",
                             "short",
                             "byte",
                             "nonNegativeInteger",
                             "unsignedLong",
                             "unsignedInt",
                             "unsignedShort",
                             "unsignedByte",
                             "positiveInteger"}) {
    pugi::xml_node type = schema.append_child("xsd:complexType");
    type.append_attribute("name") = simple;
    pugi::xml_node extension = type.append_child("xsd:simpleContent").append_child("xsd:extension");
    extension.append_attribute("base") = (std::string("xsd:") + simple).c_str();
    attribute(extension, "id", "xsd:ID");
    attribute(extension, "href", "xsd:anyURI");
    anyAttribute(extension, "##other");
  }
  return saved(doc);
}

std::string BuildWsdl(const ServiceRegistration& service, std::string_view location) {
  return WsdlWriter(service).write(location);
}

}  // namespace pelvane
