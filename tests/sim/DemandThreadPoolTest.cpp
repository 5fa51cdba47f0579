// The server's worker threads on their own: as many as there are jobs that
// wait, up to the cap; beyond it jobs wait their turn; the threads above the
// floor end once idle; a shutdown runs what is queued.
#include "sim/DemandThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace pelvane::sim;
using namespace std::chrono_literals;

namespace {

// Jobs that hold their thread until released, counting how many run at once.
class Blockers {
 public:
  std::function<void()> job() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++running_;
      ++started_;
      most_ = std::max(most_, running_);
      changed_.notify_all();
      changed_.wait(lock, [&] { return released_; });
      --running_;
    };
  }
  // Waits at most 10 s for `count` jobs to have started; false if they did not.
  bool waitStarted(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return started_ >= count; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int most() {
    std::lock_guard lock(mutex_);
    return most_;
  }
  int started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0, started_ = 0, most_ = 0;
  bool released_ = false;
};

TEST(SimDemandThreadPool, EveryWaitingJobGetsAThreadUpToTheCap) {
  struct Case {
    std::size_t cap;
    int jobs;
    int atOnce;
  } cases[] = {{100, 60, 60}, {5, 12, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("cap " + std::to_string(c.cap));
    Blockers blockers;
    DemandThreadPool pool(2, c.cap, 10s);
    for (int i = 0; i < c.jobs; ++i) pool.enqueue(blockers.job());
    ASSERT_TRUE(blockers.waitStarted(c.atOnce));
    EXPECT_LE(pool.threads(), c.cap);
    EXPECT_EQ(blockers.started(), c.atOnce) << "no job beyond the cap runs yet";
    blockers.release();
    ASSERT_TRUE(blockers.waitStarted(c.jobs)) << "the rest run once threads are free";
    EXPECT_EQ(blockers.most(), c.atOnce);
  }
}

TEST(SimDemandThreadPool, ThreadsAboveTheFloorEndWhenIdle) {
  Blockers blockers;
  DemandThreadPool pool(3, 50, 50ms);
  EXPECT_EQ(pool.threads(), 3u);
  for (int i = 0; i < 20; ++i) pool.enqueue(blockers.job());
  ASSERT_TRUE(blockers.waitStarted(20));
  EXPECT_GE(pool.threads(), 20u);
  blockers.release();
  for (auto end = std::chrono::steady_clock::now() + 10s;
       pool.threads() > 3 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool.threads(), 3u);
}

TEST(SimDemandThreadPool, ShutdownRunsWhatIsQueuedThenEndsEveryThread) {
  std::atomic<int> ran = 0;
  DemandThreadPool pool(1, 1, 10s);
  for (int i = 0; i < 30; ++i) pool.enqueue([&] { ++ran; });
  pool.shutdown();
  EXPECT_EQ(ran, 30);
  EXPECT_EQ(pool.threads(), 0u);
}

}  // namespace
