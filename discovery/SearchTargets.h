// Where a LAN search is sent, and sending it there. Kept apart from the
// socket so that the rules can be tested without a network.
#pragma once

#include <ifaddrs.h>

#include <functional>
#include <string>
#include <vector>

namespace pelvane {

// The dotted IPv4 addresses a search for `address` goes to. For the limited
// broadcast 255.255.255.255: that address first, then the directed broadcast
// address of every IPv4 interface in `interfaces` that is up and can
// broadcast (the one set up for it, else its subnet's all-ones address), each
// address once. Linux sends the limited broadcast out by the
// default route only, so a LAN without one, or a second LAN, sees the search
// only through its directed broadcast. Any other address is the only target,
// so that a search can be kept to one host or subnet.
std::vector<std::string> SearchTargets(const std::string& address, const ifaddrs* interfaces);

// The targets of a search for `address` on this machine's interfaces.
std::vector<std::string> LocalSearchTargets(const std::string& address);

// Sends to every target by calling `send`, which returns 0 or the errno of
// its failure. A target that fails does not keep the others from being tried;
// only when every send failed is the first failure thrown, as a
// std::system_error naming its target.
void SendToEach(const std::vector<std::string>& targets,
                const std::function<int(const std::string& target)>& send);

}  // namespace pelvane
