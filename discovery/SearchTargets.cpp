#include "discovery/SearchTargets.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

namespace pelvane {

namespace {

constexpr const char* kLimitedBroadcast = "255.255.255.255";

in_addr_t ipv4Of(const sockaddr* address) {
  return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

bool isIPv4(const sockaddr* address) {
  return address && address->sa_family == AF_INET;
}

// The directed broadcast address of an IPv4 interface that is up and can
// broadcast; none for any other entry (IPv6, link layer, loopback, down).
std::optional<std::string> directedBroadcast(const ifaddrs& entry) {
  const unsigned wanted = IFF_UP | IFF_BROADCAST;
  if ((entry.ifa_flags & wanted) != wanted || !isIPv4(entry.ifa_addr)) return std::nullopt;
  const in_addr_t address = ipv4Of(entry.ifa_addr);
  in_addr_t broadcast = isIPv4(entry.ifa_broadaddr) ? ipv4Of(entry.ifa_broadaddr) : 0;
  // An address set up without a broadcast address (`ip addr add` without
  // `brd`) has the interface's own address here; the kernel treats the
  // subnet's all-ones address as broadcast all the same.
  if (broadcast == 0 || broadcast == address) {
    if (!isIPv4(entry.ifa_netmask)) return std::nullopt;
    const in_addr_t mask = ipv4Of(entry.ifa_netmask);
    // A /31 or /32 has no broadcast address.
    if (ntohl(~mask) < 3) return std::nullopt;
    broadcast = address | ~mask;
  }
  char text[INET_ADDRSTRLEN] = {};
  const in_addr target{broadcast};
  inet_ntop(AF_INET, &target, text, sizeof text);
  return text;
}

}  // namespace

std::vector<std::string> SearchTargets(const std::string& address, const ifaddrs* interfaces) {
  std::vector<std::string> targets{address};
  if (address != kLimitedBroadcast) return targets;
  for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
    const auto broadcast = directedBroadcast(*entry);
    if (broadcast && std::find(targets.begin(), targets.end(), *broadcast) == targets.end())
      targets.push_back(*broadcast);
  }
  return targets;
}

std::vector<std::string> LocalSearchTargets(const std::string& address) {
  ifaddrs* interfaces = nullptr;
  // Without the interface list the search still goes to `address`.
  if (getifaddrs(&interfaces) != 0) interfaces = nullptr;
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(interfaces, &freeifaddrs);
  return SearchTargets(address, interfaces);
}

void SendToEach(const std::vector<std::string>& targets,
                const std::function<int(const std::string& target)>& send) {
  bool sent = false;
  std::optional<std::system_error> firstFailure;
  for (const std::string& target : targets) {
    const int error = send(target);
    if (error == 0)
      sent = true;
    else if (!firstFailure)
      firstFailure.emplace(error, std::generic_category(), "sendto " + target);
  }
  if (!sent && firstFailure) throw *firstFailure;
}

}  // namespace pelvane
