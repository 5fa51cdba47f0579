// One client connection as the header gate and the workers see it: a
// non-blocking socket, and bytes in and out of it, plain or through TLS.
// Owns the socket and ends it when destroyed.
#pragma once

#include <sys/types.h>

#include <cstddef>

struct ssl_st;

namespace pelvane::sim {

class Link {
 public:
  // What a read or write that moved nothing waits for.
  enum class Wait { Read, Write };

  // Takes `socket` over and makes it non-blocking.
  explicit Link(int socket);
  virtual ~Link();
  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  int socket() const { return socket_; }
  // Bytes read (> 0); 0 when the peer closed or the link failed; -1 when
  // nothing is there yet, and waitsFor() says what for.
  virtual ssize_t read(char* data, std::size_t size);
  // Bytes taken (> 0); 0 when the link failed; -1 as read().
  virtual ssize_t write(const char* data, std::size_t size);
  // Bytes received and ready that no poll of the socket reports.
  virtual bool buffered() const { return false; }
  // Tells the peer that nothing more comes; reading goes on.
  virtual void endWriting();
  Wait waitsFor() const { return wait_; }
  // The TLS connection, for what asks whether a request came over https.
  virtual const ssl_st* tls() const { return nullptr; }

 protected:
  Wait wait_ = Wait::Read;

 private:
  const int socket_;
};

}  // namespace pelvane::sim
