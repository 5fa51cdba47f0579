// Certificates made at test time with the openssl command line, in a
// directory of the test's own: a CA, server certificates it signed (for
// localhost, expired, for another host name) and a self-signed one. EC keys,
// so that making them all takes a few dozen milliseconds.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/TestDirectory.h"

namespace pelvane::test {

struct CertificateFiles {
  std::filesystem::path certificate;  // PEM
  std::filesystem::path key;          // PEM, without a passphrase
};

class TestCertificates {
 public:
  // Makes them all; throws std::runtime_error with openssl's words when it
  // fails. Needs a running GoogleTest test (for its directory's name).
  TestCertificates();

  const std::filesystem::path& caCertificate() const { return ca_.certificate; }
  // For DNS:localhost and IP:127.0.0.1, valid from yesterday to tomorrow.
  const CertificateFiles& server() const { return server_; }
  // As server(), but its time ended days ago.
  const CertificateFiles& expired() const { return expired_; }
  // Valid, but for DNS:wrong.example only.
  const CertificateFiles& wrongHost() const { return wrongHost_; }
  // For localhost and 127.0.0.1, but signed by its own key.
  const CertificateFiles& selfSigned() const { return selfSigned_; }

 private:
  CertificateFiles makeKey(const std::string& name) const;
  // A key and a certificate for `commonName`, signed by the CA, with the
  // extensions of the config section `extensions`, valid between two times
  // (days from now); `name` names the files.
  CertificateFiles sign(const std::string& name, const std::string& commonName,
                        const std::string& extensions, int startDay, int endDay) const;

  TestDirectory directory_;
  std::filesystem::path config_;
  CertificateFiles ca_;
  CertificateFiles server_;
  CertificateFiles expired_;
  CertificateFiles wrongHost_;
  CertificateFiles selfSigned_;
};

// The pin of the certificate's public key as libcurl spells it:
// "sha256//" and the base64 of the SHA-256 of the key's DER form.
std::string PublicKeyPin(const std::filesystem::path& certificate);

}  // namespace pelvane::test
