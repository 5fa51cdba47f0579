/*
 * Builds the XML text of a SOAP request for one operation: an envelope with its namespace
 * declarations, an optional header section with one entry per non-null header, and a body whose
 * operation element holds one child per declared parameter. RequestWriter owns the tree under
 * construction and the state every write shares: the prefix counter, the reference counter, the
 * records already written as multi-reference values, and a per-request cache of registry lookups.
 * Each value goes through writeValue, which dispatches by kind to records, date-times, lists,
 * variants or plain text. Body records become separate elements directly under the body and are
 * pointed to by href, while header records are written in place. A text holding a character XML
 * cannot carry is thrown as RefusedText, collects a path on its way out, and becomes an
 * EConvertError naming the parameter or header entry.
 */
#include "api/soap/Encoder.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "api/soap/Errors.h"
#include "api/soap/FloatText.h"
#include "api/soap/KindVisit.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Text.h"
#include "api/soap/VariantText.h"
#include "api/soap/XmlChars.h"
#include "api/soap/XmlNames.h"
#include "api/soap/XmlTree.h"

namespace pelvane {

namespace {

// VarArrayType of a variant array: the automation type code of an array of
// variants (array flag 0x2000 | variant 12). Readers only test for the
// attribute; the code tells a peer that each "V" child carries its own type.
constexpr const char* kVariantArrayCode = "8204";

using Id = XmlTree::Id;

// Where a value stands decides the names of records and date-times.
enum class Role { Parameter, Property, Item };

// The element on which new prefixes are declared (the body, or the header
// section), and whether records are written in place there (header entries)
// rather than as multi-reference values.
struct Scope {
  Id element;
  bool inPlace;
};

// Thrown when a type has no registration, so no XML name can be written for it.
[[noreturn]] void notRegistered(const TypeInfo& t) {
  throw ESOAPDomConvertError(std::string("Typ ") + t.name + " ist nicht registriert");
}

// Thrown when an object's runtime type is not a record kind or does not derive from the declared
// type.
[[noreturn]] void notRemotable(const TypeInfo& t) {
  throw ESOAPDomConvertError(std::string("Die Konvertierung von Klasse ") + t.name +
                             " zu SOAP wird nicht unterstützt - SOAP-Klassen müssen von "
                             "TRemotable abgeleitet worden sein");
}

// A text holding a character XML cannot carry, which would leave the request
// not well-formed. Thrown where the text is met; each holder it passes on the
// way out puts its name in front, and the top turns it into EConvertError.
struct RefusedText {
  uint32_t character;
  std::string path;  // ".Pass", "[3]", ...: from the holder to the text
};

// Returns the text unchanged, or throws RefusedText with the offending character and an empty path
// for the holders to fill in.
std::u16string_view checked(std::u16string_view text) {
  if (const auto c = FindNonXmlChar(text)) throw RefusedText{*c, {}};
  return text;
}

// Runs `write`; a text it refuses gets `step()` in front of its path. The
// step is made only then, so that writing pays nothing for it.
template <class Step, class Write>
void within(Step step, Write write) {
  // The exception is caught by non-const reference so the path grows in place, and the bare throw
  // rethrows that same object. Item 3 of property Pass therefore first gets "[3]", then ".Pass" in
  // front, giving ".Pass[3]".
  try {
    write();
  } catch (RefusedText& e) {
    e.path.insert(0, step());
    throw;
  }
}

// The step for list or variant-array position i, e.g. "[3]" for i = 3.
auto indexStep(std::size_t i) {
  return [i] { return '[' + std::to_string(i) + ']'; };
}

// Holder "Parameter Login" with path ".Pass" yields a message starting "Parameter Login.Pass:
// Zeichen ...".
[[noreturn]] void refused(const std::string& holder, const RefusedText& e) {
  throw EConvertError(holder + e.path + ": Zeichen " + CharacterName(e.character) +
                      " ist in XML nicht erlaubt");
}

// Picks the text by the C++ type stored in the slot. Strings are checked before UTF-8 conversion.
// An enumeration is stored as a uint8_t ordinal that indexes t.members, so ordinal 2 writes the
// third member's name, and an ordinal at or past the member count throws. Any other stored type
// reaches the last lambda and raises logic_error.
std::string simpleText(const TypeInfo& t, const void* slot) {
  return visitSlot(
      t, slot,
      Overloaded{
          [](const uint16_t& v) { return std::to_string(v); },
          [](const int32_t& v) { return std::to_string(v); },
          [](const uint32_t& v) { return std::to_string(v); },
          [](const double& v) { return floatText(v); },
          [](const bool& v) { return std::string(v ? "true" : "false"); },
          [](const std::u16string& v) { return toUtf8(checked(v)); },
          [&](const uint8_t& ordinal) {
            if (ordinal >= t.members.size())
              throw ESOAPDomConvertError("Ungültiger Ordinalwert " + std::to_string(ordinal) +
                                         " für Typ " + t.name);
            return std::string(t.members[ordinal]);
          },
          [](const auto&) -> std::string { throw std::logic_error("not a simple kind"); },
      });
}

// One request document under construction. Nothing outlives BuildRequest.
class RequestWriter {
 public:
  // Meant for a single call per writer, since the tree and counters are not reset.
  std::string build(const ServiceRegistration& service, const OperationInfo& op,
                    std::span<const ArgRef> args, std::span<TSOAPHeader* const> headers);

