#include "sim/RequestReader.h"

#include "api/UIPSShared.h"
#include "api/soap/Errors.h"
#include "api/soap/Registry.h"
#include "api/soap/TreeBudget.h"
#include "api/soap/XmlChars.h"
#include "sim/Slot.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

constexpr std::string_view kDocument = "The document";

// At most what an entry of the id table allocates: its node, and its share
// of the bucket array, which doubles while the old one is still held.
constexpr std::size_t kIdEntryBytes =
    BuildBudget::heapBytes(sizeof(ValueReader::IdMap::value_type) + 2 * sizeof(void*)) +
    3 * sizeof(void*);

}  // namespace

RequestReader::RequestReader(std::string_view text) : values_(names_, ids_, text.size()) {
  constexpr std::string_view kMalformed = "The request is not well-formed XML: ";
  const auto spend = [&](std::size_t bytes) {
    if (!values_.budget().take(bytes)) values_.exceeded(std::string(kDocument));
  };
  // What the request builds counts from its own bytes on.
  spend(BuildBudget::heapBytes(text.size()));
  try {
    // The parser would turn these into replacement characters.
    CheckCharacterReferences(text);
  } catch (const EDOMParseError& e) {
    throw SoapFault::client(std::string(kMalformed) + e.what());
  }
  pugi::xml_parse_result parsed;
  {
    const TreeBudget tree(values_.budget());
    parsed = document_.load_buffer(text.data(), text.size(),
                                   pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (tree.refused()) values_.exceeded(std::string(kDocument));
  }
  if (!parsed)
    throw SoapFault::client(std::string(kMalformed) + parsed.description() + " at offset " +
                            std::to_string(parsed.offset));

  names_ = WireNames(document_, spend);
  const pugi::xml_node envelope = document_.document_element();
  const QName root = names_.elementName(envelope);
  if (root.local != "Envelope" || root.ns != kEnvelopeNs)
    throw SoapFault::client("The request's document element is " + root.ns + ":" + root.local +
                            ", expected " + std::string(kEnvelopeNs) + ":Envelope");

  pugi::xml_node header, body;
  for (pugi::xml_node child : envelope.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = localName(child.name());
    if (name != "Header" && name != "Body") continue;
    pugi::xml_node& part = name == "Header" ? header : body;
    if (part) throw SoapFault::client("The envelope holds a second " + std::string(name));
    part = child;
  }
  if (!body) throw SoapFault::client("The envelope holds no Body");
  operationElement_ = callElement(body);
  operation_ = names_.elementName(operationElement_);

  // One table for the whole envelope: a value may refer into the Header, the
  // Body's top level or the inside of another value. Walked without
  // recursion, as a request may nest deeper than the stack.
  for (pugi::xml_node n = envelope; n;) {
    if (const pugi::xml_attribute id = n.attribute("id")) {
      spend(kIdEntryBytes);
      if (!ids_.emplace(id.value(), n).second)
        throw SoapFault::client("The id '" + std::string(id.value()) +
                                "' is given to more than one element");
    }
    if (n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n && n != envelope && !n.next_sibling()) n = n.parent();
    n = n == envelope ? pugi::xml_node() : n.next_sibling();
  }
  if (header) readHeader(header);
}

pugi::xml_node RequestReader::callElement(pugi::xml_node body) const {
  // Elements marked as no serialisation root are independent values that
  // may stand before the call element as well as after it.
  // The attribute is a boolean: "false" says the same as "0".
  for (pugi::xml_node child : body.children()) {
    const std::string_view root = names_.attribute(child, kEncodingNs, "root").value();
    if (child.type() == pugi::node_element && root != "0" && root != "false") return child;
  }
  throw SoapFault::client("The Body holds no operation element");
}

void RequestReader::readHeader(pugi::xml_node header) {
  const auto idHeader = Registry::instance().headerXml(typeOf<TIDHeader>());
  for (pugi::xml_node entry : header.children()) {
    if (entry.type() != pugi::node_element) continue;
    const QName name = names_.elementName(entry);
    if (idHeader && name.local == idHeader->name && name.ns == idHeader->ns) {
      Slot slot(typeOf<TIDHeader>());
      values_.read(entry, slot.type(), slot.get(), Place{nullptr, "header", name.local});
      if (const TIDHeader* h = slot.record<TIDHeader>()) instanceHeader_ = h->ID;
      continue;
    }
    const pugi::xml_attribute must = names_.attribute(entry, kEnvelopeNs, "mustUnderstand");
    if (must && (std::string_view(must.value()) == "1" || std::string_view(must.value()) == "true"))
      throw SoapFault("SOAP-ENV:MustUnderstand",
                      "Header " + name.local + " must be understood and is not known here");
  }
}

void RequestReader::readParameter(std::string_view xmlName, const TypeInfo& type, void* slot) {
  const Place place{nullptr, "parameter", xmlName};
  for (pugi::xml_node child : operationElement_.children())
    if (child.type() == pugi::node_element && xmlName == localName(child.name()))
      return values_.read(child, type, slot, place);
  throw SoapFault::client(place.describe() + " is missing");
}

}  // namespace pelvane::sim
