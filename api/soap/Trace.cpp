#include "api/soap/Trace.h"

#include <mutex>

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

struct SinkSlot {
  std::mutex mutex;
  TTraceSink sink;
};

SinkSlot& Slot() {
  static SinkSlot slot;
  return slot;
}

void Classify(TTraceRecord& record, std::exception_ptr error, bool transportFailed) {
  try {
    std::rethrow_exception(error);
  } catch (const ERemotableException& e) {
    record.outcome = TTraceRecord::Outcome::Fault;
    record.error = e.what();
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

void SetTraceSink(TTraceSink sink) {
  SinkSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  detail::traceOn.store(static_cast<bool>(sink), std::memory_order_relaxed);
  slot.sink = std::move(sink);
}

TTraceCall::TTraceCall(std::string_view service, std::string_view operation,
                       std::string_view request)
    : clock_(std::chrono::steady_clock::now()) {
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
  if (error) Classify(record_, error, transportFailed);
  SinkSlot& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  if (slot.sink) slot.sink(std::move(record_));
}

}  // namespace pelvane
