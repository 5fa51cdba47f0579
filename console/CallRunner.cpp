#include "console/CallRunner.h"

#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "api/UIPSKernel.h"
#include "api/soap/CallAbort.h"
#include "api/soap/Errors.h"
#include "console/ServerDemands.h"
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
  bool waitCursor = true;
  // Ends the wait for the user while a demand is met; empty otherwise.
  std::function<void()> interrupt;

  void Join() {
    if (worker.joinable()) worker.join();
  }

  void Abort() {
    abort.Abort();
    if (interrupt) interrupt();
  }

  // Runs `work` once on a worker under this flight's abort and returns what
  // it threw; throws EAbort when the flight was aborted.
  std::exception_ptr Attempt(const std::function<void()>& work) {
    done = false;
    error = nullptr;
    QEventLoop loop;
    {
      const TWaitCursor busy(waitCursor);
      worker = std::thread([&work, &loop, this] {
        {
          const TCallAbort::Scope scope(abort);
          try {
            work();
          } catch (...) {
            error = std::current_exception();
          }
        }
        done = true;
        // The loop outlives this thread: it is only left after the join below.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
      });
      // Returns early only when the application quits, which leaves every loop.
      loop.exec();
    }
    if (!done) abort.Abort();
    Join();
    if (abort.Aborted()) throw EAbort();
    return std::exchange(error, nullptr);
  }
};

// What a call lends to meeting its server's demands: its window, its worker
// and its abort.
class TCallRunner::DemandWait : public TDemandWait {
 public:
  DemandWait(std::shared_ptr<Flight> flight, QWidget* window)
      : flight_(std::move(flight)), window_(window) {}

  QWidget* Window() const override { return window_; }

  void OffThread(const std::function<void()>& step) override {
    if (const std::exception_ptr failure = flight_->Attempt(step)) std::rethrow_exception(failure);
  }

  void Wait(const std::function<void()>& wait, const std::function<void()>& interrupt) override {
    if (flight_->abort.Aborted()) throw EAbort();
    flight_->interrupt = interrupt;
    const struct Clear {
      Flight& flight;
      ~Clear() { flight.interrupt = nullptr; }
    } clear{*flight_};
    wait();
    if (flight_->abort.Aborted()) throw EAbort();
  }

 private:
  const std::shared_ptr<Flight> flight_;
  const QPointer<QWidget> window_;
};

TCallRunner::~TCallRunner() {
  if (!current_) return;
  current_->runner = nullptr;
  current_->Abort();
  current_->Join();
}

void TCallRunner::Abort() {
  if (current_) current_->Abort();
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
  flight->waitCursor = waitCursor_;
  current_ = flight;
  // Whichever way the call ends, a runner that is still there is free again.
  const struct Release {
    Flight& flight;
    ~Release() {
      if (flight.runner) flight.runner->current_.reset();
    }
  } release{*flight};
  DemandWait wait(flight, window_);
  TServerDemands demands(CurrentTarget(), wait);
  for (;;) {
    const std::exception_ptr failure = flight->Attempt(work);
    if (!failure) break;
    if (!demands.Meet(failure)) std::rethrow_exception(failure);
  }
  demands.Succeeded();
}

}  // namespace pelvane
