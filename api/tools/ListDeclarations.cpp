// Prints every service interface, record, enumeration and list of the server
// API as the declaration macros spell them in C++, read from the run-time
// descriptions, so that one checked-in file shows every signature and every
// XML name that differs from the C++ one: a service's namespace, a type's
// when it is not the kernel's, and renamed parameters and properties.
//
// Services come in registration order, each interface followed by the types
// it uses first (depth first, in declared order); types no operation reaches
// close the listing.
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/soap/Declare.h"
#include "api/soap/Registry.h"

using namespace pelvane;

namespace {

constexpr const char* kUpdateCommand = "build/api/list-declarations > api/Declarations.txt";

bool isObject(const TypeInfo& t) {
  return t.kind == Kind::Record || t.kind == Kind::DateTime;
}

// The declared C++ type itself, as written in a declaration list.
std::string declared(const TypeInfo& t) {
  switch (t.kind) {
    case Kind::UShort:
      return "uint16_t";
    case Kind::Int:
      return "int32_t";
    case Kind::UInt:
      return "uint32_t";
    case Kind::Double:
      return "double";
    case Kind::Boolean:
      return "bool";
    case Kind::String:
      return "std::u16string";
    case Kind::DateTime:
      return "TXSDateTime";
    case Kind::Variant:
      return "Variant";
    case Kind::Enum:
    case Kind::Record:
    case Kind::List:
      return t.name;
  }
  throw std::logic_error(std::string("type ") + t.name + " has no known kind");
}

// FieldT: objects are owned references.
std::string field(const TypeInfo& t) {
  return isObject(t) ? "std::unique_ptr<" + declared(t) + ">" : declared(t);
}

// ParamT: in-out by reference to the field; objects by pointer, numbers and
// enumerations by value, the rest by const reference.
std::string param(const ParamInfo& p) {
  const TypeInfo& t = *p.type;
  if (p.inOut) return field(t) + "&";
  if (isObject(t)) return "const " + declared(t) + "*";
  switch (t.kind) {
    case Kind::String:
    case Kind::Variant:
    case Kind::List:
      return "const " + declared(t) + "&";
    default:
      return declared(t);
  }
}

// The base a list is declared on: records are held in an owning list.
std::string listBase(const TypeInfo& list) {
  const TypeInfo& e = *list.element;
  if (e.kind == Kind::DateTime)
    throw std::logic_error(std::string("list ") + list.name +
                           " holds date-times, which no list declaration macro spells");
  if (e.kind == Kind::Record) return "ObjectList<" + declared(e) + ">";
  return "std::vector<" + declared(e) + ">";
}

bool isDeclared(const TypeInfo& t) {
  return t.kind == Kind::Enum || t.kind == Kind::Record || t.kind == Kind::List;
}

class Listing {
 public:
  Listing(std::ostream& out, const Registry& registry) : out_(out), registry_(registry) {}

  void service(const ServiceRegistration& s) {
    const ServiceInfo& info = *s.service;
    out_ << "\n// ---- " << info.name << "\n\n";
    out_ << "class " << info.name << " : public IInvokable {\n";
    out_ << "  static constexpr const char* Guid = \"" << info.guid << "\";\n";
    out_ << "  static constexpr const char* Namespace = \"" << s.ns << "\";\n";
    for (const OperationInfo& op : info.operations) {
      out_ << "  virtual " << (op.result ? field(*op.result) : "void") << " " << op.name << "(";
      for (std::size_t i = 0; i < op.params.size(); ++i) {
        const ParamInfo& p = op.params[i];
        out_ << (i ? ", " : "") << param(p) << " " << p.name << travelsAs(p.xmlName);
      }
      out_ << ") = 0;\n";
    }
    out_ << "};\n";
    for (const OperationInfo& op : info.operations) {
      for (const ParamInfo& p : op.params) type(*p.type);
      if (op.result) type(*op.result);
    }
    for (const HeaderRegistration& h : s.headers) type(*h.type);
  }

  void unreached(const std::vector<const TypeRegistration*>& types) {
    bool any = false;
    for (const TypeRegistration* t : types) {
      if (!isDeclared(*t->type) || listed_.contains(t->type)) continue;
      if (!any) out_ << "\n// ---- registered, used by no operation\n";
      any = true;
      type(*t->type);
    }
  }

 private:
  static std::string travelsAs(const char* xmlName) {
    return xmlName ? std::string(" /* as ") + xmlName + " */" : "";
  }

  void type(const TypeInfo& t) {
    if (!isDeclared(t) || !listed_.insert(&t).second) return;
    out_ << "\n";
    if (const std::optional<XmlName> xml = registry_.typeXml(t); xml && xml->ns != kKernelTypes)
      out_ << "// in " << xml->ns << "\n";
    switch (t.kind) {
      case Kind::Enum:
        out_ << "enum " << t.name << " : uint8_t {";
        for (std::size_t i = 0; i < t.members.size(); ++i) out_ << (i ? ", " : " ") << t.members[i];
        out_ << " };\n";
        return;
      case Kind::List:
        out_ << "struct " << t.name << " : " << listBase(t) << " {};\n";
        type(*t.element);
        return;
      default:
        out_ << "class " << t.name << " : public " << (t.base ? t.base->name : "TRemotable")
             << " {\n";
        for (const PropertyInfo& p : t.properties)
          out_ << "  " << field(*p.type) << " " << p.name << travelsAs(p.xmlName) << ";\n";
        out_ << "};\n";
        for (const PropertyInfo& p : t.properties) type(*p.type);
        return;
    }
  }

  std::ostream& out_;
  const Registry& registry_;
  std::set<const TypeInfo*> listed_;
};

}  // namespace

int main() {
  try {
    const Registry& registry = Registry::instance();
    std::cout << "// Every service, record, enumeration and list of the server API as declared"
                 " in C++ (namespace pelvane).\n// Generated from the declarations; update with: "
              << kUpdateCommand << "\n";
    Listing listing(std::cout, registry);
    for (const ServiceRegistration* s : registry.services()) listing.service(*s);
    listing.unreached(registry.types());
    std::cout.flush();
    if (!std::cout) {
      std::cerr << "list-declarations: writing the listing failed\n";
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "list-declarations: " << e.what() << "\n";
    return 1;
  }
}
