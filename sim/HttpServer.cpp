#include "sim/HttpServer.h"

#include <sys/socket.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "sim/Connections.h"
#include "sim/DemandThreadPool.h"
#include "sim/GatedServer.h"
#include "sim/TlsLink.h"
#include "sim/WsdlRoute.h"

namespace pelvane::sim {

namespace {

constexpr const char* kContentType = "text/xml; charset=utf-8";
// Each open connection holds a thread, idle keep-alive ones included; a
// console alone keeps thirteen proxies. The cap is far above any number of
// honest clients and bounds what slow ones can take (threads cost their
// stack's touched pages, a few dozen KB each).
constexpr std::size_t kMaxWorkers = 512;
// Connections waiting to be accepted: a console opens a dozen at once, and
// many clients more.
constexpr int kListenQueue = 512;
// Always running, ready for a console's connections; threads beyond them end
// after a while without work.
constexpr std::size_t kMinWorkers = 16;
constexpr std::chrono::seconds kIdleWorkerEnd{10};
constexpr time_t kKeepAliveSeconds = 5;
constexpr std::size_t kKeepAliveRequests = 1000000;
// A read or write that waits longer than this ends the connection: a client
// that sends nothing at all goes long before the body deadline.
constexpr time_t kReadWriteTimeoutSeconds = 5;
// Far above any request of the server API; what a request builds is bounded
// by its size, so this bounds that as well.
constexpr std::size_t kMaxRequestBytes = std::size_t(64) << 20;

std::string tooLargeText() {
  return "The request body is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
}

// Answers `status` with `text` and ends the connection: the rest of the body
// may still be on its way, so the connection cannot carry another request.
// The text is written whole and then reported as failed, which is what makes
// the library close the connection.
bool refuse(httplib::Response& response, int status, const std::string& text) {
  response.status = status;
  response.set_header("Connection", "close");
  response.set_content_provider(
      text.size() + 1, "text/plain",
      [line = text + "\n"](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(line.data(), line.size());
        return false;
      });
  return false;
}

// The service name (from the URL, decoded) and the operation (an element
// name) are the client's choice: bytes outside printable ASCII are written as
// \xNN and long names cut, so that each call stays one short line of three
// fields.
constexpr std::size_t kLoggedNameBytes = 128;

std::string printable(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, kLoggedNameBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > ' ' && byte < 0x7F && c != '\\') {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  if (text.size() > kLoggedNameBytes)
    out += "(" + std::to_string(text.size() - kLoggedNameBytes) + " more bytes)";
  return out;
}

httplib::TaskQueue* makeWorkers() {
  return new DemandThreadPool(kMinWorkers, kMaxWorkers, kIdleWorkerEnd);
}

std::unique_ptr<httplib::Server> makeServer(const std::optional<TlsFiles>& tls,
                                            std::chrono::milliseconds headerDeadline) {
  GatedServer::MakeLink makeLink = [](int socket) { return std::make_unique<Link>(socket); };
  if (tls)
    makeLink = [context = makeTlsContext(*tls)](int socket) {
      return std::make_unique<TlsLink>(socket, context);
    };
  return std::make_unique<GatedServer>(
      HeaderGate::Limits{kMaxHeaderBytes, headerDeadline, std::chrono::seconds(kKeepAliveSeconds)},
      makeWorkers, std::move(makeLink));
}

}  // namespace

HttpServer::HttpServer(Dispatcher& dispatcher, FaultInjection& faults, bool log,
                       std::chrono::milliseconds bodyDeadline, const std::optional<TlsFiles>& tls,
                       std::optional<HttpAuth> auth, std::chrono::milliseconds headerDeadline)
    : dispatcher_(dispatcher),
      faults_(faults),
      log_(log),
      bodyDeadline_(bodyDeadline),
      auth_(std::move(auth)),
      server_(makeServer(tls, headerDeadline)) {
  server_->set_keep_alive_max_count(kKeepAliveRequests);
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  server_->set_read_timeout(kReadWriteTimeoutSeconds);
  server_->set_write_timeout(kReadWriteTimeoutSeconds);
  // An answer goes out in two writes (head, body); with Nagle's algorithm the
  // second waits for the client's delayed ACK, some 40 ms per call.
  server_->set_tcp_nodelay(true);
  // The library keeps its listening socket to itself and listens with a
  // queue of five, built into its shared library: the socket is noted here
  // as it is made, so that bind() can give it a longer queue.
  server_->set_socket_options([this](int socket) {
    httplib::default_socket_options(socket);
    listenSocket_ = socket;
  });
  // Before any route, so that nothing is served, nor a body read, without
  // credentials.
  if (auth_)
    server_->set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          return authenticate(request, response);
        });
  server_->Post(R"(/soap/([^/]+))",
                [this](const httplib::Request& request, httplib::Response& response,
                       const httplib::ContentReader& reader) {
                  std::string body;
                  if (readBody(request, reader, body, response)) serve(request, body, response);
                });
  addWsdlRoutes(*server_);
}

