// What a server's certificate says, read from a TLS handshake that sends
// nothing else: for a person deciding whether to trust it.
#pragma once

#include <chrono>
#include <string>

#include "api/ServerTarget.h"

namespace pelvane {

struct TCertificateInfo {
  std::string subject;  // distinguished names as RFC 4514 spells them
  std::string issuer;
  std::string notBefore;  // "2026-12-17 22:56:03 UTC"
  std::string notAfter;
  bool expired = false;  // or not yet valid
  // The SHA-256 of the public key: as libcurl pins it ("sha256//BASE64")
  // and as people compare it (hex pairs separated by ":").
  std::string pin;
  std::string fingerprint;
};

// Connects to an https target and reads the certificate it presents,
// without trusting it and without sending a request. Throws
// ESOAPHTTPException when no certificate could be read, EAbort when the
// TCallAbort of this thread aborts it.
TCertificateInfo ProbeCertificate(const TServerTarget& target,
                                  std::chrono::milliseconds connectTimeout);

// The pin and fingerprint of a PEM certificate (the first in the text).
// Throws ESOAPHTTPException for text that holds none.
TCertificateInfo ReadCertificate(const std::string& pem);

}  // namespace pelvane
