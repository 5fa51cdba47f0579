/*
 * Reads SOAP-encoded XML values into typed slots, led by the kind in each TypeInfo. read charges
 * the top slot and hands off to readValue, which follows href references through the shared id
 * table, guards against deep nesting and cycles with the open_ stack, then dispatches to
 * readRecord, readList, readVariant or readSimple, each of which comes back through readValue for
 * every nested value. Every allocation a value will cause is charged to budget_ before it is made,
 * and a refused charge ends the request with a client fault through exceeded. xsi:type attributes
 * are checked by accepts, which also allows derived records, declared list names and the SOAP-ENC
 * copies of simple types.
 */
#include "sim/ValueReader.h"

#include <algorithm>
#include <limits>

#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"
#include "api/soap/Remotable.h"
#include "api/soap/Text.h"
#include "api/soap/Variant.h"
#include "sim/SoapFault.h"
#include "sim/VariantTypes.h"
#include "sim/WireNames.h"
#include "sim/WireText.h"

namespace pelvane::sim {

namespace {

// Deep enough for any value of the server API, shallow enough for the stack.
constexpr std::size_t kMaxNesting = 64;
// What a request may build whatever its size.
constexpr std::size_t kBudgetCeiling = std::size_t(256) << 20;

std::size_t heapBytes(std::size_t bytes) {
  return BuildBudget::heapBytes(bytes);
}

std::string inQuotes(std::string_view text) {
  return "'" + std::string(text) + "'";
}

std::string typeText(const QName& name) {
  return name.ns + ":" + name.local;
}

// The text of an element that must hold a simple value.
std::string_view simpleText(pugi::xml_node node, const Place& place) {
  // Only element children are refused; text nodes and comments may sit beside the value.
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element)
      throw SoapFault::client(place.describe() + " holds elements where a value belongs");
  return node.text().get();
}

// The cast narrows without checking; readSimple's integer lambda has already held the value to the
// target type's range.
template <class T>
void store(void* slot, int64_t value) {
  *static_cast<T*>(slot) = static_cast<T>(value);
}

}  // namespace

// Passes the same two figures that the constructor gives budget_, so the limit can be known before
// a reader exists.
std::size_t ValueReader::budgetFor(std::size_t documentBytes) {
  return BuildBudget::limitFor(documentBytes, kBudgetCeiling);
}

ValueReader::ValueReader(const WireNames& names, const IdMap& ids, std::size_t documentBytes)
    : names_(names), ids_(ids), budget_(documentBytes, kBudgetCeiling) {}

// Charged before the allocation it stands for, so a refused charge throws before anything past the
// limit is built.
void ValueReader::spend(std::size_t bytes, const Place& place) {
  if (!budget_.take(bytes)) exceeded(place.describe());
}

// Public so that RequestReader's own charges are reported in the same words.
void ValueReader::exceeded(const std::string& where) const {
  throw SoapFault::client(where + ": the request builds more than " +
                          std::to_string(budget_.limit()) +
                          " bytes of values, the most a request of its size may build");
}

// Counts first and pays for the vector before reserving it, so a node with a huge number of
// children is refused before its array is allocated.
std::vector<pugi::xml_node> ValueReader::elementChildren(pugi::xml_node node, const Place& place) {
  std::size_t count = 0;
  for (pugi::xml_node child : node.children()) count += child.type() == pugi::node_element;
  spend(heapBytes(count * sizeof(pugi::xml_node)), place);
  std::vector<pugi::xml_node> children;
  children.reserve(count);
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) children.push_back(child);
  return children;
}

// Built from the innermost place outward, e.g. "item 2 of property 'Data' of parameter 'Value'";
// items show their 1-based index, the other kinds their quoted name.
std::string Place::describe() const {
  std::string text = std::string(kind) + " ";
  text += kind == "item" ? std::to_string(index) : inQuotes(name);
  if (parent) text += " of " + parent->describe();
  return text;
}

// Only references of the form "#id" are looked up; any other non-empty href, like "other.xml#a",
// is reported as naming no element.
pugi::xml_node ValueReader::resolve(pugi::xml_node node, const Place& place) const {
  const std::string_view href = node.attribute("href").value();
  if (href.empty()) return node;
  const auto it = href.starts_with('#') ? ids_.find(href.substr(1)) : ids_.end();
  if (it == ids_.end())
    throw SoapFault::client(place.describe() + " refers to " + inQuotes(href) +
                            ", which names no element");
  return it->second;
}

