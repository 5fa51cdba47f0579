#include "RequestReader.h"

#include "Slot.h"
#include "SoapFault.h"
#include "UIPSShared.h"
#include "soap/Registry.h"

namespace pelvane::sim {

RequestReader::RequestReader(std::string_view text) {
  const pugi::xml_parse_result parsed = document_.load_buffer(
      text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed)
    throw SoapFault::client(std::string("The request is not well-formed XML: ") +
                            parsed.description() + " at offset " + std::to_string(parsed.offset));

  const pugi::xml_node envelope = document_.document_element();
  const QName root = elementName(envelope);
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
  operationElement_ = body.first_child();
  while (operationElement_ && operationElement_.type() != pugi::node_element)
    operationElement_ = operationElement_.next_sibling();
  if (!operationElement_) throw SoapFault::client("The Body holds no operation element");
  operation_ = elementName(operationElement_);

  for (const pugi::xpath_node& n : envelope.select_nodes("//*[@id]"))
    ids_.emplace(n.node().attribute("id").value(), n.node());
  if (header) readHeader(header);
}

void RequestReader::readHeader(pugi::xml_node header) {
  const auto idHeader = Registry::instance().headerXml(typeOf<TIDHeader>());
  for (pugi::xml_node entry : header.children()) {
    if (entry.type() != pugi::node_element) continue;
    const QName name = elementName(entry);
    if (idHeader && name.local == idHeader->name && name.ns == idHeader->ns) {
      Slot slot(typeOf<TIDHeader>());
      values_.read(entry, slot.type(), slot.get(), Place{nullptr, "header", name.local});
      if (const TIDHeader* h = slot.record<TIDHeader>()) instanceHeader_ = h->ID;
      continue;
    }
    const pugi::xml_attribute must = attribute(entry, kEnvelopeNs, "mustUnderstand");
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
