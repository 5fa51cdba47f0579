#include "api/soap/Decoder.h"

#include <algorithm>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "api/soap/AnswerEncoding.h"
#include "api/soap/AnswerLines.h"
#include "api/soap/AnswerNodes.h"
#include "api/soap/AnswerScan.h"
#include "api/soap/AnswerText.h"
#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "api/soap/IdTable.h"
#include "api/soap/KindVisit.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Slots.h"
#include "api/soap/Text.h"
#include "api/soap/TreeBudget.h"
#include "api/soap/Variant.h"
#include "api/soap/XSDateTime.h"
#include "api/soap/XmlChars.h"
#include "api/soap/XmlNames.h"

namespace pelvane {

namespace {

using pugi::xml_node;
using namespace answer;
using xml::localName;

// Element nesting accepted in an answer, checked before anything is read.
constexpr std::size_t kMaxDocumentDepth = 256;
// Records, lists and variants inside each other, references followed included.
constexpr std::size_t kMaxValueDepth = 128;

ESOAPDomConvertError invalidAnswer(const std::string& why = {}) {
  return ESOAPDomConvertError(why.empty() ? "Ungültige SOAP-Antwort"
                                          : "Ungültige SOAP-Antwort: " + why);
}

// "1" or "true" in any letter case.
bool isTrue(std::string_view value) {
  return value == "1" || EqualsIgnoreCase(value, "true");
}

// Most texts are plain ASCII, which widens without decoding.
std::u16string toUtf16(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; }))
    return std::u16string(text.begin(), text.end());
  return fromUtf8(text);
}

// A result or in-out parameter being read. It stays apart from the caller's
// place until the whole answer has been read; objects are kept as such so that
// they can be handed over with TypeInfo::setObject.
class Pending {
 public:
  explicit Pending(const TypeInfo& type) : type_(type) {
    if (!holdsObjects()) slot_ = type.newSlot();
  }
  ~Pending() {
    if (slot_) type_.deleteSlot(slot_);
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;

  const TypeInfo& type() const { return type_; }
  bool holdsObjects() const {
    return holdsObject(type_.kind) ||
           (type_.kind == Kind::List && holdsObject(type_.element->kind));
  }

  void* slot() { return slot_; }
  std::unique_ptr<TRemotable> object;                // a record or date-time
  std::vector<std::unique_ptr<TRemotable>> objects;  // a list of them

  // A list of objects is made here, its slots charged to `budget` first.
  void moveTo(void* place, ValueBudget& budget) {
    if (holdsObject(type_.kind)) {
      type_.setObject(place, std::move(object));
    } else if (slot_) {
      MoveValue(type_, place, slot_);
    } else {
      budget.spendSlots(*type_.element, objects.size());
      type_.resize(place, objects.size());
      for (std::size_t i = 0; i < objects.size(); ++i)
        type_.element->setObject(type_.at(place, i), std::move(objects[i]));
    }
  }

 private:
  const TypeInfo& type_;
  void* slot_ = nullptr;
};

enum class Place { Value, Property, Item };

class AnswerReader {
 public:
  AnswerReader(const ServiceRegistration& service, const OperationInfo& op)
      : service_(service), op_(op), params_(op.params.size()) {}

  void read(std::string bytes);
  void commit(std::span<const ArgRef> args, void* result,
              std::vector<std::unique_ptr<TSOAPHeader>>& headers);

 private:
  // What the answer says about one identifier: the element that carries it,
  // and the record read for it.
  struct IdEntry {
    xml_node target;
    TRemotable* record = nullptr;
    bool reading = false;
  };
  struct Target {
    xml_node element;
    IdEntry* id = nullptr;
    std::string_view idText;
  };
  struct Property {
    const PropertyInfo* info;
    std::string_view xml;
  };
  // Keeps recursion within kMaxValueDepth.
  class Nesting {
   public:
    explicit Nesting(AnswerReader& r) : r_(r) {
      if (++r_.depth_ > kMaxValueDepth) throw invalidAnswer("Verschachtelung zu tief");
    }
    ~Nesting() { --r_.depth_; }

