// The message sessions of IIPSSOAPServer: each has a filter and a queue of
// the messages that passed it since its last poll. A session not polled for
// the idle limit ends. Safe from several threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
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

class MessageSessions {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `clock` measures idleness; tests pass one they move by hand.
  explicit MessageSessions(Clock clock = &std::chrono::steady_clock::now);

  void setIdleLimit(std::chrono::milliseconds limit);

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
  void post(uint16_t sender, int32_t code, const Variant& data);

 private:
  struct Session {
    TIPSFilterType type;
    std::vector<MessageFilter> filters;
    std::deque<QueuedMessage> queue;
    int64_t lost = 0;
    std::chrono::steady_clock::time_point lastPoll;

    bool passes(uint16_t sender, int32_t code) const;
  };

  // Both need the lock.
  void endIdle();
  Session& find(const std::string& id);

  Clock clock_;
  std::chrono::milliseconds idleLimit_;
  std::mutex mutex_;
  std::map<std::string, Session> sessions_;
};

}  // namespace pelvane::sim
