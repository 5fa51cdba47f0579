// Works on the HTTP library's sockets from the side, without owning them: the
// library keeps its sockets to itself. Linux only: the sockets are found in
// /proc/self/fd.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pelvane::sim {

// Address text and port of a socket's own end and of its peer.
std::pair<std::string, int> localEndpoint(int socket);
std::pair<std::string, int> peerEndpoint(int socket);

// Shuts down every connected socket whose local port is `localPort` and,
// when `peer` is given, whose remote address and port are that. A shut down
// socket makes the library's next read or write fail, and the library then
// closes it.
void shutdownConnections(int localPort,
                         const std::optional<std::pair<std::string, int>>& peer = std::nullopt);

}  // namespace pelvane::sim
