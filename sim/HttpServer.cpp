#include "sim/HttpServer.h"

#include <cstdio>

#include "sim/Connections.h"
#include "sim/WsdlRoute.h"

namespace pelvane::sim {

namespace {

constexpr const char* kContentType = "text/xml; charset=utf-8";
// Each open keep-alive connection holds a worker; a console alone keeps
// thirteen proxies, so there are plenty.
constexpr std::size_t kWorkers = 64;
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 1000000;

// The service name comes from the URL, decoded: keep line breaks and blanks
// out of the log, so that each call stays one line of two fields.
std::string printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) c = '?';
  return text;
}

}  // namespace

HttpServer::HttpServer(Dispatcher& dispatcher, FaultInjection& faults, bool log)
    : dispatcher_(dispatcher), faults_(faults), log_(log) {
  server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  server_.set_keep_alive_max_count(kKeepAliveRequests);
  server_.set_keep_alive_timeout(kKeepAliveSeconds);
  // An answer goes out in two writes (head, body); with Nagle's algorithm the
  // second waits for the client's delayed ACK, some 40 ms per call.
  server_.set_tcp_nodelay(true);
  server_.Post(R"(/soap/([^/]+))",
               [this](const httplib::Request& request, httplib::Response& response) {
                 serve(request, response);
               });
  addWsdlRoutes(server_);
}

int HttpServer::bind(const std::string& host, int port) {
  port_ = port == 0 ? server_.bind_to_any_port(host) : server_.bind_to_port(host, port) ? port : -1;
  return port_;
}

void HttpServer::run() {
  bool stopped;
  {
    std::lock_guard lock(runMutex_);
    stopped = stopRequested_;
  }
  if (!stopped) server_.listen_after_bind();
  std::lock_guard lock(runMutex_);
  runEnded_ = true;
  ended_.notify_all();
}

void HttpServer::stop() {
  std::unique_lock lock(runMutex_);
  stopRequested_ = true;
  // The library ignores a stop that comes before it has begun listening, so
  // it is told again until it has ended. Idle keep-alive connections would
  // hold their workers, and so the end, until they time out: they are ended
  // as well.
  while (!runEnded_) {
    server_.stop();
    shutdownConnections(port_);
    ended_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

void HttpServer::serve(const httplib::Request& request, httplib::Response& response) {
  const std::string service = request.matches[1];
  const std::optional<std::string> action =
      request.has_header("SOAPAction") ? std::optional(request.get_header_value("SOAPAction"))
                                       : std::nullopt;
  Outcome outcome = dispatcher_.handle(service, action, request.body);

  if (log_) {
    const std::string instance =
        outcome.instanceHeader ? std::to_string(*outcome.instanceHeader) : "none";
    std::lock_guard lock(logMutex_);
    std::printf("%s.%s %s\n", printable(service).c_str(), outcome.operation.c_str(),
                instance.c_str());
    std::fflush(stdout);
  }

  if (faults_.appliesTo(service, outcome.operation)) {
    faults_.respond(request, response, outcome.status, std::move(outcome.body), kContentType);
    return;
  }
  response.status = outcome.status;
  setBody(response, std::move(outcome.body), kContentType);
}

}  // namespace pelvane::sim