// A type whose expected XML name is empty accepts any xsi:type; otherwise an exact match passes,
// and the kind decides the rest.
bool ValueReader::accepts(const TypeInfo& type, const QName& actual) {
  const QName expected = xmlTypeOf(type);
  if (expected.local.empty() || actual == expected) return true;
  switch (type.kind) {
    // A registered class that derives from the declared record, as when a subclass is sent where
    // its base is declared.
    case Kind::Record: {
      const TypeInfo* t = Registry::instance().typeByName(actual.ns, actual.local);
      return t && t->derivesFrom(type);
    }
    case Kind::List: {
      // The declared list type is as good a name for the array as SOAP-ENC:Array.
      const auto xml = Registry::instance().typeXml(type);
      return xml && actual == QName{xml->ns, xml->name};
    }
    case Kind::Enum:
      return false;
    default:
      // SOAP-ENC declares the simple types again under its own namespace.
      return actual.ns == kEncodingNs && actual.local == expected.local;
  }
}

// An element without xsi:type is accepted and read as the declared type.
void ValueReader::checkType(pugi::xml_node node, const TypeInfo& type, const Place& place) const {
  const pugi::xml_attribute attr = names_.attribute(node, kXsiNs, "type");
  if (!attr) return;
  const QName actual = names_.resolveValue(node, attr.value());
  if (accepts(type, actual)) return;
  std::string expected = typeText(xmlTypeOf(type));
  // For lists the message names both of the accepted names.
  if (type.kind == Kind::List)
    if (const auto xml = Registry::instance().typeXml(type))
      expected += " or " + typeText({xml->ns, xml->name});
  throw SoapFault::client(place.describe() + " has xsi:type " + typeText(actual) + ", expected " +
                          expected);
}

// Only the top slot is charged here; nested slots are paid for by their containers, a list's items
// and a record's object, before readValue reaches them.
void ValueReader::read(pugi::xml_node node, const TypeInfo& type, void* slot, const Place& place) {
  spend(heapBytes(type.slotSize), place);
  readValue(node, type, slot, place);
}

void ValueReader::readValue(pugi::xml_node node, const TypeInfo& type, void* slot,
                            const Place& place) {
  // Counts the values currently open, whether nested directly or reached through href, so at most
  // kMaxNesting reads are active at once.
  if (open_.size() >= kMaxNesting)
    throw SoapFault::client(place.describe() + " is nested too deeply");
  node = resolve(node, place);
  // A node that is already open means the value contains itself, e.g. an element with id "a"
  // holding an item with href="#a"; reading on would never end.
  if (std::find(open_.begin(), open_.end(), node) != open_.end())
    throw SoapFault::client(place.describe() + " refers back to a value that holds it");
  open_.push_back(node);
  // Pops on every exit, by return or by throw, so open_ always holds the path of values still
  // being read.
  struct Leave {
    std::vector<pugi::xml_node>& open;
    ~Leave() { open.pop_back(); }
  } leave{open_};
  switch (type.kind) {
    case Kind::Record:
      return readRecord(node, type, slot, place);
    case Kind::List:
      return readList(node, type, slot, place);
    case Kind::Variant:
      return readVariant(node, slot, place);
    case Kind::DateTime: {
      checkType(node, type, place);
      // xsi:nil leaves the slot without a dateTime object.
      if (names_.isNil(node)) return type.setObject(slot, nullptr);
      const std::string_view trimmed = trim(simpleText(node, place));
      // The object, and its text twice: here and in the object.
      spend(heapBytes(type.objectSize) + 2 * BuildBudget::textBytes<char>(trimmed.size()), place);
      const std::string text(trimmed);
      if (!parseDateTime(text))
        throw SoapFault::client(place.describe() + ": " + inQuotes(text) + " is no xsd:dateTime");
      return type.setObject(slot, std::make_unique<TXSDateTime>(text));
    }
    default:
      return readSimple(node, type, slot, place);
  }
}

