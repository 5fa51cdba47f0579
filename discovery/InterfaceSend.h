// Sends a UDP datagram out of one network interface, from one source
// address: a search or an answer must leave by the LAN it belongs to, not by
// whichever interface the routing table picks.
#pragma once

#include <netinet/in.h>

#include <string_view>

namespace pelvane {

// True when the whole datagram went out.
bool SendFromInterface(int fd, const sockaddr_in& target, std::string_view data,
                       unsigned interfaceIndex, in_addr source);

}  // namespace pelvane
