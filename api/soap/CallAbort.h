// Aborting remote calls from another thread. A window makes its calls on a
// worker thread under a TCallAbort; closing the window aborts it, and the call
// in flight ends at once with EAbort while its proxy stays usable.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

namespace pelvane {

class TCallAbort {
 public:
  TCallAbort() = default;
  TCallAbort(const TCallAbort&) = delete;
  TCallAbort& operator=(const TCallAbort&) = delete;

  // Ends the call in flight and every later call made under this object.
  // Safe from any thread.
  void Abort();
  bool Aborted() const { return aborted_.load(std::memory_order_acquire); }

  // Calls made on this thread while a scope lives run under `abort`.
  class Scope {
   public:
    explicit Scope(TCallAbort& abort);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    TCallAbort* previous_;
  };

  // The object that governs calls on this thread, or null.
  static TCallAbort* Current();

  // Held by a transport while it waits for the network: Abort() then calls
  // `wake` so that the wait ends without delay. Once the waker is gone,
  // `wake` is never called again.
  class Waker {
   public:
    Waker(TCallAbort* abort, std::function<void()> wake);
    ~Waker();
    Waker(const Waker&) = delete;
    Waker& operator=(const Waker&) = delete;

   private:
    TCallAbort* abort_;
  };

 private:
  std::atomic<bool> aborted_{false};
  std::mutex mutex_;
  std::function<void()> wake_;
};

// The deadline of the whole call made on this thread while it lives. The
// transport bounds the transfer; what is done with the answer after it (a
// large one takes a while to read) is bound by the same deadline through
// CheckCallGoesOn.
class TCallDeadline {
 public:
  // `failure`: the text of the time-out, as the transport words its own.
  TCallDeadline(std::chrono::steady_clock::time_point at, std::string failure);
  ~TCallDeadline();
  TCallDeadline(const TCallDeadline&) = delete;
  TCallDeadline& operator=(const TCallDeadline&) = delete;

  // The deadline that governs calls on this thread, or null.
  static const TCallDeadline* Current();
  bool Passed() const { return std::chrono::steady_clock::now() >= at_; }
  const std::string& Failure() const { return failure_; }

 private:
  std::chrono::steady_clock::time_point at_;
  std::string failure_;
  const TCallDeadline* previous_;
};

// Throws EAbort once the TCallAbort of this thread is aborted, and
// ESOAPHTTPException with the deadline's text once the TCallDeadline of this
// thread has passed. Cheap: long work calls it every few thousand steps.
void CheckCallGoesOn();

}  // namespace pelvane
