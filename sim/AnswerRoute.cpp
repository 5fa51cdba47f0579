#include "sim/AnswerRoute.h"

#include <algorithm>

namespace pelvane::sim {

namespace {

bool isLoopback(in_addr_t address) {
  return (ntohl(address) >> 24) == 127;
}

bool isOwn(in_addr_t address, std::span<const LocalAddress> local) {
  return isLoopback(address) || std::any_of(local.begin(), local.end(), [&](const LocalAddress& a) {
           return a.address == address;
         });
}

// The interface's address on the sender's subnet, else its first one.
std::optional<in_addr_t> interfaceAddress(unsigned index, in_addr_t sender,
                                          std::span<const LocalAddress> local) {
  std::optional<in_addr_t> first;
  for (const LocalAddress& a : local) {
    if (a.interfaceIndex != index) continue;
    if (((a.address ^ sender) & a.netmask) == 0) return a.address;
    if (!first) first = a.address;
  }
  return first;
}

bool holds(unsigned index, in_addr_t address, std::span<const LocalAddress> local) {
  return std::any_of(local.begin(), local.end(), [&](const LocalAddress& a) {
    return a.interfaceIndex == index && a.address == address;
  });
}

}  // namespace

std::optional<AnswerRoute> answerRoute(in_addr_t bound, const Search& search,
                                       std::span<const LocalAddress> local) {
  const bool fromHere = isOwn(search.sender, local);
  // An answer to this host goes over loopback, whatever interface the search
  // looped back on; one to another host leaves where the search came in.
  const unsigned out = fromHere ? 0 : search.interfaceIndex;
  if (bound == htonl(INADDR_ANY)) {
    const auto source = interfaceAddress(search.interfaceIndex, search.sender, local);
    if (!source) return std::nullopt;
    return AnswerRoute{*source, out};
  }
  if (isLoopback(bound)) {
    if (!fromHere) return std::nullopt;
    return AnswerRoute{bound, 0};
  }
  if (!fromHere && !holds(search.interfaceIndex, bound, local)) return std::nullopt;
  return AnswerRoute{bound, out};
}

}  // namespace pelvane::sim