 private:
  void writeHeaderEntry(const TSOAPHeader& header, Id section);
  void writeValue(Id parent, std::string_view name, const TypeInfo& type, const void* slot,
                  const TRemotable* object, Role role, Scope scope);
  void writeRecord(Id parent, std::string_view name, const TypeInfo& declared,
                   const TRemotable* object, Role role, Scope scope);
  int writeMultiRef(const TRemotable& record, const TypeInfo& cls, std::string_view name, Role role,
                    Scope scope);
  void writeInPlace(Id parent, std::string_view name, const TRemotable& record, const TypeInfo& cls,
                    Scope scope);
  void writeProperties(Id element, const TRemotable& record, const TypeInfo& cls, Scope scope);
  void writeDateTime(Id parent, std::string_view name, const TRemotable* object, Role role);
  void writeList(Id parent, std::string_view name, const TypeInfo& type, const void* slot,
                 Scope scope);
  void writeVariant(Id parent, std::string_view name, const Variant& value);
  void addNil(Id parent, std::string_view name);

  // "xsd:int", "NS2:TIPSObjectType": the prefixed XML type name of any kind.
  std::string qualifiedType(const TypeInfo& type, Id scope);
  std::string qualifiedName(const XmlName& xml, Id scope) {
    return prefixOf(xml.ns, scope) + ':' + xml.name;
  }
  std::string prefixOf(const std::string& ns, Id declareOn);
  std::string newPrefix(Id scope);
  // Registry lookups go through this per-request cache so that long lists
  // take no lock per element.
  const TypeRegistration* registration(const TypeInfo& type);

