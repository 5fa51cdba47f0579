// The discovery reader against any datagram a LAN neighbour may send: every
// entry it makes is "<sender>:<port>" with a decimal port from 1 to 65535.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/DiscoveryProtocol.h"
#include "tests/support/VectorServerList.h"

namespace {

constexpr std::string_view kSender = "10.0.0.7";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  pelvane::test::VectorServerList list;
  const std::string_view datagram(reinterpret_cast<const char*>(data), size);
  pelvane::DiscoveryUDPRead(list, datagram, std::string(kSender));
  pelvane::DiscoveryUDPRead(list, datagram, std::string(kSender));  // the same answer again
  if (list.items.size() > 1) __builtin_trap();
  for (const std::string& entry : list.items) {
    const std::string_view port = std::string_view(entry).substr(kSender.size() + 1);
    if (!entry.starts_with(std::string(kSender) + ":") || pelvane::ReadPort(port) == 0 ||
        std::to_string(pelvane::ReadPort(port)) != port)
      __builtin_trap();
  }
  if (list.selected != (list.items.empty() ? -1 : 0)) __builtin_trap();
  return 0;
}
