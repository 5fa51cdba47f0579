/*
 * Tests DiscoverySocket, which sends the search request over UDP and hands received datagrams to a
 * callback. It also tests the helpers that pick the search targets from an interface list and send
 * to each one. Socket tests bind a free port on loopback, catch sends with UdpProbe and record
 * hand-overs in Recorder. When a post function is given, TaskQueue holds the hand-overs until the
 * test runs them. This shows the order, one-at-a-time delivery, and what Stop does to a pending
 * hand-over. SearchTargets is fed a made-up getifaddrs list, and SendToEach a send function that
 * fails on chosen targets.
 */
#include "discovery/DiscoverySocket.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "discovery/SearchTargets.h"

#include "tests/support/UdpProbe.h"
#include "tests/support/WaitFor.h"

namespace pelvane {
namespace {

using namespace std::chrono_literals;
using test::UdpProbe;

// The exact bytes a search sends; the socket also receives them back from its own search.
constexpr std::string_view kSearchRequest = "IPSSOAP:FND:";

// thread records which thread ran the callback.
struct Received {
  std::string data;
  std::string sender;
  std::thread::id thread;
};

// Records what the socket hands over; usable from any thread.
class Recorder {
 public:
  // Appends under the lock, then wakes any waiters once the lock is released.
  void operator()(std::string_view data, const std::string& sender) {
    {
      std::lock_guard lock(mutex_);
      received_.push_back({std::string(data), sender, std::this_thread::get_id()});
    }
    changed_.notify_all();
  }
  // Returns after at most 5 s even if fewer than count have arrived, so callers must check the
  // size. waitFor(0) returns at once with whatever has come.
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
  // The returned function queues the task instead of running it. It captures this, so the queue
  // must outlive the socket's use of it.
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
    // Returns an empty function if no task arrives within 5 s; callers test for that with
    // ASSERT_TRUE.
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
  const uint16_t port = test::freeUdpPort();
  UdpProbe watcher("127.0.0.1", port);
  Recorder recorder;
  // Built with no post function and with the probe's address as the broadcast address. The socket
  // stays closed until the first Search opens it.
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
  const uint16_t port = test::freeUdpPort();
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
    EXPECT_FALSE(test::WaitFor([&] { return owner.size() > 0; }, 100ms));
    task();
  }
  const auto received = recorder.waitFor(3);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].data, kSearchRequest);
  EXPECT_EQ(received[1].data, "IPSSOAP:SRV:3773:");
  EXPECT_EQ(received[2].data, "IPSSOAP:SRV:3774:");
  for (const Received& r : received) {
    EXPECT_EQ(r.sender, "127.0.0.1");
    // The callback runs on the thread that runs the task, here the test thread, and not on the
    // listener's thread. The sender is the probe's loopback address.
    EXPECT_EQ(r.thread, std::this_thread::get_id());
  }
}

TEST(DiscoverySocketTest, DropsDatagramsLongerThanTheBuffer) {
  const uint16_t port = test::freeUdpPort();
  Recorder recorder;
  DiscoverySocket socket(std::ref(recorder), {}, port, "127.0.0.2");
  socket.Search();
  const UdpProbe sender("127.0.0.1", 0);
  // One byte over kMaxDatagram is dropped whole, exactly kMaxDatagram bytes arrive intact, and a
  // later datagram still comes through.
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
  const uint16_t port = test::freeUdpPort();
  TaskQueue owner;
  Recorder recorder;
  // Declared outside the block so it can run after the socket is destroyed.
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
  // The late task never reached the recorder.
  EXPECT_TRUE(recorder.waitFor(0).empty());
}

TEST(DiscoverySocketTest, SearchFailsWhenThePortCannotBeShared) {
  const uint16_t port = test::freeUdpPort();
  // A socket bound to the port without address reuse stops the discovery socket from binding.
  // Search then throws system_error and leaves the socket closed.
  const UdpProbe holder("0.0.0.0", port, /*reuse=*/false);
  Recorder recorder;
  DiscoverySocket socket(std::ref(recorder), {}, port, "127.0.0.2");
  EXPECT_THROW(socket.Search(), std::system_error);
  EXPECT_FALSE(socket.IsOpen());
}

