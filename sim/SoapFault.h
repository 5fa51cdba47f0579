// The error that ends a call with a SOAP fault: its code and its text travel
// to the client as faultcode and faultstring.
#pragma once

#include <stdexcept>
#include <string>

namespace pelvane::sim {

class SoapFault : public std::runtime_error {
 public:
  // The request was wrong (malformed, unknown operation, bad value).
  static SoapFault client(const std::string& message) {
    return SoapFault("SOAP-ENV:Client", message);
  }
  // The request was fine, but the server could not do what it asked.
  static SoapFault server(const std::string& message) {
    return SoapFault("SOAP-ENV:Server", message);
  }

  SoapFault(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}

  const std::string& code() const { return code_; }
  // Whether the fault is about a header entry rather than the Body: one
  // that must be understood and is not.
  bool aboutHeader() const { return code_ == "SOAP-ENV:MustUnderstand"; }

 private:
  std::string code_;
};

}  // namespace pelvane::sim
