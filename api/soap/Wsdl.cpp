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
  // The names of an operation's request parts, space-separated: its
  // parameters in order, then with `headers` the header parts.
  std::string requestParts(const OperationInfo& op, bool headers) const;
  pugi::xml_node writeBody(pugi::xml_node parent);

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
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";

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

  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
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
    schema.append_child("xsd:import").append_attribute("namespace") = kEncodingNs.c_str();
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
    // The element a header entry travels as, for schema validators; the
    // binding's header part names its type, as encoded parts do.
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
  auto part = [this](pugi::xml_node message, const std::string& name, const TypeInfo& type) {
    pugi::xml_node p = message.append_child("wsdl:part");
    p.append_attribute("name") = name.c_str();
    p.append_attribute("type") = typeRef(type).c_str();
  };
  for (const OperationInfo& op : service_.service->operations) {
    pugi::xml_node input = definitions.append_child("wsdl:message");
    input.append_attribute("name") = (std::string(op.name) + "Request").c_str();
    for (const ParamInfo& p : op.params)
      part(input, Registry::paramXmlName(service_, op.name, p.name), *p.type);
    // The binding moves these parts to the header, so that a generator makes
    // each of them a parameter of the operation.
    for (const HeaderRegistration& h : service_.headers) part(input, h.xml.name, *h.type);

    pugi::xml_node output = definitions.append_child("wsdl:message");
    output.append_attribute("name") = (std::string(op.name) + "Response").c_str();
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
    const std::string order = requestParts(op, true);
    if (!order.empty()) operation.append_attribute("parameterOrder") = order.c_str();
    operation.append_child("wsdl:input").append_attribute("message") =
        ("tns:" + std::string(op.name) + "Request").c_str();
    operation.append_child("wsdl:output").append_attribute("message") =
        ("tns:" + std::string(op.name) + "Response").c_str();
  }
}

std::string WsdlWriter::requestParts(const OperationInfo& op, bool headers) const {
  std::string parts;
  auto add = [&parts](const std::string& name) { parts += (parts.empty() ? "" : " ") + name; };
  for (const ParamInfo& p : op.params) add(Registry::paramXmlName(service_, op.name, p.name));
  if (headers)
    for (const HeaderRegistration& h : service_.headers) add(h.xml.name);
  return parts;
}

pugi::xml_node WsdlWriter::writeBody(pugi::xml_node parent) {
  pugi::xml_node body = parent.append_child("soap:body");
  body.append_attribute("use") = "encoded";
  body.append_attribute("encodingStyle") = kEncodingNs.c_str();
  body.append_attribute("namespace") = service_.ns.c_str();
  return body;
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
    pugi::xml_node body = writeBody(input);
    // Module services learn the instance from the header of every call: its
    // part of the request message travels there, not in the body.
    if (!service_.headers.empty()) body.append_attribute("parts") = requestParts(op, false).c_str();
    for (const HeaderRegistration& h : service_.headers) {
      pugi::xml_node header = input.append_child("soap:header");
      header.append_attribute("message") = ("tns:" + std::string(op.name) + "Request").c_str();
      header.append_attribute("part") = h.xml.name.c_str();
      header.append_attribute("use") = "encoded";
      header.append_attribute("encodingStyle") = kEncodingNs.c_str();
      header.append_attribute("namespace") = h.xml.ns.c_str();
    }
    writeBody(operation.append_child("wsdl:output"));
  }
}

}  // namespace

std::string BuildWsdl(const ServiceRegistration& service, std::string_view location) {
  return WsdlWriter(service).write(location);
}

}  // namespace pelvane
