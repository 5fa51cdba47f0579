// Tests wait for what they need, never for a guessed time: WaitFor asks
// `predicate` until it holds or `deadline` has passed.
#pragma once

#include <chrono>
#include <thread>

namespace pelvane::test {

// True as soon as `predicate()` is; false once `deadline` has passed without
// it. Where a test shows that something does not happen, the deadline is how
// long it had the chance to.
template <class Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (predicate()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace pelvane::test
