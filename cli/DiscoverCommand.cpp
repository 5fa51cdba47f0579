// pelvane-cli discover: one search on the LAN, then every server that answers
// within the wait, as "host:port" lines or as one JSON array.
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/json/JsonValues.h"
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "discovery/DiscoveryProtocol.h"
#include "discovery/DiscoverySocket.h"

namespace pelvane::cli {

using json::Json;

namespace {

struct DiscoverOptions {
  double waitSeconds = 3;
  bool json = false;
  std::string broadcastAddress = DiscoverySocket::kBroadcastAddress;
  uint16_t discoveryPort = DiscoverySocket::kDefaultPort;
};

// The servers found, each passed to `onNew` as it arrives. Used on the
// listener thread only while the socket is open.
class FoundServers : public ServerList {
 public:
  explicit FoundServers(std::function<void(const std::string&)> onNew) : onNew_(std::move(onNew)) {}
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Item(int index) const override { return items_.at(index); }
  void Append(const std::string& entry) override {
    items_.push_back(entry);
    if (onNew_) onNew_(entry);
  }
  // The command line has no selection.
  int Selected() const override { return -1; }
  void Select(int) override {}

 private:
  std::function<void(const std::string&)> onNew_;
  std::vector<std::string> items_;
};

// [{"host": ..., "port": ...}] from "host:port" entries; the host is a
// dotted IPv4 address, so the first colon ends it.
Json serversJson(const ServerList& servers) {
  Json list = Json::array();
  for (int i = 0; i < servers.Count(); ++i) {
    std::string port = servers.Item(i);
    const std::string host = CutToken(port, ":");
    list.push_back({{"host", host}, {"port", ReadPort(port)}});
  }
  return list;
}

void runDiscover(const DiscoverOptions& options) {
  FoundServers servers(options.json ? std::function<void(const std::string&)>()
                                    : [](const std::string& entry) {
                                        std::cout << TerminalText(entry) << std::endl;
                                      });
  DiscoverySocket socket(
      [&servers](std::string_view data, const std::string& sender) {
        DiscoveryUDPRead(servers, data, sender);
      },
      {}, options.discoveryPort, options.broadcastAddress);
  socket.Search();
  std::this_thread::sleep_for(std::chrono::duration<double>(options.waitSeconds));
  socket.Stop();
  if (options.json) std::cout << TerminalJson(json::dumpJson(serversJson(servers))) << "\n";
}

}  // namespace

void addDiscoverCommand(CLI::App& app) {
  auto* command = app.add_subcommand("discover", "Search the LAN for servers (UDP broadcast)");
  auto options = std::make_shared<DiscoverOptions>();
  command->add_option("--wait", options->waitSeconds, "Seconds to listen for answers")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  command->add_flag("--json", options->json,
                    "Print one JSON array of {\"host\", \"port\"} at the end");
  command
      ->add_option("--broadcast", options->broadcastAddress,
                   "Address the search is sent to. The default also reaches every LAN of this "
                   "machine by its directed broadcast address; any other address is the only "
                   "one searched")
      ->capture_default_str();
  command->add_option("--discovery-port", options->discoveryPort, "UDP port of the search")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  command->callback([options] { runDiscover(*options); });
}

}  // namespace pelvane::cli
