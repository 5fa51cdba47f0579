/*
 * Keeps message sessions in a map from random IDs, behind one mutex that every public call takes.
 * start, valid, post and every call that looks up an ID first end the sessions idle past the
 * limit, so an ended session is gone before anything else sees it. post builds each message once
 * and shares it among the queues whose filter passes it. Each queue drops its oldest entries past
 * the count or byte limit and counts them as lost, and take hands the queue out with a lost-count
 * message in front.
 */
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
    // Each of the four draws is written as at least eight hex digits and appended.
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    id += part;
  }
  return id;
}

// Wall-clock time stamps the messages, while idleness is measured with the separate clock_.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool matches(int32_t wanted, int32_t actual) {
  return wanted == kFilterAny || wanted == actual;
}

// A rough payload size: UTF-16 text counts two bytes per code unit, an array counts each item's
// Variant plus that item's payload, recursively, and other types count nothing beyond the Variant
// in bytesOf. E.g. a 10-unit string counts 20.
std::size_t payloadBytes(const Variant& data) {
  switch (data.type()) {
    case Variant::Type::String:
      return data.asString().size() * sizeof(char16_t);
    case Variant::Type::Bytes:
      return data.asBytes().size();
    case Variant::Type::Array: {
      std::size_t sum = 0;
      for (const Variant& item : data.asArray()) sum += sizeof(Variant) + payloadBytes(item);
      return sum;
    }
    default:
      return 0;
  }
}

}  // namespace

MessageSessions::MessageSessions(Clock clock)
    : clock_(std::move(clock)), idleLimit_(std::chrono::seconds(kSessionIdleSeconds)) {}

void MessageSessions::setIdleLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  idleLimit_ = limit;
}

void MessageSessions::setMaxSessions(std::size_t count) {
  std::lock_guard lock(mutex_);
  maxSessions_ = count;
}

void MessageSessions::setQueueByteLimit(std::size_t bytes) {
  std::lock_guard lock(mutex_);
  queueByteLimit_ = bytes;
}

std::size_t MessageSessions::bytesOf(const QueuedMessage& message) {
  return sizeof(QueuedMessage) + payloadBytes(message.data);
}

bool MessageSessions::Session::passes(uint16_t sender, int32_t code) const {
  const bool listed = std::any_of(filters.begin(), filters.end(), [&](const MessageFilter& f) {
    return matches(f.sender, sender) && matches(f.code, code);
  });
  // An include filter passes only listed messages and any other type passes all but those, so with
  // no filters an include session gets nothing and the other gets everything.
  return type == ftIncludeFilter ? listed : !listed;
}

void MessageSessions::endIdle() {
  const auto now = clock_();
  // A session polled exactly idleLimit_ ago counts as idle too.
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

void MessageSessions::Session::trim(std::size_t maxBytes) {
  while (!queue.empty() &&
         (queue.size() > std::size_t(kSessionQueueLimit) || queueBytes > maxBytes)) {
    queueBytes -= queue.front().bytes;
    queue.pop_front();
    ++lost;
  }
}

std::string MessageSessions::start(TIPSFilterType type) {
  std::lock_guard lock(mutex_);
  endIdle();
  // Refused rather than ending the longest idle one: a client that polls is
  // never cut off by another that starts sessions, the one asking learns why
  // at once, and sessions left behind end on their own after the idle limit.
  if (sessions_.size() >= maxSessions_)
    throw SoapFault::server("Too many message sessions: at most " + std::to_string(maxSessions_) +
                            " at a time, and one that is not polled ends by itself");
  std::string id = newSessionId();
  // lastPoll starts now, so a new session has the full idle limit before its first poll.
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
  // One more slot for the lost-count message that may go first.
  out.reserve(session.queue.size() + 1);
  if (session.lost > 0)
    out.push_back(
        {.timeMs = nowMs(),
         .code = kMsgMessagesLost,
         .data = Variant::integer(Variant::Type::Int, std::min<int64_t>(session.lost, INT32_MAX))});
  // Each message is copied out of its shared pointer, which other sessions' queues may still hold.
  for (const Queued& queued : session.queue) out.push_back(*queued.message);
  session.queue.clear();
  // The byte count and lost reset with the queue, so the next trim starts from nothing.
  session.queueBytes = 0;
  session.lost = 0;
  return out;
}

void MessageSessions::post(uint16_t sender, int32_t code, const Variant& data) {
  // The message and its size are built before the lock is taken, so the lock covers only the
  // queuing.
  const auto message = std::make_shared<const QueuedMessage>(
      QueuedMessage{.timeMs = nowMs(), .sender = sender, .code = code, .data = data});
  const std::size_t bytes = bytesOf(*message);
  std::lock_guard lock(mutex_);
  endIdle();
  for (auto& [id, session] : sessions_) {
    if (!session.passes(sender, code)) continue;
    // Every passing session gets the same shared message but counts its full bytes, so the byte
    // limit applies per queue.
    session.queue.push_back({message, bytes});
    session.queueBytes += bytes;
    session.trim(queueByteLimit_);
  }
}

}  // namespace pelvane::sim
