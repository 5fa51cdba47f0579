// The message sessions on their own, with a clock moved by hand: filters,
// the idle limit, the session cap, the bounded queue and its lost marker.
#include <gtest/gtest.h>

#include <thread>

#include "api/SessionMessages.h"
#include "sim/MessageSessions.h"
#include "sim/SoapFault.h"

using namespace pelvane;
using namespace pelvane::sim;
using namespace std::chrono_literals;

namespace {

// The sessions read time through the lambda, so a test moves now by hand instead of sleeping. now
// is declared first so it is set before sessions is built, and the lambda captures this, so it
// reads this object's now.
struct Clocked {
  std::chrono::steady_clock::time_point now{};
  MessageSessions sessions{[this] { return now; }};
};

// An Int variant used both as message payload and to compare the count carried by the lost marker.
Variant integer(int64_t v) {
  return Variant::integer(Variant::Type::Int, v);
}

// Each case posts one message against one session and says whether it arrives. An exclude session
// with no filters passes everything; an include session with no filters passes nothing; kFilterAny
// in either field matches any sender or any code.
TEST(MessageSessions, FiltersLetThroughWhatTheirTypeSays) {
  struct Case {
    TIPSFilterType type;
    std::vector<MessageFilter> filters;
    uint16_t sender;
    int32_t code;
    bool passes;
  };
  const Case cases[] = {
      {ftExcludeFilter, {}, 5, kMsgVariableWritten, true},
      {ftExcludeFilter, {{5, kMsgVariableWritten}}, 5, kMsgVariableWritten, false},
      {ftExcludeFilter, {{5, kMsgVariableWritten}}, 6, kMsgVariableWritten, true},
      {ftExcludeFilter, {{5, kMsgVariableWritten}}, 5, kMsgObjectChanged, true},
      {ftExcludeFilter, {{5, kFilterAny}}, 5, kMsgObjectChanged, false},
      {ftExcludeFilter, {{kFilterAny, kMsgObjectChanged}}, 9, kMsgObjectChanged, false},
      {ftIncludeFilter, {}, 5, kMsgVariableWritten, false},
      {ftIncludeFilter, {{5, kMsgVariableWritten}}, 5, kMsgVariableWritten, true},
      {ftIncludeFilter, {{5, kMsgVariableWritten}}, 5, kMsgSettingsApplied, false},
      {ftIncludeFilter, {{kFilterAny, kMsgSettingsApplied}}, 7, kMsgSettingsApplied, true},
      {ftIncludeFilter, {{1, 1}, {7, kFilterAny}}, 7, kMsgObjectRemoved, true},
      {ftIncludeFilter, {{kFilterAny, kFilterAny}}, 3, kMsgObjectCreated, true},
  };
  // A fresh MessageSessions per case, so no filter or queued message carries over into the next
  // case.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    MessageSessions sessions;
    const std::string id = sessions.start(c.type);
    for (const MessageFilter& f : c.filters) sessions.addFilter(id, f);
    sessions.post(c.sender, c.code, integer(1));
    const auto taken = sessions.take(id);
    ASSERT_EQ(taken.size(), c.passes ? 1u : 0u);
    if (c.passes) {
      EXPECT_EQ(taken[0].sender, c.sender);
      EXPECT_EQ(taken[0].code, c.code);
      EXPECT_EQ(taken[0].data, integer(1));
    }
  }
}

// Adding a filter already present is ignored and the first position kept; removing one that is
// absent changes nothing.
TEST(MessageSessions, FilterListIsASetInTheOrderAdded) {
  MessageSessions sessions;
  const std::string id = sessions.start(ftIncludeFilter);
  sessions.addFilter(id, {1, 2});
  sessions.addFilter(id, {3, 4});
  sessions.addFilter(id, {1, 2});
  EXPECT_EQ(sessions.filters(id), (std::vector<MessageFilter>{{1, 2}, {3, 4}}));
  sessions.removeFilter(id, {1, 2});
  sessions.removeFilter(id, {9, 9});
  EXPECT_EQ(sessions.filters(id), (std::vector<MessageFilter>{{3, 4}}));
  sessions.clearFilter(id);
  EXPECT_TRUE(sessions.filters(id).empty());
}