  XmlTree doc_;
  // Set by build; multi-reference records are appended to this element.
  Id body_ = XmlTree::None;
  // Grows on every newPrefix call, so prefixes are NS1, NS2, ... within one request.
  int prefixCounter_ = 0;
  // The next reference number. Header entries, in-place records and date-times also use up a
  // number, even though only multi-reference records write it as an id.
  int references_ = 1;
  // Record address to its multi-reference id, so an object met again gets only an href.
  std::unordered_map<const TRemotable*, int> written_;
  // Records whose properties are being written in place: a record that holds
  // itself cannot be written in place.
  std::unordered_set<const TRemotable*> inPlace_;
  // Holds null results too, so an unregistered type is looked up only once.
  std::unordered_map<const TypeInfo*, const TypeRegistration*> types_;
};

std::string RequestWriter::build(const ServiceRegistration& service, const OperationInfo& op,
                                 std::span<const ArgRef> args,
                                 std::span<TSOAPHeader* const> headers) {
  // Arguments beyond the declared parameters are ignored.
  if (args.size() < op.params.size())
    throw std::invalid_argument(std::string("too few arguments for ") + op.name);

  const Id envelope = doc_.addElement(XmlTree::None, "SOAP-ENV:Envelope");
  const std::string encodingNs(xml::kEncodingNs);
  doc_.addAttribute(envelope, "xmlns:SOAP-ENV", std::string(xml::kEnvelopeNs));
  doc_.addAttribute(envelope, "xmlns:xsd", std::string(xml::kXsdNs));
  doc_.addAttribute(envelope, "xmlns:xsi", std::string(xml::kXsiNs));
  doc_.addAttribute(envelope, "xmlns:SOAP-ENC", encodingNs);

  // The section exists only when headers are given. Null entries are skipped, so a span holding
  // only nulls still yields an empty Header element.
  if (!headers.empty()) {
    const Id section = doc_.addElement(envelope, "SOAP-ENV:Header");
    doc_.addAttribute(section, "SOAP-ENV:encodingStyle", encodingNs);
    for (const TSOAPHeader* header : headers)
      if (header) writeHeaderEntry(*header, section);
  }

  body_ = doc_.addElement(envelope, "SOAP-ENV:Body");
  // The service namespace is never bound yet: its prefix goes on the
  // operation element itself.
  const std::string prefix = newPrefix(body_);
  const Id operation = doc_.addElement(body_, prefix + ':' + op.name);
  doc_.addAttribute(operation, "xmlns:" + prefix, service.ns);
  doc_.addAttribute(body_, "SOAP-ENV:encodingStyle", encodingNs);

  // Body values declare prefixes on the body and are written as multi-reference values.
  const Scope scope{body_, false};
  for (std::size_t i = 0; i < op.params.size(); ++i) {
    const ParamInfo& param = op.params[i];
    const TypeInfo& type = *param.type;
    const ArgRef& arg = args[i];
    // Scalars and variants need a value pointer. Object kinds carry their object in arg.object,
    // and a list may be null because a null list is written as an empty array.
    if (!holdsObject(type.kind) && !arg.value && type.kind != Kind::List)
      throw std::invalid_argument(std::string("no value for parameter ") + param.name);
    try {
      writeValue(operation, Registry::paramXmlName(service, op.name, param.name), type, arg.value,
                 arg.object, Role::Parameter, scope);
    } catch (const RefusedText& e) {
      refused(std::string("Parameter ") + param.name, e);
    }
  }
  return doc_.serialize();
}

void RequestWriter::writeHeaderEntry(const TSOAPHeader& header, Id section) {
  const TypeInfo& cls = header.typeInfo();
  if (cls.kind != Kind::Record) notRemotable(cls);
  const std::optional<XmlName> xml = Registry::instance().headerXml(cls);
  if (!xml) notRegistered(cls);

  // The entry's name and its prefixes are bound on the Header section, not on the body.
  const Id entry = doc_.addElement(section, qualifiedName(*xml, section));
  ++references_;  // numbered like every record, but carries no id
  const TypeRegistration* reg = registration(cls);
  // The type name comes from the class registration when there is one, otherwise from the header's
  // own XML name.
  doc_.addAttribute(entry, "xsi:type", qualifiedName(reg ? reg->xml : *xml, section));
  try {
    // Marking the header as being written in place makes a property that leads back to it fail as
    // a circular reference.
    inPlace_.insert(&header);
    writeProperties(entry, header, cls, {section, true});
    inPlace_.erase(&header);
    // Attributes from the header itself follow the properties' prefix declarations.
    if (header.MustUnderstand) doc_.addAttribute(entry, "SOAP-ENV:mustUnderstand", "1");
    if (!header.Actor.empty())
      within([] { return std::string(".Actor"); },
             [&] { doc_.addAttribute(entry, "SOAP-ENV:actor", toUtf8(checked(header.Actor))); });
  } catch (const RefusedText& e) {
    refused(std::string("Kopfeintrag ") + cls.name, e);
  }
}

void RequestWriter::writeValue(Id parent, std::string_view name, const TypeInfo& type,
                               const void* slot, const TRemotable* object, Role role, Scope scope) {
  switch (type.kind) {
    case Kind::Record:
      return writeRecord(parent, name, type, object, role, scope);
    case Kind::DateTime:
      return writeDateTime(parent, name, object, role);
    case Kind::List:
      return writeList(parent, name, type, slot, scope);
    case Kind::Variant:
      return writeVariant(parent, name, *static_cast<const Variant*>(slot));
    default:
      break;
  }
  // List items carry only their text; the array type names their type.
  std::string xsiType = role == Role::Item ? std::string() : qualifiedType(type, scope.element);
  const Id e = doc_.addElement(parent, std::string(name));
  if (!xsiType.empty()) doc_.addAttribute(e, "xsi:type", std::move(xsiType));
  doc_.setText(e, simpleText(type, slot));
}

// A null object becomes an xsi:nil element.
void RequestWriter::writeRecord(Id parent, std::string_view name, const TypeInfo& declared,
                                const TRemotable* object, Role role, Scope scope) {
  if (!object) return addNil(parent, name);
  const TypeInfo& cls = object->typeInfo();
  if (cls.kind != Kind::Record || !cls.derivesFrom(declared)) notRemotable(cls);
  // Inside a header entry the record is written in place, with no id or href.
  if (scope.inPlace) return writeInPlace(parent, name, *object, cls, scope);

  // A record already written keeps its id, so two parameters holding one object share one
  // multi-reference element.
  const auto known = written_.find(object);
  const int id =
      known != written_.end() ? known->second : writeMultiRef(*object, cls, name, role, scope);
  const Id ref = doc_.addElement(parent, std::string(name));
  doc_.addAttribute(ref, "href", '#' + std::to_string(id));
}

// The element is appended to the body, not to the parent. As a property it takes the property's
// name; otherwise it takes the registered XML name. With id 2 it carries id="2", and the referring
// element carries href="#2".
int RequestWriter::writeMultiRef(const TRemotable& record, const TypeInfo& cls,
                                 std::string_view name, Role role, Scope scope) {
  const TypeRegistration* reg = registration(cls);
  if (!reg) notRegistered(cls);
  const int id = references_++;
  const std::string local = role == Role::Property ? std::string(name) : reg->xml.name;
  const Id e = doc_.addElement(body_, prefixOf(reg->xml.ns, scope.element) + ':' + local);
  doc_.addAttribute(e, "id", std::to_string(id));
  doc_.addAttribute(e, "xsi:type", qualifiedName(reg->xml, scope.element));
  // Entered before the properties, so a record that holds itself only gets
  // a further reference.
  written_.emplace(&record, id);
  writeProperties(e, record, cls, scope);
  return id;
}

// Writes the record as a child of its parent, named by the property or parameter.
void RequestWriter::writeInPlace(Id parent, std::string_view name, const TRemotable& record,
                                 const TypeInfo& cls, Scope scope) {
  const TypeRegistration* reg = registration(cls);
  if (!reg) notRegistered(cls);
  // A failed insert means this record is already being written further up the same chain.
  if (!inPlace_.insert(&record).second)
    throw ESOAPDomConvertError(std::string("Zirkuläre Referenz auf Objekt der Klasse ") + cls.name +
                               " kann nicht eingebettet werden");
  const Id e = doc_.addElement(parent, std::string(name));
  // Numbered like a multi-reference record, though no id is written.
  ++references_;
  doc_.addAttribute(e, "xsi:type", qualifiedName(reg->xml, scope.element));
  writeProperties(e, record, cls, scope);
  // Removed once the record is done, so the same object may appear again in place elsewhere, just
  // not inside itself.
  inPlace_.erase(&record);
}

// Writes one child per property of the class, each failure path prefixed with ".PropertyName".
void RequestWriter::writeProperties(Id element, const TRemotable& record, const TypeInfo& cls,
                                    Scope scope) {
  forEachProperty(cls, [&](const DeclaredProperty& p) {
    const TypeInfo& type = p.type();
    const void* slot = p.slot(record);
    // Only kinds that hold objects read an object pointer from the slot.
    const TRemotable* object = holdsObject(type.kind) ? type.getObject(slot) : nullptr;
    within([&] { return '.' + std::string(p.info.name); },
           [&] {
             // The XML name comes from the registration of the class that declares the property,
             // so inherited properties keep that class's names.
             writeValue(element, xmlNameOf(p, registration(p.owner)), type, slot, object,
                        Role::Property, scope);
           });
  });
}

void RequestWriter::writeDateTime(Id parent, std::string_view name, const TRemotable* object,
                                  Role role) {
  // A null date-time becomes an xsi:nil element.
  if (!object) return addNil(parent, name);
  const auto* value = dynamic_cast<const TXSDateTime*>(object);
  if (!value) notRemotable(object->typeInfo());
  // As a property the element takes the XML Schema prefix ("xsd:LastRun").
  const Id e = doc_.addElement(
      parent, role == Role::Property ? "xsd:" + std::string(name) : std::string(name));
  ++references_;
  doc_.addAttribute(e, "xsi:type", "xsd:dateTime");
  // Only validates. The text is written as it is stored, already UTF-8.
  checked(fromUtf8(value->Text));
  doc_.setText(e, value->Text);
}

// Writes a SOAP-ENC:Array element whose children are all named "item".
void RequestWriter::writeList(Id parent, std::string_view name, const TypeInfo& type,
                              const void* slot, Scope scope) {
  const TypeInfo& element = *type.element;
  // Computed even for an empty list, so an unregistered element type throws regardless of the
  // count.
  const std::string itemType = qualifiedType(element, scope.element);
  const std::size_t count = slot ? type.size(slot) : 0;  // a null list is an empty one

  const Id array = doc_.addElement(parent, std::string(name));
  doc_.addAttribute(array, "xsi:type", "SOAP-ENC:Array");
  // E.g. three ints give arrayType "xsd:int[3]".
  doc_.addAttribute(array, "SOAP-ENC:arrayType", itemType + '[' + std::to_string(count) + ']');
  auto* list = const_cast<void*>(slot);  // `at` serves reading and writing alike
  const bool objects = holdsObject(element.kind);
  // Room for one item element per entry, made before the loop.
  doc_.reserveMore(count);
  for (std::size_t i = 0; i < count; ++i) {
    const void* item = type.at(list, i);
    within(indexStep(i), [&] {
      writeValue(array, "item", element, item, objects ? element.getObject(item) : nullptr,
                 Role::Item, scope);
    });
  }
}

// Empty and Null become xsi:nil. Arrays nest recursively, with each child named "V" and typed on
// its own. Every other value becomes one element typed by its variant type.
void RequestWriter::writeVariant(Id parent, std::string_view name, const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
      return addNil(parent, name);
    case Variant::Type::Array: {
      const Id e = doc_.addElement(parent, std::string(name));
      doc_.addAttribute(e, "VarArrayType", kVariantArrayCode);
      const std::vector<Variant>& items = value.asArray();
      for (std::size_t i = 0; i < items.size(); ++i)
        within(indexStep(i), [&] { writeVariant(e, "V", items[i]); });
      return;
    }
    default: {
      // Only string variants can hold characters XML refuses, so only they are checked before
      // conversion.
      if (value.type() == Variant::Type::String) checked(value.asString());
      VariantText text = variantText(value);
      const Id e = doc_.addElement(parent, std::string(name));
      doc_.addAttribute(e, "xsi:type", std::string("xsd:") + text.xsdType);
      doc_.setText(e, std::move(text.text));
    }
  }
}

void RequestWriter::addNil(Id parent, std::string_view name) {
  const Id e = doc_.addElement(parent, std::string(name));
  doc_.addAttribute(e, "xsi:nil", "true");
}

// Enumerations, records and lists need a registration for their XML name. A variant is
// xsd:anyType. Any other kind uses its type name under xsd, so a type named "int" gives "xsd:int".
std::string RequestWriter::qualifiedType(const TypeInfo& type, Id scope) {
  switch (type.kind) {
    case Kind::Enum:
    case Kind::Record:
    case Kind::List: {
      const TypeRegistration* reg = registration(type);
      if (!reg) notRegistered(type);
      return qualifiedName(reg->xml, scope);
    }
    case Kind::Variant:
      return "xsd:anyType";
    default:
      return std::string("xsd:") + type.name;
  }
}

// Reuses a prefix for ns when the lookup from declareOn finds one. Otherwise it declares a fresh
// one on declareOn, so declarations collect on the body or on the header section.
std::string RequestWriter::prefixOf(const std::string& ns, Id declareOn) {
  if (auto bound = doc_.lookupPrefix(declareOn, ns)) return std::string(*bound);
  std::string prefix = newPrefix(declareOn);
  doc_.addAttribute(declareOn, "xmlns:" + prefix, ns);
  return prefix;
}

// Skips any number whose "NS<n>" is already bound as seen from scope. The first call of a request
// returns NS1.
std::string RequestWriter::newPrefix(Id scope) {
  std::string prefix;
  do prefix = "NS" + std::to_string(++prefixCounter_);
  while (doc_.isPrefixBound(scope, prefix));
  return prefix;
}

const TypeRegistration* RequestWriter::registration(const TypeInfo& type) {
  // try_emplace performs only one hash lookup; the registry is asked only when the entry is new.
  const auto [it, fresh] = types_.try_emplace(&type, nullptr);
  if (fresh) it->second = Registry::instance().type(type);
  return it->second;
}

}  // namespace

// A fresh writer per call, so no prefixes, ids or cached lookups carry over between requests.
std::string BuildRequest(const ServiceRegistration& service, const OperationInfo& op,
                         std::span<const ArgRef> args, std::span<TSOAPHeader* const> headers) {
  return RequestWriter().build(service, op, args, headers);
}

}  // namespace pelvane
