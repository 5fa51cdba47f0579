// One TCP connection to the stand-in, spoken to byte by byte: for what an
// HTTP client library hides (keep-alive, cut answers, closed connections).
// Over TLS when asked, with the handshake done at once and the server's
// certificate not checked: the bytes after it are what these tests are about.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

struct ssl_st;

namespace pelvane::test {

struct RawResponse {
  int status = 0;  // 0: the connection closed before any answer
  std::string headers;
  std::optional<std::size_t> contentLength;
  std::string body;     // what arrived of it
  bool closed = false;  // the server closed the connection
};

class RawConnection {
 public:
  enum class Over { Tcp, Tls };
  explicit RawConnection(int port, Over over = Over::Tcp);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // A POST of `body` to /soap/<service> with the SOAPAction of `operation`.
  void post(std::string_view service, std::string_view operation, std::string_view body);
  // Sends `bytes` as they are, all of them.
  void send(std::string_view bytes);
  // Sends what the socket takes at once of `bytes`, without waiting; false
  // when it takes nothing (the server closed, or its window is full).
  bool trySend(std::string_view bytes);
  // Reads one answer: its headers, then its body up to Content-Length or
  // until the server closes the connection.
  RawResponse receive();
  // What arrives within `wait`, up to the server closing the connection, as
  // it came: for answers that may never come.
  std::string receiveFor(std::chrono::milliseconds wait);

 private:
  bool fill();  // reads more into buffer_; false when the peer closed
  // One send or receive of at most `size` bytes, as the socket calls answer.
  long sendSome(const char* data, std::size_t size, bool wait);
  long receiveSome(char* data, std::size_t size);

  int fd_ = -1;
  ssl_st* ssl_ = nullptr;
  std::string buffer_;
};

}  // namespace pelvane::test
