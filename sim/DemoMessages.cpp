/*
 * A background thread posts a variable-written message with a sine-shaped temperature to the
 * sessions each second, until the destructor sets stopping_ and wakes it.
 */
#include "sim/DemoMessages.h"

#include <chrono>
#include <cmath>
#include <numbers>

#include "api/SessionMessages.h"

namespace pelvane::sim {

DemoMessages::DemoMessages(MessageSessions& sessions)
    : sessions_(sessions), thread_([this] { run(); }) {}

DemoMessages::~DemoMessages() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void DemoMessages::run() {
  std::unique_lock lock(mutex_);
  for (int tick = 0;; ++tick) {
    // The predicate wait serves as both the one-second tick and the exit. Example: tick 15 gives
    // 18.0 and tick 45 gives 6.0.
    if (wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; })) return;
    // Swings 6 degrees around 12 once a minute, in tenths of a degree.
    const double degrees = 12 + 6 * std::sin(2 * std::numbers::pi * tick / 60);
    sessions_.post(kDemoMessageVariable, kMsgVariableWritten,
                   Variant::real(Variant::Type::Double, std::round(degrees * 10) / 10));
  }
}

}  // namespace pelvane::sim
