#include "DiscoveryResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelvane::sim {

namespace {

constexpr std::string_view kSearch = "IPSSOAP:FND:";
// How long the listener waits before it looks for a stop again.
constexpr int kWaitSliceMs = 200;
constexpr std::size_t kMaxDatagram = 8192;

// The answer to one datagram, or none.
std::optional<std::string> discoveryAnswer(std::string_view datagram, uint16_t httpPort) {
  if (datagram != kSearch) return std::nullopt;
  return "IPSSOAP:SRV:" + std::to_string(httpPort) + ":";
}

}  // namespace

std::optional<std::string> DiscoveryResponder::start(uint16_t port, uint16_t httpPort) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return std::string("cannot open a UDP socket: ") + std::strerror(errno);
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(port);
  if (setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const std::string reason = std::strerror(errno);
    ::close(socket_);
    socket_ = -1;
    return "cannot bind UDP port " + std::to_string(port) + ": " + reason;
  }
  port_ = port;
  httpPort_ = httpPort;
  stopping_ = false;
  thread_ = std::thread([this] { run(); });
  return std::nullopt;
}

void DiscoveryResponder::stop() {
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
    if (poll(&waiting, 1, kWaitSliceMs) <= 0) continue;
    sockaddr_in sender{};
    socklen_t senderLen = sizeof sender;
    const ssize_t n = recvfrom(socket_, buffer, sizeof buffer, MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&sender), &senderLen);
    // Datagrams longer than the buffer are dropped, like errors while reading.
    if (n < 0 || static_cast<std::size_t>(n) > sizeof buffer) continue;
    const auto answer = discoveryAnswer(std::string_view(buffer, std::size_t(n)), httpPort_);
    if (!answer) continue;
    sender.sin_port = htons(port_);
    sendto(socket_, answer->data(), answer->size(), 0, reinterpret_cast<const sockaddr*>(&sender),
           sizeof sender);
  }
}

}  // namespace pelvane::sim
