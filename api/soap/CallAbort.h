// Aborting remote calls from another thread. A window makes its calls on a
// worker thread under a TCallAbort; closing the window aborts it, and the call
// in flight ends at once with EAbort while its proxy stays usable.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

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

}  // namespace pelvane
