/*
 * Answers the console's UDP server search with the HTTP port, from the interface and source
 * address chosen by answerRoute. start resolves the HTTP address, then binds a socket with packet
 * info enabled, then starts the listener thread. stop sets the atomic flag and joins before it
 * closes the socket, so the thread never polls a closed descriptor. The thread polls in 200 ms
 * slices, so it notices a stop within about that time.
 */
#include "sim/DiscoveryResponder.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "discovery/InterfaceSend.h"
#include "sim/AnswerRoute.h"

namespace pelvane::sim {

namespace {

constexpr std::string_view kSearch = "IPSSOAP:FND:";
// How long the listener waits before it looks for a stop again.
constexpr int kWaitSliceMs = 200;
constexpr std::size_t kMaxDatagram = 8192;

// The IPv4 address of the HTTP side's bind address, which may be a name.
std::optional<in_addr_t> ipv4Address(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // Only the first IPv4 result is used. A failed lookup yields no address, and start reports it.
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
  const in_addr_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return address;
}

// Control message space for one in_pktinfo.
union PacketInfoBuffer {
  // The cmsghdr member gives the byte buffer the alignment that CMSG_FIRSTHDR and CMSG_DATA
  // expect.
  char bytes[CMSG_SPACE(sizeof(in_pktinfo))];
  cmsghdr align;
};

// The interface a received datagram came in on.
std::optional<unsigned> arrivalInterface(msghdr& message) {
  // Returns the first IP_PKTINFO entry. With none, run drops the datagram unanswered.
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
      in_pktinfo info;
      // Copied out because CMSG_DATA need not be aligned for in_pktinfo.
      std::memcpy(&info, CMSG_DATA(c), sizeof info);
      return unsigned(info.ipi_ifindex);
    }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> DiscoveryResponder::start(const std::string& httpBind, uint16_t port,
                                                     uint16_t httpPort) {
  const auto httpAddress = ipv4Address(httpBind);
  if (!httpAddress) return "the HTTP side's address " + httpBind + " is no IPv4 address";
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return std::string("cannot open a UDP socket: ") + std::strerror(errno);
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  // IP_PKTINFO makes recvmsg report the arrival interface, and run drops every datagram without
  // it.
  if (setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
      bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // errno is read before close, which may change it.
    const std::string reason = std::strerror(errno);
    ::close(socket_);
    socket_ = -1;
    return "cannot bind UDP port " + std::to_string(port) + ": " + reason;
  }
  port_ = port;
  httpPort_ = httpPort;
  httpAddress_ = *httpAddress;
  // Resetting the flag lets a responder that was stopped start again.
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  return std::nullopt;
}

void DiscoveryResponder::stop() {
  // Does nothing when never started or already stopped, so the destructor may follow an explicit
  // stop.
  if (!thread_.joinable()) return;
  stopping_ = true;
  thread_.join();
  ::close(socket_);
  socket_ = -1;
}

void DiscoveryResponder::run() {
  char buffer[kMaxDatagram];
  while (!stopping_) {
    pollfd waiting{socket_, POLLIN, 0};
    // A timeout or poll error just loops back to check the flag.
    if (poll(&waiting, 1, kWaitSliceMs) <= 0) continue;
    sockaddr_in sender{};
    iovec data{buffer, sizeof buffer};
    PacketInfoBuffer control;
    msghdr message{};
    message.msg_name = &sender;
    message.msg_namelen = sizeof sender;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.bytes;
    message.msg_controllen = sizeof control.bytes;
    // MSG_TRUNC makes recvmsg return the datagram's full length even when cut, which the size
    // check below relies on.
    const ssize_t n = recvmsg(socket_, &message, MSG_TRUNC);
    // Datagrams longer than the buffer are dropped, like errors while reading.
    if (n < 0 || static_cast<std::size_t>(n) > sizeof buffer) continue;
    if (const auto arrival = arrivalInterface(message))
      answer(std::string_view(buffer, std::size_t(n)), sender, *arrival);
  }
}

void DiscoveryResponder::answer(std::string_view datagram, const sockaddr_in& sender,
                                unsigned interfaceIndex) {
  // The comparison is exact, so any extra byte, such as a trailing newline, means no match.
  if (datagram != kSearch) return;
  const auto route =
      answerRoute(httpAddress_, {sender.sin_addr.s_addr, interfaceIndex}, localAddresses());
  // With no usable route the search goes unanswered.
  if (!route) return;
  // Example: HTTP port 3777 gives "IPSSOAP:SRV:3777:".
  const std::string text = "IPSSOAP:SRV:" + std::to_string(httpPort_) + ":";

  sockaddr_in target = sender;
  // The answer goes to the sender's address but at the configured discovery port, not the sender's
  // source port.
  target.sin_port = htons(port_);
  in_addr source{};
  source.s_addr = route->source;
  // A lost answer is like a lost datagram: the console searches again.
  SendFromInterface(socket_, target, text, route->interfaceIndex, source);
}

}  // namespace pelvane::sim
