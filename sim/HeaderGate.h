// Where a connection waits for the request line and headers of its next
// request: one thread watches every such connection (and carries a TLS
// handshake), so that clients that send their headers slowly, or not at
// all, hold no worker thread. A connection goes on to a worker once its
// headers are complete; headers larger than the limit are answered 431,
// headers not complete by the deadline 408, and either way the connection
// ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sim/Link.h"

namespace pelvane::sim {

class HeaderGate {
 public:
  struct Limits {
    std::size_t maxBytes;                // request line and headers
    std::chrono::milliseconds deadline;  // for all of them, from admission
    std::chrono::milliseconds idle;      // before the first byte
  };
  // Hands on a connection whose headers are complete, with the bytes read
  // from it so far (the headers and perhaps more).
  using Serve = std::function<void(std::unique_ptr<Link> link, std::string received)>;

  HeaderGate(Limits limits, Serve serve);
  ~HeaderGate();
  HeaderGate(const HeaderGate&) = delete;
  HeaderGate& operator=(const HeaderGate&) = delete;

  // Takes the connection over, with what was read from it and not used yet.
  // Once stopped, ends it instead.
  void admit(std::unique_ptr<Link> link, std::string received = {});
  // Ends every connection waiting here; returns when the thread has ended.
  void stop();
  // Connections waiting for their headers now.
  std::size_t waiting();

 private:
  struct Waiting {
    std::unique_ptr<Link> link;
    std::string received;
    std::chrono::steady_clock::time_point admitted;
    bool refused = false;  // answered; read and dropped until it closes
  };
  using Ready = std::vector<std::pair<std::unique_ptr<Link>, std::string>>;

  void run();
  // With the lock held: reads what the connection has, and moves it to
  // `ready` when its headers are complete or ends it when it is done for.
  void pump(int socket, Ready& ready);
  // With the lock held; false when the connection is to be ended, true when
  // it waits for more. Complete headers leave `complete` set.
  bool receive(Waiting& w, bool& complete);
  // Answers `status` and keeps the connection only to drain it; false when
  // the answer could not be sent and the connection is to be ended.
  bool refuse(Waiting& w, int status, const std::string& text);
  // Watches the socket for what its link waits for; false when it cannot.
  bool watch(int socket, const Link& link, int operation);
  void end(int socket);

  const Limits limits_;
  const Serve serve_;
  const int epoll_;
  const int wake_;  // an eventfd that ends the wait on stop()
  std::mutex mutex_;
  std::unordered_map<int, Waiting> waiting_;
  bool stopped_ = false;
  std::thread thread_;
};

// Whether `received` holds the end of a request's headers.
bool headersComplete(std::string_view received);

}  // namespace pelvane::sim
