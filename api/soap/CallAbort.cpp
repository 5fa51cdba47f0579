#include "api/soap/CallAbort.h"

namespace pelvane {

namespace {
thread_local TCallAbort* current = nullptr;
}

void TCallAbort::Abort() {
  std::lock_guard lock(mutex_);
  aborted_.store(true, std::memory_order_release);
  if (wake_) wake_();
}

TCallAbort::Scope::Scope(TCallAbort& abort) : previous_(current) {
  current = &abort;
}

TCallAbort::Scope::~Scope() {
  current = previous_;
}

TCallAbort* TCallAbort::Current() {
  return current;
}

TCallAbort::Waker::Waker(TCallAbort* abort, std::function<void()> wake) : abort_(abort) {
  if (!abort_) return;
  std::lock_guard lock(abort_->mutex_);
  abort_->wake_ = std::move(wake);
}

TCallAbort::Waker::~Waker() {
  if (!abort_) return;
  std::lock_guard lock(abort_->mutex_);
  abort_->wake_ = nullptr;
}

}  // namespace pelvane
