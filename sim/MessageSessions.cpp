#include "sim/MessageSessions.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "api/SessionMessages.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

// 128 bits from the system's random source, so that one client cannot guess
// another's session.
std::string newSessionId() {
  std::random_device random;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    id += part;
  }
  return id;
}

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool matches(int32_t wanted, int32_t actual) {
  return wanted == kFilterAny || wanted == actual;
}

}  // namespace

MessageSessions::MessageSessions(Clock clock)
    : clock_(std::move(clock)), idleLimit_(std::chrono::seconds(kSessionIdleSeconds)) {}

void MessageSessions::setIdleLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  idleLimit_ = limit;
}

bool MessageSessions::Session::passes(uint16_t sender, int32_t code) const {
  const bool listed = std::any_of(filters.begin(), filters.end(), [&](const MessageFilter& f) {
    return matches(f.sender, sender) && matches(f.code, code);
  });
  return type == ftIncludeFilter ? listed : !listed;
}

void MessageSessions::endIdle() {
  const auto now = clock_();
  std::erase_if(sessions_,
                [&](const auto& entry) { return now - entry.second.lastPoll >= idleLimit_; });
}

MessageSessions::Session& MessageSessions::find(const std::string& id) {
  endIdle();
  const auto it = sessions_.find(id);
  if (it == sessions_.end())
    throw SoapFault::server("Session '" + id + "' does not exist or has ended");
  return it->second;
}

std::string MessageSessions::start(TIPSFilterType type) {
  std::lock_guard lock(mutex_);
  endIdle();
  std::string id = newSessionId();
  sessions_.emplace(id, Session{.type = type, .lastPoll = clock_()});
  return id;
}

bool MessageSessions::valid(const std::string& id) {
  std::lock_guard lock(mutex_);
  endIdle();
  return sessions_.contains(id);
}

void MessageSessions::addFilter(const std::string& id, MessageFilter filter) {
  std::lock_guard lock(mutex_);
  auto& filters = find(id).filters;
  if (std::find(filters.begin(), filters.end(), filter) == filters.end()) filters.push_back(filter);
}

void MessageSessions::removeFilter(const std::string& id, MessageFilter filter) {
  std::lock_guard lock(mutex_);
  std::erase(find(id).filters, filter);
}

void MessageSessions::clearFilter(const std::string& id) {
  std::lock_guard lock(mutex_);
  find(id).filters.clear();
}

std::vector<MessageFilter> MessageSessions::filters(const std::string& id) {
  std::lock_guard lock(mutex_);
  return find(id).filters;
}

std::vector<QueuedMessage> MessageSessions::take(const std::string& id) {
  std::lock_guard lock(mutex_);
  Session& session = find(id);
  session.lastPoll = clock_();
  std::vector<QueuedMessage> out;
  out.reserve(session.queue.size() + 1);
  if (session.lost > 0)
    out.push_back(
        {.timeMs = nowMs(),
         .code = kMsgMessagesLost,
         .data = Variant::integer(Variant::Type::Int, std::min<int64_t>(session.lost, INT32_MAX))});
  std::move(session.queue.begin(), session.queue.end(), std::back_inserter(out));
  session.queue.clear();
  session.lost = 0;
  return out;
}

void MessageSessions::post(uint16_t sender, int32_t code, const Variant& data) {
  const QueuedMessage message{.timeMs = nowMs(), .sender = sender, .code = code, .data = data};
  std::lock_guard lock(mutex_);
  endIdle();
  for (auto& [id, session] : sessions_) {
    if (!session.passes(sender, code)) continue;
    if (session.queue.size() == kSessionQueueLimit) {
      session.queue.pop_front();
      ++session.lost;
    }
    session.queue.push_back(message);
  }
}

}  // namespace pelvane::sim
