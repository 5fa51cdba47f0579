// Posting hand-written SOAP requests to a running stand-in and taking its
// answers apart with pugixml, independently of the sim's own code.
#pragma once

#include <httplib.h>

#include <chrono>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tests/support/SimProcess.h"

namespace pelvane::test {

inline constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kSoapEnc = "http://schemas.xmlsoap.org/soap/encoding/";

// A whole request: the envelope with its four namespace declarations around
// the operation element, with a TIDHeader carrying `instance` when given.
std::string envelope(std::string_view operationElement, std::optional<long> instance = {});
// The same around the given Header and Body content; no Header when
// `headerEntries` is empty.
std::string envelopeOf(std::string_view headerEntries, std::string_view bodyContent);

struct Answer {
  int status = 0;  // 0 when no HTTP answer came
  std::string contentType;
  std::string text;
  pugi::xml_document document;
  bool wellFormed = false;
  // Body elements by their "id", for following references.
  std::unordered_map<std::string, pugi::xml_node> ids;

  pugi::xml_node body() const;
  // The first element of the body: "<Op>Response" or the fault.
  pugi::xml_node response() const;
  bool isFault() const;
  std::string faultCode() const;
  std::string faultString() const;
  // The child `name` of the response element, its reference followed.
  pugi::xml_node value(std::string_view name = "return") const;
  // The body element an href refers to; `node` itself when it has none.
  pugi::xml_node deref(pugi::xml_node node) const;
  // The array's items, references followed.
  std::vector<pugi::xml_node> items(pugi::xml_node array) const;
};

// The first child element whose local name is `name`, references followed.
pugi::xml_node property(const Answer& answer, pugi::xml_node record, std::string_view name);
// The (namespace, local name) of a prefixed value such as an xsi:type.
std::pair<std::string, std::string> resolve(pugi::xml_node at, std::string_view qualified);
std::pair<std::string, std::string> xsiType(pugi::xml_node node);

class SoapClient {
 public:
  explicit SoapClient(const SimProcess& sim) : http_(sim.host(), sim.port()) {}
  SoapClient(const std::string& host, int port) : http_(host, port) {}

  // How long an answer may take to come (5 s unless set): requests that the
  // stand-in reads for long, as under the sanitizers, need more.
  void setReadTimeout(std::chrono::seconds timeout) { http_.set_read_timeout(timeout); }

  // Posts `request` to /soap/<service> with the SOAPAction of the operation.
  Answer post(std::string_view service, std::string_view operation, const std::string& request);
  Answer call(std::string_view service, std::string_view operation,
              std::string_view operationElement, std::optional<long> instance = {}) {
    return post(service, operation, envelope(operationElement, instance));
  }

 private:
  httplib::Client http_;
};

}  // namespace pelvane::test
