/*
 * Provides a test-side HTTP client over one loopback connection, plain TCP or TLS. The constructor
 * connects, and shakes hands for TLS, before anything is sent; post and send write requests in
 * full, and receive and receiveFor read answers. Both readers draw on buffer_, which fill()
 * extends by one socket read at a time. Bytes beyond one answer stay in buffer_ for the next call,
 * so kept-alive or pipelined answers are not lost. sendSome and receiveSome choose between SSL and
 * the raw socket.
 */
#include "tests/sim/RawHttp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <stdexcept>
#include <utility>

#include "api/soap/Registry.h"

namespace pelvane::test {

RawConnection::RawConnection(int port, Over over) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  if (over == Over::Tcp) return;
  // OpenSSL writes without MSG_NOSIGNAL: a write after the server closed
  // must fail, not end the test program.
  signal(SIGPIPE, SIG_IGN);
  // No verification is set on the context, so the handshake accepts whatever certificate the
  // server shows.
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ssl_ = SSL_new(context);
  SSL_CTX_free(context);  // the connection holds its own reference
  SSL_set_fd(ssl_, fd_);
  if (SSL_connect(ssl_) != 1)
    throw std::runtime_error("no TLS handshake on port " + std::to_string(port));
}

RawConnection::~RawConnection() {
  if (ssl_) SSL_free(ssl_);
  // SSL_set_fd does not hand the descriptor over to SSL, so it is closed separately after
  // SSL_free.
  if (fd_ >= 0) close(fd_);
}

long RawConnection::sendSome(const char* data, std::size_t size, bool wait) {
  // A TLS record cannot be sent in part: it waits whichever way.
  if (ssl_) return SSL_write(ssl_, data, int(size));
  // MSG_NOSIGNAL turns a write to a closed peer into an error return. Without wait, MSG_DONTWAIT
  // returns -1 instead of blocking when the send buffer is full.
  return ::send(fd_, data, size, MSG_NOSIGNAL | (wait ? 0 : MSG_DONTWAIT));
}

long RawConnection::receiveSome(char* data, std::size_t size) {
  if (ssl_) return SSL_read(ssl_, data, int(size));
  return recv(fd_, data, size, 0);
}

void RawConnection::post(std::string_view service, std::string_view operation,
                         std::string_view body) {
  const ServiceRegistration* s = Registry::instance().serviceByName(service);
  // For a service the registry does not know, SOAPAction is sent as an empty quoted string.
  // Content-Length counts body bytes.
  const std::string request =
      "POST /soap/" + std::string(service) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nSOAPAction: \"" +
      (s ? Registry::soapAction(*s, operation) : std::string()) +
      "\"\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + std::string(body);
  send(request);
}

void RawConnection::send(std::string_view bytes) {
  // One send may take only part of the bytes, so the loop resumes at the offset. A zero or
  // negative result throws.
  for (std::size_t sent = 0; sent < bytes.size();) {
    const long n = sendSome(bytes.data() + sent, bytes.size() - sent, true);
    if (n <= 0) throw std::runtime_error("send failed");
    sent += std::size_t(n);
  }
}

bool RawConnection::trySend(std::string_view bytes) {
  // A partial send still counts as true; the caller cannot tell how much went out.
  return sendSome(bytes.data(), bytes.size(), false) > 0;
}

bool RawConnection::fill() {
  char chunk[65536];
  const long n = receiveSome(chunk, sizeof chunk);
  if (n <= 0) return false;
  buffer_.append(chunk, std::size_t(n));
  return true;
}

RawResponse RawConnection::receive() {
  RawResponse r;
  std::size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
    if (!fill()) {
      r.closed = true;
      return r;
    }
  r.headers = buffer_.substr(0, end);
  buffer_.erase(0, end + 4);
  // The status is the three characters after the first space: "HTTP/1.1 200 OK" gives 200.
  r.status = std::stoi(r.headers.substr(r.headers.find(' ') + 1, 3));
  // The search starts after each CRLF, so the status line is never tested. The name matches in any
  // case, and a repeated header leaves its last value.
  for (std::size_t at = 0; (at = r.headers.find("\r\n", at)) != std::string::npos;) {
    at += 2;
    if (strncasecmp(r.headers.c_str() + at, "Content-Length:", 15) == 0)
      r.contentLength = std::stoul(r.headers.substr(at + 15));
  }
  // Without Content-Length, the body runs until the server closes.
  while (!r.contentLength || buffer_.size() < *r.contentLength)
    if (!fill()) {
      r.closed = true;
      break;
    }
  // At most Content-Length bytes are taken; anything past them stays in buffer_ as the start of
  // the next answer.
  const std::size_t take =
      r.contentLength ? std::min(*r.contentLength, buffer_.size()) : buffer_.size();
  r.body = buffer_.substr(0, take);
  buffer_.erase(0, take);
  return r;
}

std::string RawConnection::receiveFor(std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  for (auto now = std::chrono::steady_clock::now(); now < end;
       now = std::chrono::steady_clock::now()) {
    pollfd p{fd_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
    // Bytes already decrypted inside SSL do not make the socket readable, so poll is skipped while
    // SSL_pending reports some.
    const bool held = ssl_ && SSL_pending(ssl_) > 0;
    if ((!held && poll(&p, 1, int(left.count())) <= 0) || !fill()) break;
  }
  // Returns and empties buffer_, including bytes that receive() left there earlier.
  return std::exchange(buffer_, {});
}

}  // namespace pelvane::test