   private:
    AnswerReader& r_;
  };

  void parse(std::string bytes);
  // One unit of work; every so often, whether the call may go on.
  void step() {
    if (++steps_ % kStepsBetweenChecks == 0) CheckCallGoesOn();
  }
  bool isIndependent(xml_node e) const;
  xml_node responseElement();
  void indexChildren(xml_node parent);
  void indexEverything();
  IdEntry& claim(std::string_view id, xml_node element);
  IdEntry& referenced(std::string_view id);
  void readHeader(xml_node header);
  [[noreturn]] void readFault();
  void readAnswerElement();

  xml_node follow(xml_node e);
  Target resolve(xml_node e, const char* href, bool withId);
  bool isNull(xml_node e, const char* href);
  bool isNull(xml_node e) { return isNull(e, hrefOf(e)); }
  xml::QName elementType(xml_node e);
  const TypeInfo* registeredType(const xml::QName& name);
  const std::vector<Property>& propertiesOf(const TypeInfo& type);

  void readPending(xml_node e, Pending& value);
  void readInto(xml_node e, const TypeInfo& type, void* slot, Place place);
  std::unique_ptr<TRemotable> readObject(xml_node e, const TypeInfo& type);
  std::unique_ptr<TRemotable> readRecord(xml_node e, const TypeInfo& expected);
  void fillRecord(xml_node e, TRemotable& record, const TypeInfo& type);
  std::unique_ptr<TRemotable> readDateTime(xml_node e);
  xml_node listElement(xml_node e);
  void readList(xml_node e, const TypeInfo& type, void* slot);
  Variant readVariant(xml_node e, bool inRecord);
  void storeSimple(const TypeInfo& type, void* slot, std::string_view text);

  const ServiceRegistration& service_;
  const OperationInfo& op_;

  std::string bytes_;  // the parsed tree's text lives here
  pugi::xml_document doc_;
  xml_node envelope_, header_, body_, answer_;
  // The ids of the envelope: those where multi-reference values stand, those
  // of values read in place, and every other one once a reference needs it.
  IdTable<IdEntry> ids_;
  bool indexedEverything_ = false;
  xml::NamespaceScopes names_;
  // A clock read and an atomic load every this many steps cost nothing
  // measurable, and come often enough for Cancel to feel immediate.
  static constexpr std::size_t kStepsBetweenChecks = 1024;
  std::size_t steps_ = 0;
  std::vector<std::pair<xml::QName, const TypeInfo*>> typeCache_;
  std::unordered_map<const TypeInfo*, std::vector<Property>> properties_;
  // Properties filled so far, per nesting level (records nest at most that deep).
  std::vector<std::vector<char>> filled_ = std::vector<std::vector<char>>(kMaxValueDepth + 1);
  std::size_t depth_ = 0;

