// Ends TCP connections of this process from the side, without owning their
// sockets: the HTTP library keeps its connection sockets to itself. A shut
// down socket makes the library's next read or write fail, and the library
// then closes it. Linux only: the sockets are found in /proc/self/fd.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace pelvane::sim {

// Shuts down every connected socket whose local port is `localPort` and,
// when `peer` is given, whose remote address and port are that.
void shutdownConnections(int localPort,
                         const std::optional<std::pair<std::string, int>>& peer = std::nullopt);

}  // namespace pelvane::sim
