// A record of every exchange the proxies make, for a trace window: one sink
// for the whole process, and one of its own for each connection. Off until a
// sink is set; while off a call pays one relaxed load per sink.
#pragma once

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace pelvane {

struct TTraceRecord {
  enum class Outcome { Result, Fault, TransportError, AnswerError };

  std::chrono::system_clock::time_point started;
  std::chrono::microseconds duration{0};
  std::string service;
  std::string operation;
  long httpStatus = 0;  // 0 when no status line arrived
  std::string request;
  std::string answer;  // empty when the transport failed
  Outcome outcome = Outcome::Result;
  std::string error;  // the fault or error text; empty for a result
};

// Called on the thread that made the call; it must hand the record on
// quickly, as the call waits for it.
using TTraceSink = std::function<void(TTraceRecord&&)>;

// One place a sink is set, shared by whoever traces into it (a
// connection's proxies).
class TTraceHook {
 public:
  // Replaces the sink; an empty one turns the hook off. Once it returns, the
  // previous sink is no longer running on any thread.
  void Set(TTraceSink sink);
  bool On() const noexcept { return on_.load(std::memory_order_relaxed); }
  // Hands the record to the sink, when there is one.
  void Deliver(TTraceRecord&& record) const;

 private:
  mutable std::mutex mutex_;
  TTraceSink sink_;
  std::atomic<bool> on_{false};
};

namespace detail {
inline std::atomic<bool> traceOn{false};
}

inline bool TraceOn() noexcept {
  return detail::traceOn.load(std::memory_order_relaxed);
}

// Replaces the sink; an empty one turns tracing off. Once it returns, the
// previous sink is no longer running on any thread.
void SetTraceSink(TTraceSink sink);

// One exchange being traced: started when the request is built.
class TTraceCall {
 public:
  // Reported to the process's sink and to `own` (a connection's hook, null
  // for none), each when it is on.
  TTraceCall(std::string_view service, std::string_view operation, std::string_view request,
             const TTraceHook* own = nullptr);

  // Reports the exchange. `error` is what the call threw (null for a
  // result); `transportFailed` tells a transport failure from one that
  // reading the answer found.
  void Finish(long httpStatus, std::string_view answer, std::exception_ptr error,
              bool transportFailed);

 private:
  TTraceRecord record_;
  std::chrono::steady_clock::time_point clock_;
  const TTraceHook* own_;
};

}  // namespace pelvane