  std::optional<Pending> result_;
  std::vector<std::optional<Pending>> params_;
  std::vector<std::unique_ptr<TSOAPHeader>> headers_;
  ValueBudget budget_ = ValueBudget(0);
};

void AnswerReader::parse(std::string bytes) {
  bytes_ = std::move(bytes);
  ToUtf8(bytes_);
  CheckCharacterReferences(bytes_);
  // Everything reading the answer builds counts, beginning with the answer.
  budget_ = ValueBudget(bytes_.size());
  budget_.spendBlock(bytes_.capacity());
  // The tree refers to the answer's bytes instead of a copy of them; the
  // lines are kept only for the message of a parse that fails.
  const AnswerLines lines(bytes_, [&](std::size_t bytes) { budget_.take(bytes); });
  pugi::xml_parse_result r;
  {
    const TreeBudget tree(budget_.budget());
    r = doc_.load_buffer_inplace(bytes_.data(), bytes_.size(), kParseOptions, pugi::encoding_utf8);
    if (tree.refused()) budget_.exceeded();
  }
  CheckAnswer(doc_, r.status, kMaxDocumentDepth);
  if (r.status == pugi::status_no_document_element) throw invalidAnswer();
  if (!r) throw EDOMParseError(parseErrorMessage(r.description(), lines.lineAt(r.offset)));
  CheckCallGoesOn();
  names_ = xml::NamespaceScopes(doc_, [&](std::size_t bytes) { budget_.take(bytes); });
}

void AnswerReader::read(std::string bytes) {
  parse(std::move(bytes));
  envelope_ = doc_.document_element();
  const std::string_view ns = names_.elementNamespace(envelope_);
  const std::string_view local = localName(envelope_.name());
  if (ns != xml::kEnvelopeNs || local != "Envelope")
    throw ESOAPDomConvertError("Dokumentelement " + std::string(xml::kEnvelopeNs) +
                               ":Envelope erwartet, " + std::string(ns) + ":" + std::string(local) +
                               " gefunden");
  if (!hasContent(envelope_)) throw ESOAPDomConvertError("Ungültige SOAP-Anforderung");

  for (xml_node c = envelope_.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (!body_ && localName(c.name()) == "Body") body_ = c;
    if (!header_ && localName(c.name()) == "Header") header_ = c;
  }
  answer_ = responseElement();
  for (const xml_node scope : {envelope_, header_, body_, answer_}) indexChildren(scope);

  bool sawHeader = false, sawBody = false;
  for (xml_node c = envelope_.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view name = localName(c.name());
    if (name == "Header") {
      if (sawHeader) throw invalidAnswer();
      sawHeader = true;
      readHeader(c);
    } else if (name == "Body") {
      if (sawBody) throw invalidAnswer();
      sawBody = true;
      if (!answer_) continue;
      if (localName(answer_.name()) == "Fault")
        readFault();
      else
        readAnswerElement();
    }
  }
}

// A value marked SOAP-ENC:root="0": a multi-reference value that stands on
// its own in the Header or Body only to be referred to, not an entry itself.
bool AnswerReader::isIndependent(xml_node e) const {
  const std::string_view root = names_.attribute(e, xml::kEncodingNs, "root").value();
  return root == "0" || EqualsIgnoreCase(root, "false");
}

// The first Body child not marked SOAP-ENC:root="0": independent
// multi-reference values may stand before the response element as well as
// after it.
xml_node AnswerReader::responseElement() {
  for (xml_node c = firstElement(body_); c; c = c.next_sibling(), step())
    if (c.type() == pugi::node_element && !isIndependent(c)) return c;
  return {};
}

// Where multi-reference values stand: the children of the envelope, its
// Header and Body, and the response element.
void AnswerReader::indexChildren(xml_node parent) {
  for (xml_node c = firstElement(parent); c; c = c.next_sibling(), step())
    if (const std::string_view id = c.attribute("id").value(); !id.empty()) claim(id, c);
}

// Every element that carries an id, in one pass without recursion. Only
// needed for a reference into the inside of a value, so answers that keep
// their multi-reference values where they usually stand never pay for it.
void AnswerReader::indexEverything() {
  indexedEverything_ = true;
  xml_node n = envelope_.first_child();
  while (n) {
    step();
    if (n.type() == pugi::node_element) {
      if (const std::string_view id = n.attribute("id").value(); !id.empty()) claim(id, n);
      if (const xml_node child = n.first_child()) {
        n = child;
        continue;
      }
    }
    while (n && !n.next_sibling()) n = n.parent() == envelope_ ? xml_node() : n.parent();
    if (n) n = n.next_sibling();
  }
}

// The entry of an id that `element` carries; an id that names two elements
// leaves a reference to it ambiguous.
AnswerReader::IdEntry& AnswerReader::claim(std::string_view id, xml_node element) {
  budget_.take(ids_.bytesToInsert());
  IdEntry& entry = ids_.insert(id);
  if (entry.target && entry.target != element)
    throw invalidAnswer("id \"" + std::string(id) + "\" mehrfach vergeben");
  entry.target = element;
  return entry;
}

// The entry that "#" + id names, wherever in the envelope it stands.
AnswerReader::IdEntry& AnswerReader::referenced(std::string_view id) {
  IdEntry* entry = ids_.find(id);
  if (!entry && !indexedEverything_) {
    indexEverything();
    entry = ids_.find(id);
  }
  if (!entry) throw invalidAnswer("Verweis auf unbekannte id \"" + std::string(id) + "\"");
  return *entry;
}

// The element a value is read from: the one that its href names, or itself.
xml_node AnswerReader::follow(xml_node e) {
  // Most values are in place: they need no lookup.
  const char* href = hrefOf(e);
  return *href ? resolve(e, href, false).element : e;
}

// The same with the value's identifier, which records need; `href` is the
// element's attribute of that name.
AnswerReader::Target AnswerReader::resolve(xml_node e, const char* hrefValue, bool withId) {
  const std::string_view href = hrefValue;
  if (!href.empty()) {
    if (href[0] != '#')
      throw invalidAnswer("Verweis \"" + std::string(href) + "\" zeigt nicht in die Nachricht");
    IdEntry& entry = referenced(href.substr(1));
    return {entry.target, &entry, href.substr(1)};
  }
  if (!withId) return {e};
  const std::string_view id = e.attribute("id").value();
  if (id.empty()) return {e};
  return {e, &claim(id, e), id};
}

bool AnswerReader::isNull(xml_node e, const char* href) {
  // xsi:NULL, or when there is none xsi:nil.
  const char* nullMark = nullptr;
  const char* nilMark = nullptr;
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view local = localName(a.name());
    if (local != "NULL" && local != "nil") continue;
    if (names_.resolve(e, xml::prefixOf(a.name())) != xml::kXsiNs) continue;
    if (local == "NULL" && !nullMark) nullMark = a.value();
    if (local == "nil" && !nilMark) nilMark = a.value();
  }
  const char* mark = nullMark ? nullMark : nilMark;
  if (mark && isTrue(mark)) return true;
  return !hasContent(e) && !*href;
}