int HttpServer::bind(const std::string& host, int port) {
  port_ = port == 0                           ? server_->bind_to_any_port(host)
          : server_->bind_to_port(host, port) ? port
                                              : -1;
  // Listening again on a listening socket only changes its queue.
  if (port_ > 0 && ::listen(listenSocket_, kListenQueue) != 0)
    std::fprintf(stderr, "pelvane-sim: warning: the listening queue stays at the library's five\n");
  return port_;
}

void HttpServer::run() {
  bool stopped;
  {
    std::lock_guard lock(runMutex_);
    stopped = stopRequested_;
  }
  if (!stopped) server_->listen_after_bind();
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
    server_->stop();
    shutdownConnections(port_);
    ended_.wait_for(lock, std::chrono::milliseconds(10));
  }
}

httplib::Server::HandlerResponse HttpServer::authenticate(const httplib::Request& request,
                                                          httplib::Response& response) const {
  const HttpAuth::Verdict verdict =
      auth_->check(request.method, request.target, request.get_header_value("Authorization"));
  if (verdict == HttpAuth::Verdict::Accepted) return httplib::Server::HandlerResponse::Unhandled;
  for (std::string& challenge : auth_->challenges(verdict == HttpAuth::Verdict::Stale))
    response.headers.emplace("WWW-Authenticate", std::move(challenge));
  // The request's body, when one comes, is left unread.
  refuse(response, 401, "Authentication required");
  return httplib::Server::HandlerResponse::Handled;
}

bool HttpServer::readBody(const httplib::Request& request, const httplib::ContentReader& reader,
                          std::string& body, httplib::Response& response) const {
  const std::string announced = request.get_header_value("Content-Length");
  std::size_t length = 0;
  const std::errc parsed =
      std::from_chars(announced.data(), announced.data() + announced.size(), length).ec;
  const bool tooLarge = parsed == std::errc::result_out_of_range ||
                        (parsed == std::errc() && length > kMaxRequestBytes);
  if (tooLarge) return refuse(response, 413, tooLargeText());

  const auto deadline = std::chrono::steady_clock::now() + bodyDeadline_;
  bool late = false, grew = false;
  const bool whole = reader([&](const char* data, std::size_t size) {
    late = std::chrono::steady_clock::now() > deadline;
    grew = body.size() + size > kMaxRequestBytes;
    if (late || grew) return false;
    body.append(data, size);
    return true;
  });
  if (whole) return true;
  if (late)
    return refuse(
        response, 408,
        "The request body did not arrive within " + std::to_string(bodyDeadline_.count()) + " ms");
  if (grew) return refuse(response, 413, tooLargeText());
  return refuse(response, 400, "The request body could not be read");
}

void HttpServer::serve(const httplib::Request& request, std::string_view body,
                       httplib::Response& response) {
  const std::string service = request.matches[1];
  const std::optional<std::string> action =
      request.has_header("SOAPAction") ? std::optional(request.get_header_value("SOAPAction"))
                                       : std::nullopt;
  Outcome outcome = dispatcher_.handle(service, action, body);

  if (log_) {
    const std::string instance =
        outcome.instanceHeader ? std::to_string(*outcome.instanceHeader) : "none";
    std::lock_guard lock(logMutex_);
    std::printf("%s.%s %s\n", printable(service).c_str(), printable(outcome.operation).c_str(),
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
