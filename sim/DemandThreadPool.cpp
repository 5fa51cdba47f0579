#include "sim/DemandThreadPool.h"

#include <stdexcept>
#include <system_error>

namespace pelvane::sim {

namespace {

void joinAll(std::vector<std::thread> threads) {
  for (std::thread& t : threads) t.join();
}

}  // namespace

DemandThreadPool::DemandThreadPool(std::size_t minThreads, std::size_t maxThreads,
                                   std::chrono::milliseconds idleEnd)
    : minThreads_(minThreads), maxThreads_(maxThreads), idleEnd_(idleEnd) {
  // Threads start more threads; without one nothing would ever run.
  if (minThreads_ == 0 || maxThreads_ < minThreads_)
    throw std::invalid_argument("a thread pool needs at least one thread");
  std::lock_guard lock(mutex_);
  while (running_.size() < minThreads_) start();
}

DemandThreadPool::~DemandThreadPool() {
  shutdown();
}

std::size_t DemandThreadPool::threads() {
  std::lock_guard lock(mutex_);
  return running_.size();
}

void DemandThreadPool::start() {
  // The new thread waits for the lock before it looks for work, so it is in
  // the table by then.
  std::thread t([this] { work(); });
  running_.emplace(t.get_id(), std::move(t));
  ++idle_;
}

std::vector<std::thread> DemandThreadPool::takeFinished() {
  std::vector<std::thread> out;
  out.swap(finished_);
  return out;
}

void DemandThreadPool::enqueue(std::function<void()> job) {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    finished = takeFinished();
  }
  wake_.notify_one();
  joinAll(std::move(finished));
}

void DemandThreadPool::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    const bool woken = wake_.wait_for(lock, idleEnd_, [&] { return !jobs_.empty() || stopping_; });
    if (jobs_.empty() && (stopping_ || (!woken && running_.size() > minThreads_))) break;
    if (jobs_.empty()) continue;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    // The threads are started here, not where the server accepts: starting
    // one takes longer than a connection takes to arrive, and the accept
    // queue is short. One is kept ready for the next connection.
    if (--idle_ == 0 && running_.size() < maxThreads_ && !stopping_) {
      try {
        start();
      } catch (const std::system_error&) {
        // No thread to be had: the next connection waits for a busy one.
      }
    }
    lock.unlock();
    job();
    job = nullptr;  // what it holds goes before the thread waits again
    lock.lock();
    ++idle_;
  }
  // Ended idle above the floor, or shutting down with nothing left; the next
  // caller joins it.
  --idle_;
  const auto self = running_.find(std::this_thread::get_id());
  finished_.push_back(std::move(self->second));
  running_.erase(self);
  if (running_.empty()) ended_.notify_all();
}

void DemandThreadPool::shutdown() {
  std::vector<std::thread> finished;
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    ended_.wait(lock, [&] { return running_.empty(); });
    finished = takeFinished();
  }
  joinAll(std::move(finished));
}

}  // namespace pelvane::sim
