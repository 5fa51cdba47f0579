#include "console/CallRunner.h"

#include <QEventLoop>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>

#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "console/WaitCursor.h"

namespace pelvane {

// One call: shared by the worker, the waiting handler and the runner, since
// the runner may be destroyed while its handler still waits.
struct TCallRunner::Flight {
  TCallAbort abort;
  std::atomic<bool> done{false};
  std::exception_ptr error;
  std::thread worker;
  TCallRunner* runner = nullptr;

  void Join() {
    if (worker.joinable()) worker.join();
  }
};

TCallRunner::~TCallRunner() {
  if (!current_) return;
  current_->runner = nullptr;
  current_->abort.Abort();
  current_->Join();
}

void TCallRunner::Abort() {
  if (current_) current_->abort.Abort();
}

void TCallRunner::Execute(const std::function<void()>& work) {
  if (current_) {
    if (!current_->abort.Aborted()) throw std::logic_error("a remote call is already in flight");
    // The aborted call ends at once; its proxy is not used by two threads.
    current_->Join();
    current_->runner = nullptr;
  }
  const auto flight = std::make_shared<Flight>();
  flight->runner = this;
  current_ = flight;
  QEventLoop loop;
  {
    const TWaitCursor busy(waitCursor_);
    flight->worker = std::thread([&work, &loop, raw = flight.get()] {
      {
        const TCallAbort::Scope scope(raw->abort);
        try {
          work();
        } catch (...) {
          raw->error = std::current_exception();
        }
      }
      raw->done = true;
      // The loop outlives this thread: it is only left after the join below.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns early only when the application quits, which leaves every loop.
    loop.exec();
  }
  if (!flight->done) flight->abort.Abort();
  flight->Join();
  if (flight->runner) flight->runner->current_.reset();
  if (flight->abort.Aborted()) throw EAbort();
  if (flight->error) std::rethrow_exception(flight->error);
}

}  // namespace pelvane
