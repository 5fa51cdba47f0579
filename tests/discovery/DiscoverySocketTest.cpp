#include "DiscoverySocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "UdpProbe.h"

namespace pelvane {
namespace {

using namespace std::chrono_literals;
using testing::UdpProbe;

constexpr std::string_view kSearchRequest = "IPSSOAP:FND:";

struct Received {
  std::string data;
  std::string sender;
  std::thread::id thread;
};

// Records what the socket hands over; usable from any thread.
class Recorder {
 public:
  void operator()(std::string_view data, const std::string& sender) {
    {
      std::lock_guard lock(mutex_);
      received_.push_back({std::string(data), sender, std::this_thread::get_id()});
    }
    changed_.notify_all();
  }
  std::vector<Received> waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return received_.size() >= count; });
    return received_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Received> received_;
};

// Stands in for the owner's event loop: tasks wait until the test runs them.
class TaskQueue {
 public:
  DiscoverySocket::Post post() {
    return [this](std::function<void()> task) {
      {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
      }
      changed_.notify_all();
    };
  }
  // Waits for the next task and takes it out of the queue.
  std::function<void()> take() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, 5s, [&] { return !tasks_.empty(); })) return {};
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    return task;
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
};

TEST(DiscoverySocketTest, SearchSendsRequestToTheBroadcastAddressAndPort) {
  const uint16_t port = testing::freeUdpPort();
  UdpProbe watcher("127.0.0.1", port);
  Recorder recorder;
  DiscoverySocket socket(std::ref(recorder), {}, port, "127.0.0.1");
  EXPECT_FALSE(socket.IsOpen());

  socket.Search();
  EXPECT_TRUE(socket.IsOpen());
  EXPECT_EQ(watcher.receive(5000), kSearchRequest);

  // A second search reuses the open socket.
  socket.Search();
  EXPECT_EQ(watcher.receive(5000), kSearchRequest);
}

TEST(DiscoverySocketTest, HandsDatagramsOverOneAtATimeInOrder) {
  const uint16_t port = testing::freeUdpPort();
  TaskQueue owner;
  Recorder recorder;
  // Its own search request comes back to it, as a broadcast would.
  DiscoverySocket socket(std::ref(recorder), owner.post(), port, "127.0.0.2");
  socket.Search();
  const UdpProbe server("127.0.0.1", 0);
  server.sendTo("127.0.0.2", port, "IPSSOAP:SRV:3773:");
  server.sendTo("127.0.0.2", port, "IPSSOAP:SRV:3774:");

  for (int i = 0; i < 3; ++i) {
    auto task = owner.take();
    ASSERT_TRUE(task) << "hand-over " << i << " never came";
    // The listener waits until this one is handled before it hands over more.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(owner.size(), 0u);
    task();
  }
  const auto received = recorder.waitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].data, kSearchRequest);
  EXPECT_EQ(received[1].data, "IPSSOAP:SRV:3773:");
  EXPECT_EQ(received[2].data, "IPSSOAP:SRV:3774:");
  for (const Received& r : received) {
    EXPECT_EQ(r.sender, "127.0.0.1");
    EXPECT_EQ(r.thread, std::this_thread::get_id());
  }
}

TEST(DiscoverySocketTest, DropsDatagramsLongerThanTheBuffer) {
  const uint16_t port = testing::freeUdpPort();
  Recorder recorder;
  DiscoverySocket socket(std::ref(recorder), {}, port, "127.0.0.2");
  socket.Search();
  const UdpProbe sender("127.0.0.1", 0);
  sender.sendTo("127.0.0.2", port, std::string(DiscoverySocket::kMaxDatagram + 1, 'x'));
  sender.sendTo("127.0.0.2", port, std::string(DiscoverySocket::kMaxDatagram, 'y'));
  sender.sendTo("127.0.0.2", port, "end");

  const auto received = recorder.waitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].data, kSearchRequest);
  EXPECT_EQ(received[1].data, std::string(DiscoverySocket::kMaxDatagram, 'y'));
  EXPECT_EQ(received[2].data, "end");
}

TEST(DiscoverySocketTest, StopCancelsAHandOverTheOwnerNeverServed) {
  const uint16_t port = testing::freeUdpPort();
  TaskQueue owner;
  Recorder recorder;
  std::function<void()> pending;
  {
    DiscoverySocket socket(std::ref(recorder), owner.post(), port, "127.0.0.2");
    socket.Search();
    pending = owner.take();
    ASSERT_TRUE(pending);
    // The listener now waits for the owner, who is busy stopping it.
    socket.Stop();
    EXPECT_FALSE(socket.IsOpen());
  }
  // Run late, after the socket is gone, the hand-over does nothing.
  pending();
  EXPECT_TRUE(recorder.waitFor(0).empty());
}

TEST(DiscoverySocketTest, SearchFailsWhenThePortCannotBeShared) {
  const uint16_t port = testing::freeUdpPort();
  const UdpProbe holder("0.0.0.0", port, /*reuse=*/false);
  Recorder recorder;
  DiscoverySocket socket(std::ref(recorder), {}, port, "127.0.0.2");
  EXPECT_THROW(socket.Search(), std::system_error);
  EXPECT_FALSE(socket.IsOpen());
}

}  // namespace
}  // namespace pelvane
