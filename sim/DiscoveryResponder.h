// Answers the console's server search: on the datagram "IPSSOAP:FND:" it
// sends "IPSSOAP:SRV:<http port>:" to the sender's address at the discovery
// port, from an address where the HTTP side can be reached (see
// AnswerRoute.h). Any other datagram is ignored.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace pelvane::sim {

class DiscoveryResponder {
 public:
  DiscoveryResponder() = default;
  DiscoveryResponder(const DiscoveryResponder&) = delete;
  DiscoveryResponder& operator=(const DiscoveryResponder&) = delete;
  ~DiscoveryResponder() { stop(); }

  // Binds 0.0.0.0:`port` (address reuse on), so that broadcasts arrive too,
  // and starts answering for an HTTP side at `httpBind`:`httpPort`. Returns
  // the reason when `httpBind` is no IPv4 address or the socket cannot be
  // opened or bound.
  std::optional<std::string> start(const std::string& httpBind, uint16_t port, uint16_t httpPort);
  void stop();

 private:
  void run();
  void answer(std::string_view datagram, const sockaddr_in& sender, unsigned interfaceIndex);

  int socket_ = -1;
  uint16_t port_ = 0;
  uint16_t httpPort_ = 0;
  in_addr_t httpAddress_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pelvane::sim
