/*
 * Reads the addresses of sockets with getsockname and getpeername. shutdownConnections walks the
 * process's descriptors in /proc/self/fd, keeps the IPv4 and IPv6 ones, and shuts down each
 * connected socket that matches the local port and, when one is given, the peer. The descriptors
 * are never closed here.
 */
#include "sim/Connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <functional>

namespace pelvane::sim {

namespace {

// Address text and port of an IPv4 or IPv6 socket address.
std::pair<std::string, int> endpoint(const sockaddr_storage& address) {
  // INET6_ADDRSTRLEN is large enough for either family's text.
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& a = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return {text, ntohs(a.sin_port)};
  }
  const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
  inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text);
  return {text, ntohs(a.sin6_port)};
}

// Calls f(fd, local address) for every IPv4 or IPv6 socket of this process.
void forEachSocket(const std::function<void(int, const sockaddr_storage&)>& f) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      // Entries whose names are not numbers are skipped, because stoi throws on them.
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // getsockname fails on descriptors that are not sockets, so files and pipes drop out here.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
        (local.ss_family == AF_INET || local.ss_family == AF_INET6))
      f(fd, local);
  }
}

}  // namespace

std::pair<std::string, int> localEndpoint(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // A failure gives empty text and port 0.
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {"", 0};
  return endpoint(address);
}

std::pair<std::string, int> peerEndpoint(int socket) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {"", 0};
  return endpoint(address);
}

void shutdownConnections(int localPort, const std::optional<std::pair<std::string, int>>& peer) {
  forEachSocket([&](int fd, const sockaddr_storage& local) {
    sockaddr_storage remote{};
    socklen_t length = sizeof remote;
    // A listening socket has no peer, so getpeername fails for it and the listener is left alone.
    if (endpoint(local).second != localPort ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length) != 0)
      return;
    // shutdown rather than close, so the descriptor stays with the library, which closes it
    // itself.
    if (!peer || endpoint(remote) == *peer) shutdown(fd, SHUT_RDWR);
  });
}

}  // namespace pelvane::sim
