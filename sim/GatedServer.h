// The http or https server with a HeaderGate in front of its workers: the
// library hands each accepted connection to process_and_close_socket, which
// here makes it a Link (plain or TLS) and gives it to the gate; a worker
// takes it once its headers are complete, serves that one request, and gives
// it back for the next.
#pragma once

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "sim/HeaderGate.h"
#include "sim/Link.h"

namespace pelvane::sim {

class GatedServer : public httplib::Server {
 public:
  // `makePool`: the workers, made when the server begins listening.
  // `makeLink`: the connection over an accepted socket.
  using MakeLink = std::function<std::unique_ptr<Link>(int socket)>;
  GatedServer(HeaderGate::Limits limits, std::function<httplib::TaskQueue*()> makePool,
              MakeLink makeLink);
  ~GatedServer() override;

  // Connections waiting for their headers now.
  std::size_t waitingForHeaders() { return gate_.waiting(); }

 private:
  class Pool;
  bool process_and_close_socket(socket_t socket) override;
  void serveRequest(std::unique_ptr<Link> link, std::string received);

  const MakeLink makeLink_;
  HeaderGate gate_;
  std::mutex poolMutex_;
  httplib::TaskQueue* pool_ = nullptr;  // while listening
};

}  // namespace pelvane::sim
