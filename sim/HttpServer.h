// The SOAP endpoints: POST /soap/<Service> with keep-alive, each call handed
// to the dispatcher, logged when asked, and bent by the fault injection. A
// request's headers and body must each arrive within a deadline, a
// connection waiting for headers (or its TLS handshake) holds no thread, and
// each request being served has a thread of its own, so that slow clients
// cannot keep others out. It speaks https when given a certificate, and
// demands credentials when given an HttpAuth.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sim/Dispatcher.h"
#include "sim/FaultInjection.h"
#include "sim/HttpAuth.h"
#include "sim/TlsLink.h"

namespace pelvane::sim {

// Long enough for the largest request over a slow network, short enough
// that a client sending a byte now and then does not hold its thread for ever.
inline constexpr std::chrono::milliseconds kBodyDeadline = std::chrono::seconds(60);

// A request line and headers beyond this size are answered 431, and when
// not complete by the deadline 408; either way the connection ends. Honest
// clients send a few hundred bytes at once.
inline constexpr std::size_t kMaxHeaderBytes = std::size_t(64) << 10;
inline constexpr std::chrono::milliseconds kHeaderDeadline = std::chrono::seconds(10);

class HttpServer {
 public:
  // Throws std::runtime_error, saying why, when `tls` names files that do
  // not make a usable certificate and key.
  HttpServer(Dispatcher& dispatcher, FaultInjection& faults, bool log,
             std::chrono::milliseconds bodyDeadline = kBodyDeadline,
             const std::optional<TlsFiles>& tls = std::nullopt,
             std::optional<HttpAuth> auth = std::nullopt,
             std::chrono::milliseconds headerDeadline = kHeaderDeadline);

  // The bound port (a free one for 0), or -1 when binding failed.
  int bind(const std::string& host, int port);
  // Serves until stop().
  void run();
  // Ends run(), also when it has not begun listening yet; returns when it has
  // ended. Safe from another thread.
  void stop();

 private:
  // Unhandled when the request may go on to its route; otherwise the
  // response is the refusal.
  httplib::Server::HandlerResponse authenticate(const httplib::Request& request,
                                                httplib::Response& response) const;
  // Reads the body through `reader`; false, with the response set to say
  // why, when it is too large or does not arrive whole and in time.
  bool readBody(const httplib::Request& request, const httplib::ContentReader& reader,
                std::string& body, httplib::Response& response) const;
  void serve(const httplib::Request& request, std::string_view body, httplib::Response& response);

  Dispatcher& dispatcher_;
  FaultInjection& faults_;
  bool log_;
  std::chrono::milliseconds bodyDeadline_;
  std::optional<HttpAuth> auth_;
  int port_ = -1;
  int listenSocket_ = -1;
  std::mutex runMutex_;
  std::condition_variable ended_;
  bool stopRequested_ = false;
  bool runEnded_ = false;
  std::mutex logMutex_;
  std::unique_ptr<httplib::Server> server_;
};

}  // namespace pelvane::sim