xml::QName AnswerReader::elementType(xml_node e) {
  // One pass over the attributes for the candidates for the type.
  pugi::xml_attribute candidates[4];
  std::size_t count = 0;
  for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute())
    if (localName(a.name()) == "type" && count < std::size(candidates)) candidates[count++] = a;
  if (localName(e.name()) == "Array" && names_.elementNamespace(e) == xml::kEncodingNs)
    return {xml::kEncodingNs, "Array"};
  // xsi:type of the current schema instance namespace first, then of the two
  // older ones, then any attribute named "type".
  pugi::xml_attribute best;
  int bestRank = 3;
  for (std::size_t i = 0; i < count && bestRank > 0; ++i) {
    const std::string_view prefix = xml::prefixOf(candidates[i].name());
    const std::string_view ns = prefix.empty() ? std::string_view() : names_.resolve(e, prefix);
    const int rank = ns == xml::kXsiNs ? 0 : ns == xml::kXsiNs1999 || ns == xml::kXsiNs2000 ? 1 : 2;
    if (rank < bestRank) best = candidates[i], bestRank = rank;
  }
  if (!best) return {};
  return names_.resolveValue(e, best.value());
}

const TypeInfo* AnswerReader::registeredType(const xml::QName& name) {
  if (name.name.empty()) return nullptr;
  for (const auto& [key, type] : typeCache_)
    if (key.ns == name.ns && key.name == name.name) return type;
  const TypeInfo* type = Registry::instance().typeByName(name.ns, name.name);
  typeCache_.emplace_back(name, type);
  return type;
}

const std::vector<AnswerReader::Property>& AnswerReader::propertiesOf(const TypeInfo& type) {
  // Not a structured binding: clang 14 cannot capture one in the lambda.
  const auto inserted = properties_.try_emplace(&type);
  std::vector<Property>& properties = inserted.first->second;
  if (inserted.second)
    forEachProperty(type, [&](const DeclaredProperty& p) {
      properties.push_back({&p.info, xmlNameOf(p, Registry::instance().type(p.owner))});
    });
  return properties;
}

