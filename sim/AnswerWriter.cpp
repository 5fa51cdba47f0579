/*
 * Builds a SOAP answer as text in two buffers: content_ holds the children of the answer element,
 * and multiRefs_ holds the elements of the records those children refer to by href. add writes one
 * child, queues each record it meets in pending_, and then writePending drains the queue, which
 * can queue more records as it goes. The namespace prefixes of the type names are collected in
 * bodyPrefixes_ while values are written, so finish, which declares them on the Body, has to come
 * after the last add. The size is checked after each child, list item, array element and record
 * element, so an oversized answer ends in a server fault partway through the build.
 */
#include "sim/AnswerWriter.h"

#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"
#include "api/soap/Text.h"
#include "api/soap/XmlEscape.h"
#include "sim/VariantTypes.h"
#include "sim/WireNames.h"
#include "sim/WireText.h"

namespace pelvane::sim {

namespace {

constexpr std::string_view kEol = "\r\n";
// The variant type code of an array of variants.
constexpr std::string_view kVariantArrayCode = "8204";

void indent(std::string& out, int depth) {
  out.append(std::size_t(depth) * 2, ' ');
}

std::string envelopeStart() {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<SOAP-ENV:Envelope";
  for (auto [prefix, ns] : {std::pair{"SOAP-ENV", kEnvelopeNs}, std::pair{"xsd", kXsdNs},
                            std::pair{"xsi", kXsiNs}, std::pair{"SOAP-ENC", kEncodingNs}}) {
    out += " xmlns:";
    out += prefix;
    out += "=\"";
    out += ns;
    out += '"';
  }
  out += ">\r\n";
  return out;
}

// <name xsi:type="type">text</name>
void simpleElement(std::string& out, int depth, std::string_view name, std::string_view type,
                   std::string_view text) {
  indent(out, depth);
  out += '<';
  out += name;
  if (!type.empty()) {
    out += " xsi:type=\"";
    out += type;
    out += '"';
  }
  // An empty text gives a self-closing element, so an empty string and an absent text look the
  // same on the wire.
  if (text.empty()) {
    out += "/>";
  } else {
    out += '>';
    xml::appendEscaped(out, text, xml::Escape::Quote);
    out += "</";
    out += name;
    out += '>';
  }
  out += kEol;
}

void nilElement(std::string& out, int depth, std::string_view name) {
  indent(out, depth);
  out += '<';
  out += name;
  out += " xsi:nil=\"true\"/>";
  out += kEol;
}

std::string simpleText(const TypeInfo& type, const void* slot) {
  switch (type.kind) {
    case Kind::UShort:
      return std::to_string(*static_cast<const uint16_t*>(slot));
    case Kind::Int:
      return std::to_string(*static_cast<const int32_t*>(slot));
    case Kind::UInt:
      return std::to_string(*static_cast<const uint32_t*>(slot));
    case Kind::Double:
      return formatDouble(*static_cast<const double*>(slot));
    case Kind::Boolean:
      return *static_cast<const bool*>(slot) ? "true" : "false";
    case Kind::String:
      return toUtf8(*static_cast<const std::u16string*>(slot));
    case Kind::Enum: {
      // The enum is read as one byte. An ordinal outside the declared members is written as its
      // number: ordinal 7 of a three-member enum gives "7".
      const auto ordinal = *static_cast<const uint8_t*>(slot);
      return ordinal < type.members.size() ? type.members[ordinal] : std::to_string(ordinal);
    }
    default:
      throw std::logic_error("not a simple kind");
  }
}

}  // namespace

AnswerWriter::AnswerWriter(std::string_view serviceNamespace, std::string_view operation,
                           std::size_t limit)
    : operationNamespace_(serviceNamespace), operation_(operation), size_(limit) {}

void AnswerWriter::checkSize() const {
  // Measures both buffers in total rather than adding a difference, which is why it calls check
  // and not add. The envelope head and tail are not counted.
  size_.check(content_.size() + multiRefs_.size());
}

const std::string& AnswerWriter::prefixOf(std::string_view ns) {
  // These two namespaces are already declared on the envelope, so they never get a body prefix.
  static const std::string xsd = "xsd", enc = "SOAP-ENC";
  if (ns == kXsdNs) return xsd;
  if (ns == kEncodingNs) return enc;
  for (const auto& [bound, prefix] : bodyPrefixes_)
    if (bound == ns) return prefix;
  // The counter starts at 1 and is incremented before use, so the first generated prefix is NS2
  // and the next NS3. NS1 is left for the operation's own element.
  bodyPrefixes_.emplace_back(std::string(ns), "NS" + std::to_string(++prefixCounter_));
  return bodyPrefixes_.back().second;
}

const std::string& AnswerWriter::typeName(const TypeInfo& type) {
  // Cached by TypeInfo address, so each type's prefix is resolved once per answer.
  auto it = typeNames_.find(&type);
  if (it == typeNames_.end()) {
    const QName xml = xmlTypeOf(type);
    it = typeNames_.emplace(&type, prefixOf(xml.ns) + ":" + xml.local).first;
  }
  return it->second;
}

void AnswerWriter::add(std::string_view name, const TypeInfo& type, const void* slot) {
  // Depth 3 (six spaces) puts the child one level inside the Response element, which finish writes
  // at four spaces.
  value(content_, 3, name, type, slot, Context::Element);
  checkSize();
  // The records this child refers to are written only after its own size has been checked.
  writePending();
}

void AnswerWriter::value(std::string& out, int depth, std::string_view name, const TypeInfo& type,
                         const void* slot, Context context) {
  switch (type.kind) {
    case Kind::Record:
      return record(out, depth, name, type.getObject(slot), context);
    case Kind::List:
      return list(out, depth, name, type, slot);
    case Kind::Variant:
      return variant(out, depth, name, *static_cast<const Variant*>(slot));
    case Kind::DateTime: {
      const auto* dt = static_cast<const TXSDateTime*>(type.getObject(slot));
      if (!dt) return nilElement(out, depth, name);
      return simpleElement(out, depth, name, "xsd:dateTime", dt->Text);
    }
    default:
      return simpleElement(out, depth, name, typeName(type), simpleText(type, slot));
  }
}

void AnswerWriter::record(std::string& out, int depth, std::string_view name,
                          const TRemotable* object, Context context) {
  // A null record becomes nil and uses no id.
  if (!object) return nilElement(out, depth, name);
  // Ids run through the whole answer starting at 1; the same id goes into the href here and into
  // the id attribute that writePending writes.
  const int id = nextId_++;
  indent(out, depth);
  out += '<';
  out += name;
  out += " href=\"#" + std::to_string(id) + "\"/>";
  out += kEol;
  // The type comes from the object itself, not from the declared type, so a derived record is
  // named by its own type.
  const std::string& typeText = typeName(object->typeInfo());
  // For a record held by a property, the element keeps the type's prefix but takes the property's
  // name: type "NS2:TIPSObject" held by "Parent" gives "NS2:Parent". With no colon, find gives
  // npos, npos + 1 is 0, and only the name remains.
  pending_.push_back({id, object,
                      context == Context::Property
                          ? typeText.substr(0, typeText.find(':') + 1) + std::string(name)
                          : typeText});
}

void AnswerWriter::writePending() {
  // Breadth first: a record's element comes before those of the records it
  // holds.
  while (!pending_.empty()) {
    // The entry is moved out before it is popped, because writing its properties can push new
    // entries onto the same deque.
    const Pending r = std::move(pending_.front());
    pending_.pop_front();
    const TypeInfo& type = r.object->typeInfo();
    std::string& out = multiRefs_;
    out += "    <" + r.element + " id=\"" + std::to_string(r.id) + "\" xsi:type=\"";
    out += typeName(type);
    out += "\">";
    out += kEol;
    // Properties are written in Property context, so any record they hold is queued with an
    // element named after the property and is written by a later turn of this loop.
    forEachProperty(type, [&](const DeclaredProperty& p) {
      value(out, 3, xmlNameOf(p, Registry::instance().type(p.owner)), p.type(), p.slot(*r.object),
            Context::Property);
    });
    out += "    </" + r.element + ">";
    out += kEol;
    checkSize();
  }
}

void AnswerWriter::list(std::string& out, int depth, std::string_view name, const TypeInfo& type,
                        const void* slot) {
  const std::size_t count = type.size(slot);
  const TypeInfo& element = *type.element;
  const std::string itemType =
      element.kind == Kind::Variant ? std::string("xsd:anyType") : typeName(element);
  indent(out, depth);
  out += '<';
  out += name;
  out += " xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"" + itemType + "[" +
         std::to_string(count) + "]\"";
  // An empty list becomes a self-closing element whose arrayType ends in "[0]".
  if (count == 0) {
    out += "/>";
    out += kEol;
    return;
  }
  out += '>';
  out += kEol;
  // The const is dropped only because type.at takes a mutable pointer; each item is passed on as
  // const.
  auto* items = const_cast<void*>(slot);
  for (std::size_t i = 0; i < count; ++i) {
    const void* item = type.at(items, i);
    // Simple items say their type too: zeep returns an untyped item as a raw
    // XML element, and node soap as a text.
    value(out, depth + 1, "item", element, item, Context::Element);
    checkSize();
  }
  indent(out, depth);
  out += "</";
  out += name;
  out += '>';
  out += kEol;
}

void AnswerWriter::variant(std::string& out, int depth, std::string_view name, const Variant& v) {
  if (v.isEmpty()) return nilElement(out, depth, name);
  // Array elements are written recursively as "V" children, so an array that holds arrays nests
  // one level deeper for each.
  if (v.type() == Variant::Type::Array) {
    indent(out, depth);
    out += '<';
    out += name;
    out += " VarArrayType=\"";
    out += kVariantArrayCode;
    out += "\">";
    out += kEol;
    for (const Variant& element : v.asArray()) {
      variant(out, depth + 1, "V", element);
      checkSize();
    }
    indent(out, depth);
    out += "</";
    out += name;
    out += '>';
    out += kEol;
    return;
  }
  const VariantXmlType* xml = variantXmlType(v.type());
  std::string text;
  switch (v.type()) {
    case Variant::Type::Float:
    case Variant::Type::Double:
      text = formatDouble(v.asReal());
      break;
    case Variant::Type::Boolean:
      // A Boolean is read through asInteger, and any nonzero value is written as "true".
      text = v.asInteger() ? "true" : "false";
      break;
    case Variant::Type::Date:
      // A Date is held as an integer and formatted as xsd dateTime text.
      text = formatDateTime(v.asInteger());
      break;
    case Variant::Type::String:
      text = toUtf8(v.asString());
      break;
    case Variant::Type::Bytes:
      text = encodeBase64(v.asBytes());
      break;
    default:
      // Every other scalar type is written from its integer value.
      text = std::to_string(v.asInteger());
  }
  simpleElement(out, depth, name, "xsd:" + std::string(xml->xsd), text);
}

std::string AnswerWriter::finish() const {
  std::string head = envelopeStart();
  head += "  <SOAP-ENV:Body SOAP-ENV:encodingStyle=\"";
  head += kEncodingNs;
  head += '"';
  // Each namespace is declared in the order it was first needed, with the prefix that prefixOf
  // gave it.
  for (const auto& [ns, prefix] : bodyPrefixes_) head += " xmlns:" + prefix + "=\"" + ns + "\"";
  head += ">\r\n    <NS1:" + operation_ + "Response xmlns:NS1=\"" + operationNamespace_ + "\"";
  // With no children, the Response element closes itself and no tail is written.
  head += content_.empty() ? "/>\r\n" : ">\r\n";

  std::string tail;
  if (!content_.empty()) tail = "    </NS1:" + operation_ + "Response>\r\n";
  std::string out;
  // The 64 spare bytes cover the closing Body and Envelope lines, which are appended last.
  out.reserve(head.size() + content_.size() + tail.size() + multiRefs_.size() + 64);
  out += head;
  out += content_;
  out += tail;
  // The record elements follow the Response element as its siblings inside the Body.
  out += multiRefs_;
  out += "  </SOAP-ENV:Body>\r\n</SOAP-ENV:Envelope>\r\n";
  return out;
}

// Static and unbounded: a fault is written without an AnswerWriter and without a size limit.
std::string AnswerWriter::fault(const SoapFault& fault) {
  std::string out = envelopeStart();
  out += "  <SOAP-ENV:Body>\r\n    <SOAP-ENV:Fault>\r\n";
  // An empty type leaves out xsi:type on the fault's fields.
  simpleElement(out, 3, "faultcode", {}, fault.code());
  simpleElement(out, 3, "faultstring", {}, fault.what());
  // A fault about the Body carries a detail, one about a header entry none
  // (SOAP 1.1): Mono takes a fault without it for a header fault.
  if (!fault.aboutHeader()) out += "      <detail/>\r\n";
  out += "    </SOAP-ENV:Fault>\r\n  </SOAP-ENV:Body>\r\n</SOAP-ENV:Envelope>\r\n";
  return out;
}

}  // namespace pelvane::sim
