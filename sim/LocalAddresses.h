// This host's IPv4 addresses, by interface, as they are at the moment of the
// call: what the discovery responder needs to tell a search from this host
// and to pick the address it answers from.
#pragma once

#include <netinet/in.h>

#include <vector>

namespace pelvane::sim {

struct LocalAddress {
  unsigned interfaceIndex = 0;
  in_addr_t address = 0;  // network byte order, like netmask
  in_addr_t netmask = 0;
};

std::vector<LocalAddress> localAddresses();

}  // namespace pelvane::sim
