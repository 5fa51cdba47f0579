// Answers the console's server search: on the datagram "IPSSOAP:FND:" it
// sends "IPSSOAP:SRV:<http port>:" to the sender's address at the discovery
// port. Any other datagram is ignored.
#pragma once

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

  // Binds 0.0.0.0:`port` (address reuse on) and starts answering. Returns the
  // reason when the socket cannot be opened or bound.
  std::optional<std::string> start(uint16_t port, uint16_t httpPort);
  void stop();

 private:
  void run();

  int socket_ = -1;
  uint16_t port_ = 0;
  uint16_t httpPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace pelvane::sim