// ---- headers and faults -----------------------------------------------------

void AnswerReader::readHeader(xml_node header) {
  const auto services = Registry::instance().services();
  for (xml_node entry = firstElement(header); entry; entry = entry.next_sibling()) {
    step();
    if (entry.type() != pugi::node_element || isIndependent(entry)) continue;
    const xml_node e = follow(entry);
    const std::string_view name = localName(e.name());
    const std::string_view ns = names_.elementNamespace(e);
    const TypeInfo* type = nullptr;
    for (const ServiceRegistration* s : services)
      for (const HeaderRegistration& h : s->headers)
        if (!type && h.xml.name == name && h.xml.ns == ns &&
            h.type->derivesFrom(typeOf<TSOAPHeader>()))
          type = h.type;
    if (type) {
      budget_.spendObject(*type);
      std::unique_ptr<TSOAPHeader> h(static_cast<TSOAPHeader*>(type->create().release()));
      {
        Nesting nesting(*this);
        fillRecord(e, *h, *type);
      }
      h->MustUnderstand = isTrue(names_.attribute(e, xml::kEnvelopeNs, "mustUnderstand").value());
      h->Actor = fromUtf8(names_.attribute(e, xml::kEnvelopeNs, "actor").value());
      headers_.push_back(std::move(h));
      continue;
    }
    // SOAP itself puts the attribute in the envelope namespace; the form
    // without prefix is accepted as well.
    if (isTrue(e.attribute("mustUnderstand").value()) ||
        isTrue(names_.attribute(e, xml::kEnvelopeNs, "mustUnderstand").value()))
      throw ERemotableException("SOAP-Header " + std::string(name) +
                                    " mit Attribut 'mustUnderstand' true wurde nicht behandelt",
                                "MustUnderstand");
  }
}

void AnswerReader::readFault() {
  xml_node code, text, detail, actor;
  for (xml_node c = firstElement(answer_); c; c = c.next_sibling()) {
    const std::string_view name = localName(c.name());
    if (EqualsIgnoreCase(name, "faultcode")) code = c;
    if (EqualsIgnoreCase(name, "faultstring")) text = c;
    if (EqualsIgnoreCase(name, "detail")) detail = c;
    if (EqualsIgnoreCase(name, "faultactor")) actor = c;
  }
  std::string storage;
  const auto textOf = [&](xml_node n) {
    return n ? std::string(elementText(n, storage, budget_)) : "";
  };
  throw ERemotableException(textOf(text), textOf(code), textOf(actor),
                            detail ? markup(detail) : "");
}

// ---- result and parameters --------------------------------------------------

void AnswerReader::readAnswerElement() {
  std::vector<xml_node> children;
  for (xml_node c = firstElement(answer_); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) children.push_back(c);

  xml_node resultElement;
  if (op_.result) {
    if (children.size() == 1) {
      resultElement = children[0];
    } else {
      const auto names = Registry::splitReturnNames(Registry::returnNames(service_));
      for (xml_node c : children) {
        const std::string_view name = localName(c.name());
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& n) { return EqualsIgnoreCase(name, n); })) {
          resultElement = c;
          break;
        }
      }
    }
    const Kind kind = op_.result->kind;
    if (!resultElement && kind != Kind::Record && kind != Kind::Variant)
      throw ESOAPDomConvertError("SOAP-Antwortpaket: Ergebniselement erwartet, \"" +
                                 markup(answer_) + "\" gefunden");
  }

  for (xml_node c : children) {
    if (c == resultElement) {
      readPending(c, result_.emplace(*op_.result));
      continue;
    }
    // Only in-out parameters take values from the answer: in parameters are
    // the caller's constants.
    const std::string_view name = localName(c.name());
    for (std::size_t i = 0; i < op_.params.size(); ++i) {
      const ParamInfo& p = op_.params[i];
      if (p.inOut && !params_[i] && name == p.name) {
        readPending(c, params_[i].emplace(*p.type));
        break;
      }
    }
  }
}

