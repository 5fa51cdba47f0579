// https for the stand-in: the server's certificate and key, and connections
// that speak TLS over a Link. The handshake happens as the first bytes are
// read, so that the header gate can carry it without a thread.
#pragma once

#include <openssl/types.h>

#include <memory>
#include <string>

#include "sim/Link.h"

namespace pelvane::sim {

// PEM files: the certificate (with its chain) and its private key.
struct TlsFiles {
  std::string certificate;
  std::string key;
};

using TlsContext = std::shared_ptr<SSL_CTX>;

// Throws std::runtime_error, saying why, when the files do not make a usable
// certificate and key.
TlsContext makeTlsContext(const TlsFiles& files);

class TlsLink final : public Link {
 public:
  TlsLink(int socket, const TlsContext& context);
  ~TlsLink() override;

  ssize_t read(char* data, std::size_t size) override;
  ssize_t write(const char* data, std::size_t size) override;
  bool buffered() const override;
  void endWriting() override;
  const ssl_st* tls() const override { return ssl_; }

 private:
  // The result of an SSL_read or SSL_write as read() and write() give it.
  ssize_t outcome(int result);

  const TlsContext context_;  // outlives the connection made from it
  SSL* ssl_;
  bool shutDown_ = false;
};

}  // namespace pelvane::sim
