// Faults that tests ask for on the command line: a delay, a dropped
// connection, another HTTP status, another content type, an answer that is
// not well-formed XML or one cut off in the middle. They apply to every call,
// or to one operation only.
#pragma once

#include <httplib.h>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pelvane::sim {

struct FaultOptions {
  std::optional<int> status;
  std::optional<std::string> contentType;
  bool malformed = false;
  bool truncated = false;
  bool drop = false;
  int delayMs = 0;
  // "Operation" or "Service.Operation"; empty: every call.
  std::string operation;

  bool any() const {
    return status || contentType || malformed || truncated || drop || delayMs > 0;
  }
};

// Sets the answer's body and Content-Type without copying the body.
void setBody(httplib::Response& response, std::string body, const std::string& contentType);

class FaultInjection {
 public:
  explicit FaultInjection(FaultOptions options) : options_(std::move(options)) {}

  // True when some fault is asked for and applies to the operation.
  bool appliesTo(std::string_view service, std::string_view operation) const;

  // Answers the request as the options say, starting from the normal answer.
  void respond(const httplib::Request& request, httplib::Response& response, int status,
               std::string body, const std::string& contentType);

  // Ends every delay now; used when the server shuts down.
  void cancelDelays();

 private:
  void delay();

  FaultOptions options_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool cancelled_ = false;
};

}  // namespace pelvane::sim
