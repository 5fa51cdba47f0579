// A plain UDP socket with which tests watch what discovery code sends, play
// the servers that answer it, and search as a console would.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelvane::test {

struct Datagram {
  std::string text;
  std::string sender;  // dotted address
};

class UdpProbe {
 public:
  // Binds to `address`:`port` (0: any free port); throws when it cannot.
  // With `reuse` it can share the port with a discovery socket, and being
  // bound to one address it gets the datagrams for that address rather than
  // the wildcard socket.
  UdpProbe(const char* address, uint16_t port, bool reuse = true);
  ~UdpProbe();
  UdpProbe(const UdpProbe&) = delete;
  UdpProbe& operator=(const UdpProbe&) = delete;

  uint16_t port() const;

  // Throws when the datagram does not go out whole.
  void sendTo(const char* address, uint16_t port, std::string_view data) const;
  // To 255.255.255.255 out of `interface` only, so that it goes nowhere else,
  // from the probe's own address when it is bound to one. Throws when it
  // cannot be sent.
  void broadcast(const char* interface, uint16_t port, std::string_view data) const;

  // The next datagram's text; nothing when none came within `timeoutMs`.
  // Throws when reading fails.
  std::optional<std::string> receive(int timeoutMs = 3000) const;
  // The same with the address it came from.
  std::optional<Datagram> receiveFrom(int timeoutMs = 3000) const;

 private:
  int fd_;
};

// A UDP port that nobody holds at the moment.
uint16_t freeUdpPort();

}  // namespace pelvane::test