// One post is checked against each session's own filter: "all" takes senders 1, 2 and 3, while
// "some" keeps only sender 2.
TEST(MessageSessions, EachSessionHasItsOwnFilterAndQueue) {
  MessageSessions sessions;
  const std::string all = sessions.start(ftExcludeFilter);
  const std::string some = sessions.start(ftIncludeFilter);
  EXPECT_NE(all, some);
  sessions.addFilter(some, {2, kFilterAny});
  for (uint16_t sender : {1, 2, 3}) sessions.post(sender, kMsgObjectChanged, Variant::null());
  EXPECT_EQ(sessions.take(all).size(), 3u);
  const auto taken = sessions.take(some);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].sender, 2);
  EXPECT_TRUE(sessions.take(all).empty()) << "a poll empties the queue";
}

// 32 lowercase hex digits per id.
TEST(MessageSessions, IdsAreLongRandomHex) {
  MessageSessions sessions;
  const std::string a = sessions.start(ftExcludeFilter);
  const std::string b = sessions.start(ftExcludeFilter);
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    EXPECT_EQ(id.size(), 32u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
  }
}

// valid answers false for an unknown id rather than faulting; every other call raises a SoapFault
// with the Server code whose text contains the id.
TEST(MessageSessions, UnknownIdsAreFaultsNamingThemButNotForTheValidityCheck) {
  MessageSessions sessions;
  const std::string id = "0123456789abcdef0123456789abcdef";
  EXPECT_FALSE(sessions.valid(id));
  const std::function<void()> calls[] = {
      [&] {
        sessions.addFilter(id, {1, 1});
      },
      [&] {
        sessions.removeFilter(id, {1, 1});
      },
      [&] { sessions.clearFilter(id); },
      [&] { sessions.filters(id); },
      [&] { sessions.take(id); },
  };
  // ADD_FAILURE is reached only when a call returns normally instead of throwing.
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no fault";
    } catch (const SoapFault& fault) {
      EXPECT_NE(std::string(fault.what()).find(id), std::string::npos) << fault.what();
      EXPECT_EQ(fault.code(), "SOAP-ENV:Server");
    }
  }
}

// The first session is valid at 59 s and gone at 89 s. The second is polled at 50, 100, 150, 200
// and 250 s, each poll resetting its idle time. It is still valid 59 s after the last poll and
// ends at exactly 60 s, so reaching the limit ends it.
TEST(MessageSessions, ASessionEndsAfterTheIdleLimitWithoutAPoll) {
  Clocked c;
  const std::string id = c.sessions.start(ftExcludeFilter);
  c.now += 59s;
  EXPECT_TRUE(c.sessions.valid(id)) << "asking does not count as a poll";
  c.now += 30s;
  EXPECT_FALSE(c.sessions.valid(id));
  EXPECT_THROW(c.sessions.take(id), SoapFault);

  const std::string polled = c.sessions.start(ftExcludeFilter);
  for (int i = 0; i < 5; ++i) {
    c.now += 50s;
    c.sessions.take(polled);
  }
  c.now += 59s;
  EXPECT_TRUE(c.sessions.valid(polled)) << "every poll starts the idle time anew";
  c.now += 1s;
  EXPECT_FALSE(c.sessions.valid(polled));
}

// The boundary is the same with a set limit: valid at 249 ms, ended at 250 ms.
TEST(MessageSessions, IdleLimitCanBeSet) {
  Clocked c;
  c.sessions.setIdleLimit(250ms);
  const std::string id = c.sessions.start(ftExcludeFilter);
  c.now += 249ms;
  EXPECT_TRUE(c.sessions.valid(id));
  c.now += 1ms;
  EXPECT_FALSE(c.sessions.valid(id));
}

