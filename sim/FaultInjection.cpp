/*
 * Applies the faults in FaultOptions to a normal HTTP answer. appliesTo decides whether a call is
 * affected. respond then delays, drops the connection, or rewrites the status, body and content
 * type, and it may send only half the body. cancelDelays sets a flag that is never cleared, so
 * every later delay returns at once.
 */
#include "sim/FaultInjection.h"

#include <chrono>
#include <utility>

#include "sim/Connections.h"

namespace pelvane::sim {

void setBody(httplib::Response& response, std::string body, const std::string& contentType) {
  response.body = std::move(body);
  response.set_header("Content-Type", contentType);
}

bool FaultInjection::appliesTo(std::string_view service, std::string_view operation) const {
  if (!options_.any()) return false;
  const std::string_view wanted = options_.operation;
  if (wanted.empty()) return true;
  // A bare operation name matches that operation in any service.
  if (wanted == operation) return true;
  // Example: "IIPSModule.GetX" matches service IIPSModule with operation GetX by length, prefix,
  // dot and suffix.
  return wanted.size() == service.size() + 1 + operation.size() && wanted.starts_with(service) &&
         wanted[service.size()] == '.' && wanted.ends_with(operation);
}

void FaultInjection::delay() {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(options_.delayMs), [&] { return cancelled_; });
}

void FaultInjection::cancelDelays() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  wake_.notify_all();
}

void FaultInjection::respond(const httplib::Request& request, httplib::Response& response,
                             int status, std::string body, const std::string& contentType) {
  // The delay comes first, so a dropped connection or injected status also arrives late.
  if (options_.delayMs > 0) delay();
  if (options_.drop) {
    // Shut down, so the library's own close follows and nothing is answered.
    shutdownConnections(request.local_port, std::pair(request.remote_addr, request.remote_port));
    return;
  }

  std::string type = contentType;
  if (options_.status) {
    status = *options_.status;
    // After an injected status the body is plain text, so a malformed fault appends "<unclosed>"
    // to it.
    body = "Injected HTTP status " + std::to_string(status) + "\n";
    type = "text/plain";
  }
  if (options_.malformed) {
    // A closing tag that does not match its opening one.
    const auto at = body.rfind("</SOAP-ENV:Envelope>");
    if (at != std::string::npos)
      body.replace(at, 20, "</SOAP-ENV:Envelop>");
    else
      body += "<unclosed>";
  }
  // Applied last, so it overrides even the injected text/plain.
  if (options_.contentType) type = *options_.contentType;

  response.status = status;
  if (!options_.truncated) {
    setBody(response, std::move(body), type);
    return;
  }
  // Content-Length announces the whole answer; half of it is sent, then the
  // connection closes.
  const std::size_t length = body.size();
  response.set_content_provider(
      length, type.c_str(),
      [body = std::move(body)](std::size_t, std::size_t, httplib::DataSink& sink) {
        // Example: a 1001-byte body is announced as 1001 bytes, 500 are written, and returning
        // false ends the provider.
        sink.write(body.data(), body.size() / 2);
        return false;
      });
}

}  // namespace pelvane::sim
