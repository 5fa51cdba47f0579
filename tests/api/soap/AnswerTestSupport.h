// Decoding answers in tests: operations found by name, answers read from the
// fixture folder or made from a body wrapped in the usual envelope.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "api/soap/Decoder.h"
#include "api/soap/Registry.h"

namespace pelvane::test {

inline std::string answerFile(const std::string& name) {
  std::ifstream in(std::string(PELVANE_TEST_DATA) + "/soap/answers/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// An answer envelope as the server writes it; `body` goes inside the body,
// `header` (when given) into a header section before it.
inline std::string envelope(std::string_view body, std::string_view header = {}) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";
  if (!header.empty()) out += "<SOAP-ENV:Header>" + std::string(header) + "</SOAP-ENV:Header>";
  out +=
      "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
      "xmlns:NS2=\"urn:UIPSTypes\">" +
      std::string(body) + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return out;
}

// The body of an answer whose answer element holds `children`.
inline std::string answerOf(std::string_view children) {
  return envelope("<NS1:Response xmlns:NS1=\"urn:test\">" + std::string(children) +
                  "</NS1:Response>");
}

struct Call {
  const ServiceRegistration& service;
  const OperationInfo& op;
};

inline Call operation(std::string_view service, std::string_view op) {
  const ServiceRegistration* s = Registry::instance().serviceByName(service);
  if (!s) throw std::invalid_argument("no service " + std::string(service));
  const OperationInfo* o = s->service->findOperation(op);
  if (!o) throw std::invalid_argument("no operation " + std::string(op));
  return {*s, *o};
}

// The result of `op` read from `answer` into a place of type R.
template <class R>
R decode(std::string_view service, std::string_view op, std::string_view answer,
         std::vector<std::unique_ptr<TSOAPHeader>>* headers = nullptr) {
  const Call call = operation(service, op);
  R result{};
  std::vector<std::unique_ptr<TSOAPHeader>> ignored;
  ReadAnswer(answer, call.service, call.op, {}, &result, headers ? *headers : ignored);
  return result;
}

// The message of the error of kind E that `f` raises; a marker text when it
// raises nothing or something else.
template <class E, class F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (const std::exception& e) {
    return std::string("<other error: ") + e.what() + ">";
  }
  return "<no error>";
}

}  // namespace pelvane::test
