/*
 * Wraps one IPv4 datagram socket, which the constructor binds and the destructor closes. Sends,
 * broadcasts and receives all go through that descriptor. port() asks the kernel each time, so a
 * probe bound to port 0 reports the port it actually got.
 */
#include "tests/support/UdpProbe.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "discovery/InterfaceSend.h"

namespace pelvane::test {

namespace {

sockaddr_in ipv4(const char* address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  inet_pton(AF_INET, address, &sa.sin_addr);
  return sa;
}

sockaddr_in local(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  return sa;
}

}  // namespace

UdpProbe::UdpProbe(const char* address, uint16_t port, bool reuse) {
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const int on = reuse ? 1 : 0;
  // Set before bind because it governs whether the bind that follows may share the port.
  setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in sa = ipv4(address, port);
  if (bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    // errno is saved first because close could change it.
    const std::string why = std::strerror(errno);
    close(fd_);
    throw std::runtime_error("probe cannot bind to " + std::string(address) + ":" +
                             std::to_string(port) + ": " + why);
  }
}

UdpProbe::~UdpProbe() {
  close(fd_);
}

uint16_t UdpProbe::port() const {
  return ntohs(local(fd_).sin_port);
}

void UdpProbe::sendTo(const char* address, uint16_t port, std::string_view data) const {
  sockaddr_in sa = ipv4(address, port);
  if (sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa) !=
      static_cast<ssize_t>(data.size()))
    throw std::runtime_error("probe cannot send");
}

void UdpProbe::broadcast(const char* interface, uint16_t port, std::string_view data) const {
  const int on = 1;
  setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  // if_nametoindex gives 0 for an unknown interface name, which throws below.
  const unsigned index = if_nametoindex(interface);
  if (index == 0 ||
      !SendFromInterface(fd_, ipv4("255.255.255.255", port), data, index, local(fd_).sin_addr))
    throw std::runtime_error(std::string("cannot broadcast on ") + interface + ": " +
                             std::strerror(errno));
}

std::optional<std::string> UdpProbe::receive(int timeoutMs) const {
  auto datagram = receiveFrom(timeoutMs);
  if (!datagram) return std::nullopt;
  return std::move(datagram->text);
}

std::optional<Datagram> UdpProbe::receiveFrom(int timeoutMs) const {
  pollfd p{fd_, POLLIN, 0};
  // A timeout (0) and an error (-1) both count as no datagram.
  if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
  // 65536 bytes holds any UDP datagram whole.
  char buffer[65536];
  sockaddr_in from{};
  socklen_t fromLen = sizeof from;
  const ssize_t n =
      recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
  if (n < 0) throw std::runtime_error(std::string("probe cannot receive: ") + std::strerror(errno));
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
  return Datagram{std::string(buffer, static_cast<std::size_t>(n)), dotted};
}

uint16_t freeUdpPort() {
  // The temporary probe closes at the end of this statement, so the port is free again, though
  // another socket may take it before the caller does.
  return UdpProbe("127.0.0.1", 0, false).port();
}

}  // namespace pelvane::test