void AnswerReader::readPending(xml_node e, Pending& value) {
  const TypeInfo& type = value.type();
  if (!value.holdsObjects()) return readInto(e, type, value.slot(), Place::Value);
  if (holdsObject(type.kind)) {
    value.object = readObject(e, type);
    return;
  }
  Nesting nesting(*this);
  const xml_node list = listElement(e);
  if (!list) return;
  std::vector<std::unique_ptr<TRemotable>>& objects = value.objects;
  for (xml_node c = firstElement(list); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    // Doubling as push_back would, the larger block charged first; the
    // list the owners move to is charged when they do.
    if (objects.size() == objects.capacity()) {
      const std::size_t capacity = std::max<std::size_t>(1, 2 * objects.capacity());
      budget_.spendBlock(capacity * sizeof(objects[0]));
      objects.reserve(capacity);
    }
    objects.push_back(readObject(c, *type.element));
  }
}

// ---- values -----------------------------------------------------------------

void AnswerReader::readInto(xml_node e, const TypeInfo& type, void* slot, Place place) {
  step();
  switch (type.kind) {
    case Kind::Record:
    case Kind::DateTime:
      type.setObject(slot, readObject(e, type));
      return;
    case Kind::List:
      readList(e, type, slot);
      return;
    case Kind::Variant:
      *static_cast<Variant*>(slot) = readVariant(e, place == Place::Property);
      return;
    default: {
      // The slot is paid for by what holds it; a text's characters as they are stored.
      const xml_node source = follow(e);
      std::string storage;
      storeSimple(
          type, slot,
          place == Place::Item ? singleText(source, true) : elementText(source, storage, budget_));
    }
  }
}

std::unique_ptr<TRemotable> AnswerReader::readObject(xml_node e, const TypeInfo& type) {
  return type.kind == Kind::Record ? readRecord(e, type) : readDateTime(e);
}

void AnswerReader::storeSimple(const TypeInfo& type, void* slot, std::string_view text) {
  visitSlot(type, slot,
            Overloaded{
                // Integers are read as signed 32-bit numbers and keep their low
                // bits in narrower or unsigned places.
                [&](uint16_t& v) { v = static_cast<uint16_t>(AnswerInteger(text)); },
                [&](int32_t& v) { v = static_cast<int32_t>(AnswerInteger(text)); },
                // The whole unsigned range: the encoder writes values above the
                // signed maximum, so the reader must take them back.
                [&](uint32_t& v) {
                  v = static_cast<uint32_t>(
                      AnswerInteger(text, std::numeric_limits<int32_t>::min(), UINT32_MAX));
                },
                [&](double& v) { v = AnswerFloat(text); },
                [&](bool& v) { v = AnswerBoolean(text); },
                [&](std::u16string& v) {
                  budget_.spendText(text.size());
                  v = toUtf16(text);
                },
                [&](uint8_t& ordinal) { ordinal = AnswerEnum(text, type); },
                [](auto&) { throw std::logic_error("not a value written as text"); },
            });
}

std::unique_ptr<TRemotable> AnswerReader::readRecord(xml_node e, const TypeInfo& expected) {
  step();
  const char* href = hrefOf(e);
  if (isNull(e, href)) return nullptr;
  Nesting nesting(*this);
  const Target t = resolve(e, href, true);
  if (t.id && t.id->reading)
    throw invalidAnswer("zyklischer Verweis auf #" + std::string(t.idText));
  if (t.id && t.id->record) {
    // The record was read for an earlier holder; each holder owns its own.
    if (!expected.isInstance(*t.id->record))
      throw invalidAnswer("Verweis auf #" + std::string(t.idText) + " ist kein " +
                          std::string(expected.name));
    return CopyObject(*t.id->record, budget_);
  }
  const TypeInfo* named = registeredType(elementType(t.element));
  const TypeInfo& type =
      named && named->kind == Kind::Record && named->derivesFrom(expected) ? *named : expected;
  budget_.spendObject(type);
  std::unique_ptr<TRemotable> record = type.create();
  if (t.id) t.id->reading = true;
  fillRecord(t.element, *record, type);
  if (t.id) *t.id = {t.id->target, record.get(), false};
  return record;
}

