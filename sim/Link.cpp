/*
 * Wraps a socket in non-blocking reads and writes that retry interrupted calls and, when the
 * socket would block, return -1 and record in wait_ whether a read or a write must wait.
 */
#include "sim/Link.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace pelvane::sim {

Link::Link(int socket) : socket_(socket) {
  // Keeps the flags already set and adds O_NONBLOCK, so a call with nothing ready returns at once.
  fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

Link::~Link() {
  shutdown(socket_, SHUT_RDWR);
  ::close(socket_);
}

ssize_t Link::read(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = recv(socket_, data, size, 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // Any other error counts as a failed link and reads as 0, like a peer that closed.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    wait_ = Wait::Read;
    return -1;
  }
}

ssize_t Link::write(const char* data, std::size_t size) {
  for (;;) {
    // MSG_NOSIGNAL turns a write to a vanished peer into an error instead of SIGPIPE, and that
    // error ends in the final return 0.
    const ssize_t n = send(socket_, data, size, MSG_NOSIGNAL);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_ = Wait::Write;
      return -1;
    }
    return 0;
  }
}

void Link::endWriting() {
  shutdown(socket_, SHUT_WR);
}

}  // namespace pelvane::sim
