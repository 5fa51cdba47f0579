/*
 * Builds SOAP 1.1 envelopes as text, posts them with cpp-httplib to /soap/<service>, and parses
 * the answers with pugixml into an Answer. post() records the status, the Content-Type, the raw
 * text and the parsed document, and indexes the Body's direct children by their id attribute.
 * Answer's accessors then go from the Body to its first element to a named child, following
 * href="#id" references through that index. resolve() maps a prefixed name to its namespace by
 * searching the node and its ancestors for the matching xmlns declaration.
 */
#include "tests/sim/SoapCall.h"

#include <cstring>

#include "api/soap/Registry.h"

namespace pelvane::test {

namespace {

// Splits at the first colon: "SOAP-ENV:Body" gives "Body", and a name with no colon is returned
// whole.
std::string_view localName(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace

std::string envelopeOf(std::string_view headerEntries, std::string_view bodyContent) {
  std::string out =
      "<?xml version=\"1.0\"?>\r\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">\r\n";
  // The NSH prefix is declared on the Header element itself, so header entries such as the
  // TIDHeader can use it.
  if (!headerEntries.empty()) {
    out +=
        "<SOAP-ENV:Header SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
        "xmlns:NSH=\"urn:UIPSModuleTypes\">";
    out += headerEntries;
    out += "</SOAP-ENV:Header>\r\n";
  }
  out += "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">";
  out += bodyContent;
  out += "</SOAP-ENV:Body>\r\n</SOAP-ENV:Envelope>\r\n";
  return out;
}

std::string envelope(std::string_view operationElement, std::optional<long> instance) {
  // With no instance, the body is sent without any Header; an instance of 7 gives <ID
  // xsi:type="xsd:int">7</ID> inside the TIDHeader.
  if (!instance) return envelopeOf({}, operationElement);
  return envelopeOf("<NSH:TIDHeader xsi:type=\"NSH:TIDHeader\"><ID xsi:type=\"xsd:int\">" +
                        std::to_string(*instance) + "</ID></NSH:TIDHeader>",
                    operationElement);
}

pugi::xml_node Answer::body() const {
  // Matches by local name, so any envelope prefix works; with no Body (no answer, or a failed
  // parse) this gives a null node.
  for (pugi::xml_node n : document.document_element().children())
    if (localName(n.name()) == "Body") return n;
  return {};
}

pugi::xml_node Answer::response() const {
  // Skips text and whitespace nodes; on a null body there are no children, so the result is a null
  // node.
  for (pugi::xml_node n : body().children())
    if (n.type() == pugi::node_element) return n;
  return {};
}

bool Answer::isFault() const {
  return localName(response().name()) == "Fault";
}

std::string Answer::faultCode() const {
  // Matches the unprefixed child name exactly and gives an empty string when it is absent.
  return response().child("faultcode").text().get();
}

std::string Answer::faultString() const {
  return response().child("faultstring").text().get();
}

pugi::xml_node Answer::value(std::string_view name) const {
  // Compares the full name exactly, unlike property(), which compares local names.
  for (pugi::xml_node n : response().children())
    if (n.type() == pugi::node_element && n.name() == name) return deref(n);
  return {};
}

pugi::xml_node Answer::deref(pugi::xml_node node) const {
  const std::string_view href = node.attribute("href").value();
  if (href.empty()) return node;
  // Only "#id" references are looked up; any other href, or an id that is not indexed, gives a
  // null node, not the referring node.
  const auto it = href.starts_with('#') ? ids.find(std::string(href.substr(1))) : ids.end();
  return it == ids.end() ? pugi::xml_node() : it->second;
}

std::vector<pugi::xml_node> Answer::items(pugi::xml_node array) const {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node n : array.children())
    if (n.type() == pugi::node_element) out.push_back(deref(n));
  return out;
}

pugi::xml_node property(const Answer& answer, pugi::xml_node record, std::string_view name) {
  for (pugi::xml_node n : record.children())
    if (n.type() == pugi::node_element && localName(n.name()) == name) return answer.deref(n);
  return {};
}

std::pair<std::string, std::string> resolve(pugi::xml_node at, std::string_view qualified) {
  const auto colon = qualified.find(':');
  // For example, "xsd:int" under an element declaring xmlns:xsd gives {kXsd, "int"}; with no
  // colon, or an undeclared prefix, the namespace is empty.
  if (colon == std::string_view::npos) return {"", std::string(qualified)};
  const std::string attr = "xmlns:" + std::string(qualified.substr(0, colon));
  for (pugi::xml_node n = at; n; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str()))
      return {a.value(), std::string(qualified.substr(colon + 1))};
  return {"", std::string(qualified.substr(colon + 1))};
}

std::pair<std::string, std::string> xsiType(pugi::xml_node node) {
  return resolve(node, node.attribute("xsi:type").value());
}

Answer SoapClient::post(std::string_view service, std::string_view operation,
                        const std::string& request) {
  // A fallback action, so services that the registry does not know can still be posted.
  std::string action = "urn:unknown#" + std::string(operation);
  if (const ServiceRegistration* s = Registry::instance().serviceByName(service))
    action = Registry::soapAction(*s, operation);
  const httplib::Headers headers{{"SOAPAction", "\"" + action + "\""}};
  Answer answer;
  const auto result =
      http_.Post(("/soap/" + std::string(service)).c_str(), headers, request, "text/xml");
  // On a failed connection the Answer keeps status 0, an empty document and wellFormed false.
  if (!result) return answer;
  answer.status = result->status;
  answer.contentType = result->get_header_value("Content-Type");
  answer.text = result->body;
  answer.wellFormed = bool(answer.document.load_string(answer.text.c_str()));
  // Only direct children of the Body are indexed, so deref finds no id on a nested element.
  for (pugi::xml_node n : answer.body().children())
    if (n.attribute("id")) answer.ids.emplace(n.attribute("id").value(), n);
  return answer;
}

}  // namespace pelvane::test