void AnswerReader::fillRecord(xml_node e, TRemotable& record, const TypeInfo& type) {
  const std::vector<Property>& props = propertiesOf(type);
  std::vector<char>& filled = filled_[depth_];
  filled.assign(props.size(), false);
  // One walk over the children: each property takes the first child of its
  // name and reads it at once. Names are unique within a record, so this
  // gives every property the same child as reading them in declared order.
  // Children usually come in declared order, so the next property is tried
  // first. Text nodes have no name and match nothing.
  std::size_t next = 0;
  for (xml_node c = e.first_child(); c; c = c.next_sibling()) {
    const char* qualified = c.name();
    std::size_t i = next;
    if (i >= props.size() || !xml::hasLocalName(qualified, props[i].xml)) {
      const std::string_view name = localName(qualified);
      i = std::find_if(props.begin(), props.end(),
                       [&](const Property& p) { return p.xml == name; }) -
          props.begin();
    }
    if (i == props.size() || filled[i]) continue;
    filled[i] = true;
    next = i + 1;
    const PropertyInfo& p = *props[i].info;
    readInto(c, *p.type, p.field(record), Place::Property);
  }
}

std::unique_ptr<TRemotable> AnswerReader::readDateTime(xml_node e) {
  if (isNull(e)) return nullptr;
  const std::string_view text = singleText(follow(e), false);
  CheckXSDateTime(text);
  budget_.spendObject(typeOf<TXSDateTime>());
  budget_.take(BuildBudget::textBytes<char>(text.size()));
  return std::make_unique<TXSDateTime>(std::string(text));
}

// The element that holds a list's items, or none for a null list.
xml_node AnswerReader::listElement(xml_node e) {
  const char* href = hrefOf(e);
  if (isNull(e, href)) return {};
  const xml_node list = resolve(e, href, false).element;
  return isNull(list) ? xml_node() : list;
}

void AnswerReader::readList(xml_node e, const TypeInfo& type, void* slot) {
  Nesting nesting(*this);
  const xml_node list = listElement(e);
  const std::size_t n = list ? elementCount(list) : 0;
  budget_.spendSlots(*type.element, n);
  type.resize(slot, n);
  std::size_t i = 0;
  for (xml_node c = firstElement(list); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) readInto(c, *type.element, type.at(slot, i++), Place::Item);
}

// Variant values by XML Schema type.
struct VariantKind {
  std::string_view name;
  enum { Integer, Float, DateTime, Text, Refused } rule;
  Variant::Type type = Variant::Type::String;
  int64_t min = 0, max = 0;
};

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

constexpr VariantKind kVariantKinds[] = {
    {"byte", VariantKind::Integer, Variant::Type::Byte, -128, 127},
    {"unsignedByte", VariantKind::Integer, Variant::Type::UByte, 0, 255},
    {"short", VariantKind::Integer, Variant::Type::Short, -32768, 32767},
    {"unsignedShort", VariantKind::Integer, Variant::Type::UShort, 0, 65535},
    {"int", VariantKind::Integer, Variant::Type::Int, -2147483648LL, 2147483647},
    {"unsignedInt", VariantKind::Integer, Variant::Type::UInt, 0, 4294967295LL},
    {"long", VariantKind::Integer, Variant::Type::Long, kInt64Min, kInt64Max},
    {"unsignedLong", VariantKind::Integer, Variant::Type::Long, 0, kInt64Max},
    {"integer", VariantKind::Integer, Variant::Type::Long, kInt64Min, kInt64Max},
    {"float", VariantKind::Float},
    {"double", VariantKind::Float},
    {"dateTime", VariantKind::DateTime},
    {"string", VariantKind::Text},
    {"normalizedString", VariantKind::Text},
    {"token", VariantKind::Text},
    {"anyURI", VariantKind::Text},
    {"boolean", VariantKind::Refused},
};

