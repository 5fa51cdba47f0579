// The HTTP server's workers: a thread per connection, more started as they
// are taken up, to a cap, and those beyond a floor ended after a while
// without work. A client that sends slowly then holds one thread of many
// instead of one of a fixed few, and ordinary calls are still served.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace pelvane::sim {

class DemandThreadPool : public httplib::TaskQueue {
 public:
  // Starts `minThreads` (at least one) at once. Beyond `maxThreads` busy
  // threads, work waits for one to become free.
  DemandThreadPool(std::size_t minThreads, std::size_t maxThreads,
                   std::chrono::milliseconds idleEnd);
  ~DemandThreadPool() override;
  DemandThreadPool(const DemandThreadPool&) = delete;
  DemandThreadPool& operator=(const DemandThreadPool&) = delete;

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then ends every thread; returns when they have ended.
  void shutdown() override;

  // Threads running now, busy or idle.
  std::size_t threads();

 private:
  // Both need the lock.
  void start();
  std::vector<std::thread> takeFinished();
  void work();

  const std::size_t minThreads_;
  const std::size_t maxThreads_;
  const std::chrono::milliseconds idleEnd_;
  std::mutex mutex_;
  std::condition_variable wake_;   // work queued or shutting down
  std::condition_variable ended_;  // the last thread ended
  std::deque<std::function<void()>> jobs_;
  std::map<std::thread::id, std::thread> running_;
  std::vector<std::thread> finished_;  // ended, to be joined
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace pelvane::sim
