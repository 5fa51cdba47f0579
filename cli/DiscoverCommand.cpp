// pelvane-cli discover: one search on the LAN, then every server that answers
// within the wait, as "host:port" lines.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "DiscoveryProtocol.h"
#include "DiscoverySocket.h"

namespace pelvane::cli {

namespace {

// Prints each new server as it arrives. Used on the listener thread only.
class PrintedList : public ServerList {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Item(int index) const override { return items_.at(index); }
  void Append(const std::string& entry) override {
    items_.push_back(entry);
    std::cout << entry << std::endl;
  }
  // The command line has no selection.
  int Selected() const override { return -1; }
  void Select(int) override {}

 private:
  std::vector<std::string> items_;
};

}  // namespace

void addDiscoverCommand(CLI::App& app) {
  auto* command = app.add_subcommand("discover", "Search the LAN for servers (UDP broadcast)");
  auto waitSeconds = std::make_shared<double>(3);
  command->add_option("--wait", *waitSeconds, "Seconds to listen for answers")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  command->callback([waitSeconds] {
    PrintedList servers;
    DiscoverySocket socket([&servers](std::string_view data, const std::string& sender) {
      DiscoveryUDPRead(servers, data, sender);
    });
    socket.Search();
    std::this_thread::sleep_for(std::chrono::duration<double>(*waitSeconds));
    socket.Stop();
  });
}

}  // namespace pelvane::cli