// The variant itself is paid for by what holds it; its items and text here.
Variant AnswerReader::readVariant(xml_node referring, bool inRecord) {
  step();
  if (isNull(referring)) return Variant::null();
  const xml_node e = follow(referring);
  if (e != referring && isNull(e)) return Variant::null();
  Nesting nesting(*this);
  const bool ownText = *e.value();
  const xml_node first = e.first_child();
  const bool firstHoldsText =
      !ownText && first.type() == pugi::node_element && hasContent(first) &&
      std::all_of(first.begin(), first.end(), [](xml_node n) { return isText(n); });
  const std::size_t children =
      inRecord ? ownText + std::distance(e.begin(), e.end()) : elementCount(e);
  if (children >= 2 || firstHoldsText || xml::attributeNamed(e, "VarArrayType")) {
    const std::size_t count = inRecord ? elementCount(e) : children;
    budget_.spendBlock(count * sizeof(Variant));
    std::vector<Variant> items;
    items.reserve(count);
    for (xml_node c = firstElement(e); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) items.push_back(readVariant(c, inRecord));
    return Variant::array(std::move(items));
  }

  const xml::QName type = elementType(e);
  std::string storage;
  const std::string_view text = inRecord ? singleText(e, false) : elementText(e, storage, budget_);
  const VariantKind* kind = nullptr;
  if (type.ns == xml::kXsdNs || type.ns == xml::kXsdNs1999 || type.ns == xml::kXsdNs2000)
    for (const VariantKind& k : kVariantKinds)
      if (k.name == type.name) kind = &k;
  const TypeInfo* registered = kind ? nullptr : registeredType(type);
  if ((kind && kind->rule == VariantKind::Refused) ||
      (registered && registered->kind == Kind::Enum))
    throw ETypeTransException("Typ kann nicht in Variant umgewandelt werden");
  if (!kind || kind->rule == VariantKind::Text) budget_.spendText(text.size());
  if (!kind) {
    // Without a known type the value is text; inside records without the
    // blanks around it.
    return Variant::string(toUtf16(inRecord ? Trim(text) : text));
  }
  switch (kind->rule) {
    case VariantKind::Integer:
      return Variant::integer(kind->type, AnswerInteger(text, kind->min, kind->max));
    case VariantKind::Float:
      return Variant::real(Variant::Type::Double, AnswerFloat(text));
    case VariantKind::DateTime:
      return Variant::date(XSDateTimeToUnixMs(text));
    default:
      return Variant::string(toUtf16(text));
  }
}

void AnswerReader::commit(std::span<const ArgRef> args, void* result,
                          std::vector<std::unique_ptr<TSOAPHeader>>& headers) {
  headers.reserve(headers.size() + headers_.size());
  if (result && result_) result_->moveTo(result, budget_);
  for (std::size_t i = 0; i < params_.size() && i < args.size(); ++i)
    if (params_[i] && args[i].value) params_[i]->moveTo(const_cast<void*>(args[i].value), budget_);
  for (auto& h : headers_) headers.push_back(std::move(h));
}

}  // namespace

void ReadAnswer(std::string answer, const ServiceRegistration& service, const OperationInfo& op,
                std::span<const ArgRef> args, void* result,
                std::vector<std::unique_ptr<TSOAPHeader>>& inboundHeaders) {
  CheckCallGoesOn();
  AnswerReader reader(service, op);
  reader.read(std::move(answer));
  reader.commit(args, result, inboundHeaders);
}

void ReadAnswer(std::string_view answer, const ServiceRegistration& service,
                const OperationInfo& op, std::span<const ArgRef> args, void* result,
                std::vector<std::unique_ptr<TSOAPHeader>>& inboundHeaders) {
  ReadAnswer(std::string(answer), service, op, args, result, inboundHeaders);
}

}  // namespace pelvane
