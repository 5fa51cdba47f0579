// The SOAP endpoints: POST /soap/<Service> with keep-alive, each call handed
// to the dispatcher, logged when asked, and bent by the fault injection.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "sim/Dispatcher.h"
#include "sim/FaultInjection.h"

namespace pelvane::sim {

class HttpServer {
 public:
  HttpServer(Dispatcher& dispatcher, FaultInjection& faults, bool log);

  // The bound port (a free one for 0), or -1 when binding failed.
  int bind(const std::string& host, int port);
  // Serves until stop().
  void run();
  // Ends run(), also when it has not begun listening yet; returns when it has
  // ended. Safe from another thread.
  void stop();

 private:
  void serve(const httplib::Request& request, httplib::Response& response);

  Dispatcher& dispatcher_;
  FaultInjection& faults_;
  bool log_;
  int port_ = -1;
  std::mutex runMutex_;
  std::condition_variable ended_;
  bool stopRequested_ = false;
  bool runEnded_ = false;
  std::mutex logMutex_;
  httplib::Server server_;
};

}  // namespace pelvane::sim