// Posting limit + 7 messages with data 0, 1, 2 and so on keeps the newest limit of them, data 7
// through limit + 6. A marker from sender 0 carrying 7 comes before them. Senders are i % 60000 +
// 1 so they stay within uint16 and are never 0.
TEST(MessageSessions, AFullQueueDropsTheOldestAndReportsHowManyOnce) {
  MessageSessions sessions;
  const std::string id = sessions.start(ftExcludeFilter);
  constexpr int kOver = 7;
  for (int i = 0; i < kSessionQueueLimit + kOver; ++i)
    sessions.post(static_cast<uint16_t>(i % 60000 + 1), kMsgVariableWritten, integer(i));
  const auto taken = sessions.take(id);
  ASSERT_EQ(taken.size(), std::size_t(kSessionQueueLimit) + 1);
  EXPECT_EQ(taken.front().code, kMsgMessagesLost);
  EXPECT_EQ(taken.front().sender, 0);
  EXPECT_EQ(taken.front().data, integer(kOver));
  EXPECT_EQ(taken[1].data, integer(kOver)) << "the oldest went first";
  EXPECT_EQ(taken.back().data, integer(kSessionQueueLimit + kOver - 1));

  // After the marker has been taken, the next poll holds only new messages.
  sessions.post(1, kMsgVariableWritten, integer(-1));
  const auto next = sessions.take(id);
  ASSERT_EQ(next.size(), 1u) << "the loss is reported once";
  EXPECT_EQ(next[0].data, integer(-1));
}

// cap 0 leaves the default in place. The fault text names the cap in force, which equals the
// number started.
TEST(MessageSessions, StartingMoreThanTheCapIsAFaultSayingSo) {
  struct Case {
    std::size_t cap;  // 0: the default
    std::size_t tries;
    std::size_t started;
  } cases[] = {{1, 2, 1}, {3, 5, 3}, {0, kDefaultMaxSessions + 6, kDefaultMaxSessions}};
  for (const Case& c : cases) {
    SCOPED_TRACE("cap " + std::to_string(c.cap));
    MessageSessions sessions;
    if (c.cap) sessions.setMaxSessions(c.cap);
    std::size_t started = 0;
    for (std::size_t i = 0; i < c.tries; ++i) {
      try {
        sessions.start(ftExcludeFilter);
        ++started;
      } catch (const SoapFault& fault) {
        EXPECT_EQ(fault.code(), "SOAP-ENV:Server");
        EXPECT_EQ(std::string(fault.what()),
                  "Too many message sessions: at most " + std::to_string(c.started) +
                      " at a time, and one that is not polled ends by itself");
      }
    }
    EXPECT_EQ(started, c.started);
  }
}

// Cap 2. At 40 s the first session is polled. At 70 s the unpolled one has been idle 70 s and has
// ended, which frees one slot. The polled one, idle 30 s, stays, and the cap is full again.
TEST(MessageSessions, ASessionThatEndsMakesRoomForANewOne) {
  Clocked c;
  c.sessions.setMaxSessions(2);
  const std::string polled = c.sessions.start(ftExcludeFilter);
  c.sessions.start(ftExcludeFilter);
  EXPECT_THROW(c.sessions.start(ftExcludeFilter), SoapFault);
  c.now += 40s;
  c.sessions.take(polled);
  c.now += 30s;
  const std::string next = c.sessions.start(ftExcludeFilter);
  EXPECT_TRUE(c.sessions.valid(next));
  EXPECT_TRUE(c.sessions.valid(polled)) << "the polled session stays";
  EXPECT_THROW(c.sessions.start(ftExcludeFilter), SoapFault);
}

