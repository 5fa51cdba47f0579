#include "sim/TlsLink.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace pelvane::sim {

namespace {

// Why OpenSSL refused what it was given: the first error queued is the
// cause ("No such file or directory", "no start line", "key values
// mismatch"), the later ones only the calls it passed through.
std::string sslError() {
  const unsigned long code = ERR_peek_error();
  if (ERR_SYSTEM_ERROR(code)) return std::strerror(ERR_GET_REASON(code));
  const char* reason = ERR_reason_error_string(code);
  return reason ? reason : "error " + std::to_string(code);
}

// A key under a passphrase would make OpenSSL ask for it on the terminal, and
// the stand-in wait there: it is refused instead.
int noPassphrase(char*, int, int, void*) {
  return 0;
}

int clampedSize(std::size_t size) {
  return size > std::size_t(INT_MAX) ? INT_MAX : int(size);
}

}  // namespace

TlsContext makeTlsContext(const TlsFiles& files) {
  ERR_clear_error();
  TlsContext context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
  if (!context) throw std::runtime_error("cannot set up TLS: " + sslError());
  SSL_CTX_set_default_passwd_cb(context.get(), noPassphrase);
  SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
  // A worker's write may be retried with the rest of its buffer, elsewhere.
  SSL_CTX_set_mode(context.get(),
                   SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The key is checked against the certificate as it is read.
  if (SSL_CTX_use_certificate_chain_file(context.get(), files.certificate.c_str()) != 1)
    throw std::runtime_error("cannot use the TLS certificate " + files.certificate + ": " +
                             sslError());
  if (SSL_CTX_use_PrivateKey_file(context.get(), files.key.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("cannot use the TLS key " + files.key + ": " + sslError());
  return context;
}

TlsLink::TlsLink(int socket, const TlsContext& context)
    : Link(socket), context_(context), ssl_(SSL_new(context.get())) {
  if (ssl_ && SSL_set_fd(ssl_, socket) != 1) {
    SSL_free(ssl_);
    ssl_ = nullptr;  // read() and write() then report the failure
  }
  ERR_clear_error();
  if (!ssl_) return;
  SSL_set_accept_state(ssl_);
}

TlsLink::~TlsLink() {
  if (!ssl_) return;
  // One try at a close_notify; the socket ends either way.
  if (!shutDown_) SSL_shutdown(ssl_);
  ERR_clear_error();
  SSL_free(ssl_);
}

ssize_t TlsLink::outcome(int result) {
  if (result > 0) return result;
  const int error = SSL_get_error(ssl_, result);
  // The queue is the thread's: what is left there would be read as the
  // cause of the next failure on this thread, of another connection.
  ERR_clear_error();
  if (error == SSL_ERROR_WANT_READ) wait_ = Wait::Read;
  if (error == SSL_ERROR_WANT_WRITE) wait_ = Wait::Write;
  if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) return -1;
  // A broken link is not shut down politely.
  if (error != SSL_ERROR_ZERO_RETURN) shutDown_ = true;
  return 0;
}

ssize_t TlsLink::read(char* data, std::size_t size) {
  if (!ssl_) return 0;
  ERR_clear_error();
  return outcome(SSL_read(ssl_, data, clampedSize(size)));
}

ssize_t TlsLink::write(const char* data, std::size_t size) {
  if (!ssl_ || shutDown_) return 0;
  ERR_clear_error();
  return outcome(SSL_write(ssl_, data, clampedSize(size)));
}

bool TlsLink::buffered() const {
  return ssl_ && SSL_pending(ssl_) > 0;
}

void TlsLink::endWriting() {
  if (ssl_ && !shutDown_) {
    ERR_clear_error();
    SSL_shutdown(ssl_);
    ERR_clear_error();
    shutDown_ = true;
  }
  Link::endWriting();
}

}  // namespace pelvane::sim