// An interface list as getifaddrs gives it, made up by the test. Every
// address of an entry has the entry's `family`; null leaves it out.
class FakeInterfaces {
 public:
  struct Entry {
    unsigned flags;
    sa_family_t family;
    const char* address;
    const char* netmask;
    const char* broadcast;
  };

  // Links the nodes in order and gives each three sockaddr_in slots, for address, netmask and
  // broadcast. All slots live in one vector sized up front, so the pointers into it stay valid.
  explicit FakeInterfaces(const std::vector<Entry>& entries)
      : nodes_(entries.size()), addresses_(3 * entries.size()) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      ifaddrs& node = nodes_[i];
      node.ifa_next = i + 1 < entries.size() ? &nodes_[i + 1] : nullptr;
      node.ifa_flags = e.flags;
      node.ifa_addr = address(3 * i, e.family, e.address);
      node.ifa_netmask = address(3 * i + 1, e.family, e.netmask);
      node.ifa_broadaddr = address(3 * i + 2, e.family, e.broadcast);
    }
  }
  // Null when there are no entries.
  const ifaddrs* head() const { return nodes_.empty() ? nullptr : nodes_.data(); }

 private:
  // The text is always parsed as IPv4 while family is stored as given, which lets cases build
  // entries of other families.
  sockaddr* address(std::size_t slot, sa_family_t family, const char* text) {
    if (!text) return nullptr;
    addresses_[slot].sin_family = family;
    inet_pton(AF_INET, text, &addresses_[slot].sin_addr);
    return reinterpret_cast<sockaddr*>(&addresses_[slot]);
  }

  std::vector<ifaddrs> nodes_;
  std::vector<sockaddr_in> addresses_;
};

constexpr unsigned kBroadcasting = IFF_UP | IFF_BROADCAST;
constexpr const char* kMask24 = "255.255.255.0";

struct TargetsCase {
  const char* name;
  std::string address;
  std::vector<FakeInterfaces::Entry> interfaces;
  std::vector<std::string> targets;
};

const TargetsCase kTargetsCases[] = {
    {"NoInterfaces", DiscoverySocket::kBroadcastAddress, {}, {"255.255.255.255"}},
    {"EveryLanAfterTheLimitedBroadcast",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET, "192.168.1.20", kMask24, "192.168.1.255"},
      {kBroadcasting, AF_INET, "10.0.0.7", "255.0.0.0", "10.255.255.255"}},
     {"255.255.255.255", "192.168.1.255", "10.255.255.255"}},
    {"TheBroadcastAddressSetUp",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET, "192.168.1.20", kMask24, "192.168.1.0"}},
     {"255.255.255.255", "192.168.1.0"}},
    // The first as glibc reports an address set up without a broadcast address.
    {"TheSubnetsWhenNoneIsSetUp",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET, "10.213.8.1", kMask24, "10.213.8.1"},
      {kBroadcasting, AF_INET, "172.16.5.1", "255.255.240.0", nullptr}},
     {"255.255.255.255", "10.213.8.255", "172.16.15.255"}},
    {"NoneForSubnetsWithoutRoom",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET, "10.1.1.4", "255.255.255.254", "10.1.1.4"},
      {kBroadcasting, AF_INET, "10.1.1.9", "255.255.255.255", nullptr},
      {kBroadcasting, AF_INET, "10.1.1.20", nullptr, nullptr}},
     {"255.255.255.255"}},
    {"OnlyInterfacesThatAreUpAndBroadcast",
     DiscoverySocket::kBroadcastAddress,
     {{IFF_BROADCAST, AF_INET, "192.168.2.20", kMask24, "192.168.2.255"},
      {IFF_UP | IFF_LOOPBACK, AF_INET, "127.0.0.1", "255.0.0.0", nullptr},
      {IFF_UP | IFF_POINTOPOINT, AF_INET, "10.8.0.1", kMask24, "10.8.0.2"},
      {kBroadcasting, AF_INET, "10.0.0.7", kMask24, "10.0.0.255"}},
     {"255.255.255.255", "10.0.0.255"}},
    {"OnlyIPv4Entries",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET6, "10.9.9.1", kMask24, "10.9.9.255"},
      {kBroadcasting, AF_PACKET, "10.9.8.1", kMask24, "10.9.8.255"},
      {kBroadcasting, AF_INET, nullptr, kMask24, "10.9.7.255"}},
     {"255.255.255.255"}},
    {"EachAddressOnce",
     DiscoverySocket::kBroadcastAddress,
     {{kBroadcasting, AF_INET, "192.168.1.20", kMask24, "192.168.1.255"},
      {kBroadcasting, AF_INET, "192.168.1.21", kMask24, "192.168.1.255"},
      {kBroadcasting, AF_INET, "10.0.0.7", "0.0.0.0", "255.255.255.255"}},
     {"255.255.255.255", "192.168.1.255"}},
    {"AnyOtherAddressAlone",
     "127.0.0.1",
     {{kBroadcasting, AF_INET, "192.168.1.20", kMask24, "192.168.1.255"}},
     {"127.0.0.1"}},
    {"ADirectedBroadcastAlone",
     "10.0.0.255",
     {{kBroadcasting, AF_INET, "192.168.1.20", kMask24, "192.168.1.255"}},
     {"10.0.0.255"}},
};