// small is the queued size of one 1000-character message, so each limit is a whole number of such
// messages, or one byte less.
TEST(MessageSessions, AQueueOverItsByteLimitDropsTheOldest) {
  // Messages are texts of the given length, sent by 1, 2, 3, ...
  auto message = [](std::size_t length) {
    return QueuedMessage{.data = Variant::string(std::u16string(length, u'm'))};
  };
  const std::size_t small = MessageSessions::bytesOf(message(1000));
  struct Case {
    std::size_t limit;
    std::vector<std::size_t> lengths;
    int64_t lost;
    std::vector<uint16_t> kept;  // their senders
  } cases[] = {
      {3 * small, {1000, 1000, 1000, 1000, 1000}, 2, {3, 4, 5}},
      {3 * small, {1000, 1000, 1000}, 0, {1, 2, 3}},
      {3 * small - 1, {1000, 1000, 1000}, 1, {2, 3}},
      {2 * small, {1000, 1000, 5000}, 3, {}},
      {2 * small, {5000, 1000}, 1, {2}},
      {2 * small, {200, 200, 200, 200, 1000, 1000}, 4, {5, 6}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    const Case& c = cases[i];
    MessageSessions sessions;
    sessions.setQueueByteLimit(c.limit);
    const std::string id = sessions.start(ftExcludeFilter);
    for (std::size_t k = 0; k < c.lengths.size(); ++k)
      sessions.post(uint16_t(k + 1), kMsgVariableWritten, message(c.lengths[k]).data);
    const auto taken = sessions.take(id);
    std::vector<uint16_t> kept;
    for (const QueuedMessage& m : taken)
      if (m.code != kMsgMessagesLost) kept.push_back(m.sender);
    EXPECT_EQ(kept, c.kept);
    if (c.lost == 0) {
      EXPECT_TRUE(taken.empty() || taken.front().code != kMsgMessagesLost);
    } else {
      ASSERT_FALSE(taken.empty());
      EXPECT_EQ(taken.front().code, kMsgMessagesLost);
      EXPECT_EQ(taken.front().data, integer(c.lost));
    }
  }
}

// Room for two 8-character messages. "all" receives all five posts, keeps the last two and reports
// 3 lost. "few" receives only sender 1's two messages, which fit.
TEST(MessageSessions, TheByteLimitHoldsForEachSessionOnItsOwn) {
  MessageSessions sessions;
  const std::size_t bytes = MessageSessions::bytesOf({.data = Variant::string(u"xxxxxxxx")});
  sessions.setQueueByteLimit(2 * bytes);
  const std::string all = sessions.start(ftExcludeFilter);
  const std::string few = sessions.start(ftIncludeFilter);
  sessions.addFilter(few, {1, kFilterAny});
  for (uint16_t sender : {1, 2, 2, 2, 1})
    sessions.post(sender, kMsgObjectChanged, Variant::string(u"xxxxxxxx"));
  const auto fromAll = sessions.take(all);
  ASSERT_EQ(fromAll.size(), 3u);
  EXPECT_EQ(fromAll[0].data, integer(3));
  const auto fromFew = sessions.take(few);
  ASSERT_EQ(fromFew.size(), 2u) << "two messages fit: nothing lost";
  EXPECT_EQ(fromFew[0].sender, 1);
  EXPECT_EQ(fromFew[1].sender, 1);
}

TEST(MessageSessions, PostsFromManyThreadsAllArrive) {
  MessageSessions sessions;
  const std::string id = sessions.start(ftExcludeFilter);
  constexpr int kThreads = 4, kEach = 500;
  std::size_t taken = 0;
  {
    std::vector<std::jthread> posters;
    // Takes run while the four threads post; the jthreads join at the end of the block, and a
    // final take collects what is left. The total must equal every post, so no message is lost or
    // counted twice under concurrent take.
    for (int t = 0; t < kThreads; ++t)
      posters.emplace_back([&sessions, t] {
        for (int i = 0; i < kEach; ++i)
          sessions.post(static_cast<uint16_t>(t + 1), kMsgObjectChanged, integer(i));
      });
    for (int i = 0; i < 100; ++i) taken += sessions.take(id).size();
  }
  taken += sessions.take(id).size();
  EXPECT_EQ(taken, std::size_t(kThreads * kEach));
}

}  // namespace
