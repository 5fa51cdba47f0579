// The error kinds of the SOAP layer. Messages are UTF-8; the texts that come
// from the layer itself are German, as the server's users know them.
#pragma once

#include <stdexcept>
#include <string>

namespace pelvane {

class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A silent cancellation: handlers drop it without showing anything.
class EAbort : public Exception {
 public:
  EAbort() : Exception("") {}
};

// A SOAP fault sent by the server.
class ERemotableException : public Exception {
 public:
  explicit ERemotableException(const std::string& message, std::string faultCode = {},
                               std::string faultActor = {}, std::string faultDetail = {})
      : Exception(message),
        FaultCode(std::move(faultCode)),
        FaultActor(std::move(faultActor)),
        FaultDetail(std::move(faultDetail)) {}
  std::string FaultCode;
  std::string FaultActor;
  std::string FaultDetail;
};

// A transport failure; StatusCode is the HTTP status when there was one, else 0.
class ESOAPHTTPException : public Exception {
 public:
  explicit ESOAPHTTPException(const std::string& message, int statusCode = 0)
      : Exception(message), StatusCode(statusCode) {}
  int StatusCode;
};

// The server (401) or an HTTP proxy (407) asks for a user name and password,
// or refused the ones sent.
class EAuthenticationRequired : public ESOAPHTTPException {
 public:
  EAuthenticationRequired(const std::string& message, int statusCode, std::string realm,
                          bool refused)
      : ESOAPHTTPException(message, statusCode), Realm(std::move(realm)), Refused(refused) {}
  bool ByProxy() const { return StatusCode == 407; }
  std::string Realm;  // as the server named it; may be empty
  bool Refused;       // credentials went with the request
};

// The server's certificate is not trusted, or its public key is not the
// one pinned for it.
class ECertificateError : public ESOAPHTTPException {
 public:
  enum class TKind { Untrusted, KeyChanged };
  ECertificateError(const std::string& message, TKind kind)
      : ESOAPHTTPException(message), Kind(kind) {}
  TKind Kind;
};

#define PELVANE_ERROR_KIND(Name)  \
  class Name : public Exception { \
   public:                        \
    using Exception::Exception;   \
  };

PELVANE_ERROR_KIND(ESOAPDomConvertError)
PELVANE_ERROR_KIND(EDOMParseError)
PELVANE_ERROR_KIND(EXMLDocError)
PELVANE_ERROR_KIND(EConvertError)
PELVANE_ERROR_KIND(EXSDateTimeException)
PELVANE_ERROR_KIND(ETypeTransException)
PELVANE_ERROR_KIND(ETypeRegistryException)

#undef PELVANE_ERROR_KIND

}  // namespace pelvane
