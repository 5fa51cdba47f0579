/*
 * Walks the system's interface list once and keeps each IPv4 entry with its interface index,
 * address and netmask, as the system gives them.
 */
#include "sim/LocalAddresses.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace pelvane::sim {

std::vector<LocalAddress> localAddresses() {
  std::vector<LocalAddress> out;
  ifaddrs* list = nullptr;
  // A failed query gives an empty list, not an error.
  if (getifaddrs(&list) != 0) return out;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    const auto address = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr;
    const auto netmask =
        a->ifa_netmask ? reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr : 0;
    out.push_back({if_nametoindex(a->ifa_name), address, netmask});
  }
  freeifaddrs(list);
  return out;
}

}  // namespace pelvane::sim