void ValueReader::readSimple(pugi::xml_node node, const TypeInfo& type, void* slot,
                             const Place& place) {
  checkType(node, type, place);
  const std::string_view text = simpleText(node, place);
  auto invalid = [&] {
    return SoapFault::client(place.describe() + ": " + inQuotes(trim(text)) + " is no valid " +
                             type.name);
  };
  // parseInteger holds the value to the range given, so the later store cannot truncate it.
  auto integer = [&](int64_t min, int64_t max) {
    if (auto v = parseInteger(text, min, max)) return *v;
    throw invalid();
  };
  switch (type.kind) {
    case Kind::UShort:
      return store<uint16_t>(slot, integer(0, std::numeric_limits<uint16_t>::max()));
    case Kind::Int:
      return store<int32_t>(
          slot, integer(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    case Kind::UInt:
      return store<uint32_t>(slot, integer(0, std::numeric_limits<uint32_t>::max()));
    case Kind::Double:
      if (auto v = parseDouble(text)) {
        *static_cast<double*>(slot) = *v;
        return;
      }
      throw invalid();
    case Kind::Boolean:
      if (auto v = parseBoolean(text)) {
        *static_cast<bool*>(slot) = *v;
        return;
      }
      throw invalid();
    case Kind::String:
      // Charged as one UTF-16 unit per UTF-8 byte, which is at least what the conversion can
      // produce, since no byte yields more than one unit.
      spend(BuildBudget::textBytes<char16_t>(text.size()), place);
      *static_cast<std::u16string*>(slot) = fromUtf8(text);
      return;
    case Kind::Enum: {
      // Members match after trimming and without regard to case, so " Active " finds a member
      // named "active".
      const std::string_view member = trim(text);
      for (std::size_t i = 0; i < type.members.size(); ++i)
        if (EqualsIgnoreCase(type.members[i], member)) return store<uint8_t>(slot, i);
      throw invalid();
    }
    default:
      throw std::logic_error("not a simple kind");
  }
}

void ValueReader::readRecord(pugi::xml_node node, const TypeInfo& type, void* slot,
                             const Place& place) {
  // nil is honoured before xsi:type is checked, so a nil element's type is never looked at.
  if (names_.isNil(node)) return type.setObject(slot, nullptr);
  checkType(node, type, place);

  // The class the element names when it derives from the expected one.
  const TypeInfo* cls = &type;
  // Once checkType has passed, a registered class named by xsi:type is made in place of the
  // declared one, so its own properties are read as well.
  if (const pugi::xml_attribute attr = names_.attribute(node, kXsiNs, "type")) {
    const QName actual = names_.resolveValue(node, attr.value());
    if (const TypeInfo* t = Registry::instance().typeByName(actual.ns, actual.local)) cls = t;
  }
  // The record's slots are paid for as it is made, its properties' contents
  // as they are read.
  spend(heapBytes(cls->objectSize), place);
  std::unique_ptr<TRemotable> record = cls->create();

  const std::vector<pugi::xml_node> children = elementChildren(node, place);
  // One bit per child rounded up to whole 64-bit words: 100 children cost (100 + 63) / 64 * 8 = 16
  // bytes.
  spend(heapBytes((children.size() + 63) / 64 * 8), place);
  std::vector<bool> used(children.size());
  forEachProperty(*cls, [&](const DeclaredProperty& property) {
    const std::string_view xmlName = xmlNameOf(property, Registry::instance().type(property.owner));
    const Place here{&place, "property", xmlName};
    // Takes the first unused child with the property's name wherever it stands, so the order of
    // the accessors does not matter.
    std::size_t k = 0;
    while (k < children.size() && (used[k] || localName(children[k].name()) != xmlName)) ++k;
    // An omitted accessor sends the property's default value, which the new
    // record already holds.
    if (k == children.size()) return;
    used[k] = true;
    // readValue rather than read, as the property's slot lies inside the record already paid for.
    readValue(children[k], property.type(), property.slot(*record), here);
  });
  // With omission allowed, a misspelt or repeated property would otherwise
  // vanish without a word.
  for (std::size_t k = 0; k < children.size(); ++k) {
    // Every child no property took is a fault: one whose name appeared earlier is reported as
    // given twice, any other as no property of the class.
    if (used[k]) continue;
    const std::string name(localName(children[k].name()));
    const bool repeated = std::any_of(children.begin(), children.begin() + k,
                                      [&](auto c) { return localName(c.name()) == name; });
    throw SoapFault::client(
        Place{&place, "property", name}.describe() +
        (repeated ? " is given twice" : " is no property of " + typeText(xmlTypeOf(*cls))));
  }
  // Stored only once every property has been read, so a fault leaves the slot as it was.
  type.setObject(slot, std::move(record));
}

void ValueReader::readList(pugi::xml_node node, const TypeInfo& type, void* slot,
                           const Place& place) {
  checkType(node, type, place);
  const std::vector<pugi::xml_node> items = elementChildren(node, place);

  // An arrayType such as "xsd:int[3]": the text before '[' names the item type and the number
  // inside the brackets the count; here open is 7 and the count text is the one character "3".
  if (const pugi::xml_attribute attr = names_.attribute(node, kEncodingNs, "arrayType")) {
    const std::string_view value = attr.value();
    const auto open = value.find('[');
    const auto count = open == std::string_view::npos
                           ? std::nullopt
                           : parseInteger(value.substr(open + 1, value.size() - open - 2), 0,
                                          std::numeric_limits<int32_t>::max());
    if (!value.ends_with(']') || !count)
      throw SoapFault::client(place.describe() + " has the malformed arrayType " + inQuotes(value));
    const QName actual = names_.resolveValue(node, value.substr(0, open));
    // An array of anything leaves the items' own xsi:type to say what they are.
    const bool ofAnything =
        actual.ns == kXsdNs && (actual.local == "anyType" || actual.local == "ur-type");
    if (!ofAnything && !accepts(*type.element, actual))
      throw SoapFault::client(place.describe() + " is an array of " + typeText(actual) +
                              ", expected " + typeText(xmlTypeOf(*type.element)));
    // The announced count must equal the element children found, so "xsd:int[3]" holding two items
    // is a fault.
    if (static_cast<std::size_t>(*count) != items.size())
      throw SoapFault::client(place.describe() + " announces " + std::to_string(*count) +
                              " items and holds " + std::to_string(items.size()));
  }

  // All item slots are paid for before resize allocates them.
  spend(heapBytes(items.size() * type.element->slotSize), place);
  type.resize(slot, items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    readValue(items[i], *type.element, type.at(slot, i), Place{&place, "item", {}, i + 1});
}

void ValueReader::readVariant(pugi::xml_node node, void* slot, const Place& place) {
  Variant& out = *static_cast<Variant*>(slot);
  if (names_.isNil(node)) {
    out = Variant();
    return;
  }
  // Child elements make the variant an array, each item read as a variant in turn; a VarArrayType
  // attribute makes even an element with no children an empty array.
  const std::vector<pugi::xml_node> children = elementChildren(node, place);
  spend(heapBytes(children.size() * sizeof(Variant)), place);
  std::vector<Variant> elements(children.size());
  for (std::size_t i = 0; i < children.size(); ++i)
    readValue(children[i], typeOf<Variant>(), &elements[i], Place{&place, "item", {}, i + 1});
  if (!elements.empty() || node.attribute("VarArrayType")) {
    out = Variant::array(std::move(elements));
    return;
  }

  // Without children the scalar's kind comes from xsi:type, looked up only in the XSD and SOAP-ENC
  // namespaces; no type, or one not known, reads the text as a string.
  const pugi::xml_attribute attr = names_.attribute(node, kXsiNs, "type");
  const QName xmlType = attr ? names_.resolveValue(node, attr.value()) : QName{};
  const VariantXmlType* kind =
      xmlType.ns == kXsdNs || xmlType.ns == kEncodingNs ? variantXmlType(xmlType.local) : nullptr;
  // The text is not trimmed here, so a string variant keeps its whitespace as sent.
  const std::string_view text = node.text().get();
  auto invalid = [&] {
    return SoapFault::client(place.describe() + ": " + inQuotes(trim(text)) + " is no valid " +
                             xmlType.local);
  };
  if (!kind || kind->type == Variant::Type::String) {
    spend(BuildBudget::textBytes<char16_t>(text.size()), place);
    out = Variant::string(fromUtf8(text));
  } else if (kind->isInteger()) {
    const auto v = parseInteger(text, kind->min, kind->max);
    if (!v) throw invalid();
    out = Variant::integer(kind->type, *v);
  } else if (kind->type == Variant::Type::Float || kind->type == Variant::Type::Double) {
    const auto v = parseDouble(text);
    if (!v) throw invalid();
    out = Variant::real(kind->type, *v);
  } else if (kind->type == Variant::Type::Boolean) {
    const auto v = parseBoolean(text);
    if (!v) throw invalid();
    out = Variant::boolean(*v);
  } else if (kind->type == Variant::Type::Date) {
    const auto v = parseDateTime(text);
    if (!v) throw invalid();
    out = Variant::date(*v);
  } else {
    // Every remaining kind is decoded as base64; the charge is the encoded length, which is never
    // less than the decoded size.
    spend(heapBytes(text.size()), place);
    auto v = decodeBase64(text);
    if (!v) throw invalid();
    out = Variant::bytes(std::move(*v));
  }
}

}  // namespace pelvane::sim
