// One call from request text to answer text: reads the request, finds the
// operation and the module instance, runs the operation's behaviour or makes
// a sample answer, and writes the answer or the fault.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "api/soap/Registry.h"
#include "sim/MessageSessions.h"
#include "sim/StateStore.h"

namespace pelvane::sim {

struct Outcome {
  int status = 200;  // 500 for a fault
  std::string body;
  std::string operation = "?";  // as the request names it, "?" when it names none
  std::optional<int32_t> instanceHeader;
};

class Dispatcher {
 public:
  explicit Dispatcher(StateStore& state) : state_(state) {}

  // `soapAction`: the SOAPAction header, empty when the request has none.
  Outcome handle(std::string_view service, std::optional<std::string_view> soapAction,
                 std::string_view body);

  MessageSessions& sessions() { return sessions_; }

 private:
  // The module instance a module service call is for. Needs the lock.
  uint16_t boundInstance(const ServiceRegistration& service, std::optional<int32_t> header);

  StateStore& state_;
  // Locks itself: the demo's writer posts to it from its own thread.
  MessageSessions sessions_;
  // Calls arrive on several server threads; the state sees one at a time.
  std::mutex mutex_;
};

}  // namespace pelvane::sim
