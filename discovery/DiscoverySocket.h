// The UDP socket that searches the LAN for servers and listens for their
// answers. A listener thread receives the datagrams and hands each one to the
// owner's thread, waiting until it has been handled, so datagrams are handled
// one at a time and in order of arrival.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "api/Defaults.h"

namespace pelvane {

// Lets other programs on this machine hold the discovery port as well.
void DiscoveryBeforeBind(int fd);

class DiscoverySocket {
 public:
  static constexpr uint16_t kDefaultPort = kDiscoveryPort;
  static constexpr const char* kBroadcastAddress = "255.255.255.255";
  static constexpr std::size_t kMaxDatagram = 8192;

  // Gets each datagram with its sender's dotted IPv4 address.
  using ReadHandler = std::function<void(std::string_view data, const std::string& senderAddress)>;
  // Queues a task to run later on the owner's thread. Without one the
  // handler runs on the listener thread.
  using Post = std::function<void(std::function<void()> task)>;

  // Binds nothing yet: the first search opens the socket on 0.0.0.0:`port`.
  // Searches go to `port` at `broadcastAddress`; for the limited broadcast
  // also at the directed broadcast address of every interface that can
  // broadcast, for any other address there only (see SearchTargets).
  explicit DiscoverySocket(ReadHandler onRead, Post post = {}, uint16_t port = kDefaultPort,
                           std::string broadcastAddress = kBroadcastAddress);
  // Stops the listener.
  ~DiscoverySocket();
  DiscoverySocket(const DiscoverySocket&) = delete;
  DiscoverySocket& operator=(const DiscoverySocket&) = delete;

  // Sends one search request to each target, opening the socket first if
  // needed. Throws std::system_error when the socket cannot be opened, bound
  // or used, or when the request could be sent to no target at all.
  void Search();

  // Closes the socket and waits for the listener to end. A hand-over that is
  // still queued on the owner's thread is cancelled, so calling this on the
  // owner's thread cannot deadlock. Call it on the owner's thread.
  void Stop();

  bool IsOpen() const { return fd_ >= 0; }

 private:
  // What the listener and queued hand-overs share; outlives the socket.
  struct HandOver {
    std::mutex mutex;
    std::condition_variable handled;
    bool stopping = false;
    uint64_t posted = 0;
    uint64_t done = 0;
  };

  void Open();
  void Listen(std::shared_ptr<HandOver> state);
  void Deliver(const std::shared_ptr<HandOver>& state, std::string data, std::string sender);

  ReadHandler onRead_;
  Post post_;
  uint16_t port_;
  std::string broadcastAddress_;
  int fd_ = -1;
  int wakeFd_ = -1;
  std::shared_ptr<HandOver> state_;
  std::thread listener_;
};

}  // namespace pelvane
