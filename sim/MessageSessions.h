// The message sessions of IIPSSOAPServer: each has a filter and a queue of
// the messages that passed it since its last poll. A session not polled for
// the idle limit ends. There are at most so many sessions, and a queue holds
// at most so many messages and bytes: past that its oldest are dropped.
// Safe from several threads.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/UIPSSOAPServer.h"
#include "api/soap/Variant.h"

namespace pelvane::sim {

struct QueuedMessage {
  int64_t timeMs = 0;  // since 1970 UTC
  uint16_t sender = 0;
  int32_t code = 0;
  Variant data;
};

struct MessageFilter {
  int32_t sender = 0;  // kFilterAny matches every sender
  int32_t code = 0;    // kFilterAny matches every code
  friend bool operator==(const MessageFilter&, const MessageFilter&) = default;
};

// Enough for several consoles and scripts at once; each costs little until
// messages queue up for it.
inline constexpr std::size_t kDefaultMaxSessions = 64;
// Far more than a console polling every second ever finds waiting (ten
// thousand variable writes of some hundred bytes each), and with the session
// cap a bound on what all queues together hold.
inline constexpr std::size_t kSessionQueueBytes = std::size_t(4) << 20;

class MessageSessions {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `clock` measures idleness; tests pass one they move by hand.
  explicit MessageSessions(Clock clock = &std::chrono::steady_clock::now);

  void setIdleLimit(std::chrono::milliseconds limit);
  void setMaxSessions(std::size_t count);
  void setQueueByteLimit(std::size_t bytes);

  // A server fault when there are as many sessions as allowed already.
  std::string start(TIPSFilterType type);
  // False for IDs never given out and for sessions that ended.
  bool valid(const std::string& id);
  // The calls below fail with a server fault naming an unknown `id`.
  // Adding a filter a second time changes nothing, so does removing one that
  // is not there.
  void addFilter(const std::string& id, MessageFilter filter);
  void removeFilter(const std::string& id, MessageFilter filter);
  void clearFilter(const std::string& id);
  std::vector<MessageFilter> filters(const std::string& id);
  // Empties the queue and restarts the idle time. When messages were
  // dropped, the first one is a kMsgMessagesLost with their count.
  std::vector<QueuedMessage> take(const std::string& id);

  // Queues the message, stamped now, to every session whose filter passes it.
  // A message larger than a whole queue may hold is lost at once.
  void post(uint16_t sender, int32_t code, const Variant& data);

  // What a queued message counts against its queue's byte limit.
  static std::size_t bytesOf(const QueuedMessage& message);

 private:
  // One message posted to many sessions is held once, by all their queues.
  struct Queued {
    std::shared_ptr<const QueuedMessage> message;
    std::size_t bytes;
  };
  struct Session {
    TIPSFilterType type;
    std::vector<MessageFilter> filters;
    std::deque<Queued> queue;
    std::size_t queueBytes = 0;
    int64_t lost = 0;
    std::chrono::steady_clock::time_point lastPoll;

    bool passes(uint16_t sender, int32_t code) const;
    // Drops the oldest while the queue holds more than allowed.
    void trim(std::size_t maxBytes);
  };

  // Both need the lock.
  void endIdle();
  Session& find(const std::string& id);

  Clock clock_;
  std::chrono::milliseconds idleLimit_;
  std::size_t maxSessions_ = kDefaultMaxSessions;
  std::size_t queueByteLimit_ = kSessionQueueBytes;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
};

}  // namespace pelvane::sim
