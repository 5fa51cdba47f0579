// A UDP socket as a console's discovery socket would be: bound with address
// reuse, sending searches and telling who answered.
#pragma once

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelvane::test {

// One datagram as received: its payload of at most 512 bytes, kept byte for byte, and the sender's
// IPv4 address in dotted form without its port.
struct Datagram {
  std::string text;
  std::string sender;  // dotted address
};

// Owns one IPv4 datagram descriptor for its whole life; copying is deleted, so exactly one object
// closes it.
class UdpSocket {
 public:
  UdpSocket(const char* host, uint16_t port, bool reuse) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = reuse ? 1 : 0;
    // SO_REUSEADDR must be set before bind to count; it lets this socket share an address and port
    // with other sockets that set it too.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = address(host, port);
    // A failed bind does not throw; it is only recorded for bound(), so a test can check whether
    // the port could be taken.
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~UdpSocket() { close(fd_); }
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  bool bound() const { return bound_; }

  // Asks the kernel for the bound address, so a socket bound to port 0 reports the port it was
  // actually given.
  uint16_t port() const { return ntohs(local().sin_port); }
  void sendTo(const char* host, uint16_t port, std::string_view data) {
    sockaddr_in a = address(host, port);
    sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // To 255.255.255.255 out of `interface` only, so that it goes nowhere else,
  // from the socket's own address when it is bound to one.
  void broadcast(const char* interface, uint16_t port, std::string_view data) {
    const int on = 1;
    // Without SO_BROADCAST the kernel refuses to send to the broadcast address.
    setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in target = address("255.255.255.255", port);
    iovec payload{const_cast<char*>(data.data()), data.size()};
    // The union gives the control buffer the alignment of cmsghdr, which CMSG_FIRSTHDR and
    // CMSG_DATA rely on; it starts zeroed.
    union {
      char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
      cmsghdr align;
    } control{};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &payload;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = IPPROTO_IP;
    // IP_PKTINFO ancillary data chooses the outgoing interface and source address for this one
    // message only, leaving the socket's settings unchanged.
    c->cmsg_type = IP_PKTINFO;
    c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo out{};
    // if_nametoindex gives 0 for an unknown interface name; that case is checked below before
    // anything is sent.
    out.ipi_ifindex = int(if_nametoindex(interface));
    out.ipi_spec_dst = local().sin_addr;
    std::memcpy(CMSG_DATA(c), &out, sizeof out);
    // A partial send counts as a failure too; errno then comes from if_nametoindex or from
    // sendmsg.
    if (out.ipi_ifindex == 0 || sendmsg(fd_, &message, 0) != ssize_t(data.size()))
      throw std::runtime_error(std::string("cannot broadcast on ") + interface + ": " +
                               std::strerror(errno));
  }
  std::optional<Datagram> receive(int timeoutMs = 3000) {
    pollfd p{fd_, POLLIN, 0};
    // poll returns 1 only when this one descriptor is readable; a timeout (0) and an error (-1)
    // both give nullopt.
    if (poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    // Any longer datagram is cut to 512 bytes by recvfrom, and the rest of it is lost.
    char buffer[512];
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    const ssize_t n =
        recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n < 0) return std::nullopt;
    char dotted[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
    return Datagram{std::string(buffer, std::size_t(n)), dotted};
  }

 private:
  sockaddr_in local() const {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    return a;
  }
  // The host must be an IPv4 address in dotted form, because inet_pton does no name lookup.
  static sockaddr_in address(const char* host, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, host, &a.sin_addr);
    return a;
  }
  int fd_ = -1;
  bool bound_ = false;
};

}  // namespace pelvane::test
