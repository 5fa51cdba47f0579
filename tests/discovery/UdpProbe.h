// A plain UDP socket on loopback with which tests watch what the discovery
// code sends and play the servers that answer it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelvane::testing {

class UdpProbe {
 public:
  // Binds to `address`:`port` (0: any free port). With `reuse` it can share
  // the port with the discovery socket, and being bound to one address it
  // gets the datagrams for that address rather than the wildcard socket.
  UdpProbe(const char* address, uint16_t port, bool reuse = true) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = reuse ? 1 : 0;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa = ipv4(address, port);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
      close(fd_);
      throw std::runtime_error("probe cannot bind");
    }
  }
  ~UdpProbe() { close(fd_); }
  UdpProbe(const UdpProbe&) = delete;
  UdpProbe& operator=(const UdpProbe&) = delete;

  uint16_t port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
  }

  void sendTo(const char* address, uint16_t port, std::string_view data) const {
    sockaddr_in sa = ipv4(address, port);
    if (sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) !=
        static_cast<ssize_t>(data.size()))
      throw std::runtime_error("probe cannot send");
  }

  std::optional<std::string> receive(int timeoutMs) const {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }

 private:
  static sockaddr_in ipv4(const char* address, uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    return sa;
  }

  int fd_;
};

// A UDP port that nobody holds at the moment.
inline uint16_t freeUdpPort() {
  return UdpProbe("127.0.0.1", 0, false).port();
}

}  // namespace pelvane::testing
