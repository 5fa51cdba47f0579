/*
 * Keeps, per thread, the TCallAbort and TCallDeadline that govern calls. Each Scope or deadline
 * saves the one it replaces and restores it when destroyed, so they nest as a stack and must end
 * in reverse order of creation.
 */
#include "api/soap/CallAbort.h"

#include "api/soap/Errors.h"

namespace pelvane {

namespace {
thread_local TCallAbort* current = nullptr;
thread_local const TCallDeadline* currentDeadline = nullptr;
}  // namespace

void TCallAbort::Abort() {
  // The mutex orders Abort against a Waker being set up or torn down, so wake_ never runs after a
  // Waker's destructor has returned. The flag is stored first so that the woken wait sees it.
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

TCallDeadline::TCallDeadline(std::chrono::steady_clock::time_point at, std::string failure)
    : at_(at), failure_(std::move(failure)), previous_(currentDeadline) {
  currentDeadline = this;
}

TCallDeadline::~TCallDeadline() {
  currentDeadline = previous_;
}

const TCallDeadline* TCallDeadline::Current() {
  return currentDeadline;
}

void CheckCallGoesOn() {
  if (current && current->Aborted()) throw EAbort();
  if (currentDeadline && currentDeadline->Passed())
    throw ESOAPHTTPException(currentDeadline->Failure());
}

}  // namespace pelvane
