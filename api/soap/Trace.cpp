/*
 * Reports each SOAP call to a process-wide trace sink and to an optional hook owned by a client.
 * TTraceCall notes the start time in its constructor, and Finish completes the record and delivers
 * it. Classify sorts failures: a remote fault is a Fault, and any other error is a transport or
 * answer error according to the caller's flag.
 */
#include "api/soap/Trace.h"

#include <mutex>

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

TTraceHook& ProcessHook() {
  // Built on first use, so the hook exists before any sink is set.
  static TTraceHook hook;
  return hook;
}

void Classify(TTraceRecord& record, std::exception_ptr error, bool transportFailed) {
  try {
    std::rethrow_exception(error);
  } catch (const ERemotableException& e) {
    record.outcome = TTraceRecord::Outcome::Fault;
    record.error = e.what();
    // A server fault stays a Fault even when the transport flag is set.
    return;
  } catch (const EAbort&) {
    record.error = "aborted";
  } catch (const std::exception& e) {
    record.error = e.what();
  } catch (...) {
    record.error = "unknown error";
  }
  record.outcome =
      transportFailed ? TTraceRecord::Outcome::TransportError : TTraceRecord::Outcome::AnswerError;
}

}  // namespace

void TTraceHook::Set(TTraceSink sink) {
  const std::lock_guard lock(mutex_);
  // The flag changes under the same lock as the sink, so On() can be read without locking.
  on_.store(static_cast<bool>(sink), std::memory_order_relaxed);
  sink_ = std::move(sink);
}

void TTraceHook::Deliver(TTraceRecord&& record) const {
  const std::lock_guard lock(mutex_);
  // The lock is held during the call, so Set waits for a running sink to return before replacing
  // it.
  if (sink_) sink_(std::move(record));
}

void SetTraceSink(TTraceSink sink) {
  // A call that sees the flag before the sink is in finds none and reports
  // nothing, as if it had started a moment earlier.
  detail::traceOn.store(static_cast<bool>(sink), std::memory_order_relaxed);
  ProcessHook().Set(std::move(sink));
}

TTraceCall::TTraceCall(std::string_view service, std::string_view operation,
                       std::string_view request, const TTraceHook* own)
    : clock_(std::chrono::steady_clock::now()), own_(own) {
  record_.started = std::chrono::system_clock::now();
  record_.service = service;
  record_.operation = operation;
  record_.request = request;
}

void TTraceCall::Finish(long httpStatus, std::string_view answer, std::exception_ptr error,
                        bool transportFailed) {
  record_.duration = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - clock_);
  record_.httpStatus = httpStatus;
  record_.answer = answer;
  // With no error, the outcome keeps its default.
  if (error) Classify(record_, error, transportFailed);
  const bool process = TraceOn();
  if (own_ && own_->On()) {
    // With only the client's hook on, the record is moved to it. With both on, the client's hook
    // gets a copy and the process sink gets the original.
    if (!process) return own_->Deliver(std::move(record_));
    own_->Deliver(TTraceRecord(record_));
  }
  if (process) ProcessHook().Deliver(std::move(record_));
}

}  // namespace pelvane