// Makes gtest print only the case name instead of the struct's bytes.
void PrintTo(const TargetsCase& c, std::ostream* out) {
  *out << c.name;
}

class SearchTargetsTest : public ::testing::TestWithParam<TargetsCase> {};

TEST_P(SearchTargetsTest, ListsWhereASearchGoes) {
  const TargetsCase& c = GetParam();
  const FakeInterfaces interfaces(c.interfaces);
  EXPECT_EQ(SearchTargets(c.address, interfaces.head()), c.targets);
}

INSTANTIATE_TEST_SUITE_P(Interfaces, SearchTargetsTest, ::testing::ValuesIn(kTargetsCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
  const char* name;
  std::map<std::string, int> failures;  // target -> errno
  bool throws;
};

// SendToEach throws only when every target fails.
const SendCase kSendCases[] = {
    {"AllSent", {}, false},
    {"FirstFails", {{"255.255.255.255", ENETUNREACH}}, false},
    {"MiddleFails", {{"192.168.1.255", EACCES}}, false},
    {"AllFail",
     {{"255.255.255.255", ENETUNREACH}, {"192.168.1.255", EACCES}, {"10.0.0.255", EPERM}},
     true},
};

void PrintTo(const SendCase& c, std::ostream* out) {
  *out << c.name;
}

class SendToEachTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendToEachTest, AFailedTargetDoesNotStopTheOthers) {
  const SendCase& c = GetParam();
  const std::vector<std::string> targets{"255.255.255.255", "192.168.1.255", "10.0.0.255"};
  std::vector<std::string> tried;
  // Records each target tried and returns that target's errno from failures, or 0 for success.
  auto send = [&](const std::string& target) {
    tried.push_back(target);
    const auto failure = c.failures.find(target);
    return failure == c.failures.end() ? 0 : failure->second;
  };
  if (!c.throws) {
    EXPECT_NO_THROW(SendToEach(targets, send));
  } else {
    try {
      SendToEach(targets, send);
      ADD_FAILURE() << "no error although every send failed";
    } catch (const std::system_error& e) {
      // The first failure is the one reported.
      EXPECT_EQ(e.code(), std::errc::network_unreachable);
      EXPECT_NE(std::string(e.what()).find("sendto 255.255.255.255"), std::string::npos)
          << e.what();
    }
  }
  // In every case all three targets are tried, in order, whether they failed or not.
  EXPECT_EQ(tried, targets);
}

INSTANTIATE_TEST_SUITE_P(Failures, SendToEachTest, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvane
