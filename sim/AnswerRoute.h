// Where the answer to one server search leaves from, decided by the address
// the HTTP side is bound to. Clients take the server's address from the
// answer's source address, so an answer comes only from an address where the
// HTTP side can be reached, and only to clients that can reach it.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <span>

#include "sim/LocalAddresses.h"

namespace pelvane::sim {

struct Search {
  in_addr_t sender = 0;         // network byte order
  unsigned interfaceIndex = 0;  // where it arrived
};

struct AnswerRoute {
  in_addr_t source = 0;         // network byte order
  unsigned interfaceIndex = 0;  // 0: the routing table chooses
  friend bool operator==(const AnswerRoute&, const AnswerRoute&) = default;
};

// `bound`: the HTTP side's IPv4 address, INADDR_ANY for every interface.
// None when the search is not to be answered.
std::optional<AnswerRoute> answerRoute(in_addr_t bound, const Search& search,
                                       std::span<const LocalAddress> local);

}  // namespace pelvane::sim
