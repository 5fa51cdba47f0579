// The message-session client against a scripted server: what it sends to
// start and filter a session, the IDs it refuses, and how it notices and
// replaces a session the server has lost.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/MessageSessionClient.h"
#include "api/soap/Errors.h"
#include "api/soap/Text.h"

using namespace pelvane;

namespace {

using Log = std::vector<std::string>;

// Sessions named s1, s2, ... unless an answer is scripted; a restart forgets
// them all. Every call is logged, a failure can be scripted for the next call
// of one operation.
class FakeSessionServer : public IIPSSOAPServer {
 public:
  Log log;
  // When set, the next StartSession answers with this ID and then clears it, so one scripted ID
  // covers exactly one start; while it is set, started_ is not advanced, so a scripted start uses
  // up no generated name.
  std::optional<std::u16string> nextID;
  // Keyed by operation name, the first word of a log entry. Call rethrows the stored exception
  // once and erases it, so the following call of the same operation goes through.
  std::map<std::string, std::exception_ptr> failNext;
  // A key here is also the server's record that a session exists: StartSession adds it, and
  // IsSessionValid and Require test only for its presence.
  std::map<std::u16string, std::vector<uint16_t>> queued;  // senders of waiting messages

  // Forgets every session and its waiting messages but keeps started_, so the first session after
  // a restart gets a fresh name: s2 after s1, never s1 again.
  void Restart() { queued.clear(); }

  bool IsSessionValid(const std::u16string& SessionID) override {
    Call("IsSessionValid " + toUtf8(SessionID));
    return queued.contains(SessionID);
  }
  std::u16string StartSession(TIPSFilterType FilterType) override {
    Call(std::string("StartSession ") + (FilterType == ftIncludeFilter ? "include" : "exclude"));
    // Generated names count starts: the first start gives "s1", the second "s2".
    const std::u16string id = nextID ? *nextID : u"s" + fromUtf8(std::to_string(++started_));
    nextID.reset();
    // operator[] inserts an empty queue, which is what makes the new ID count as a live session.
    queued[id];
    return id;
  }
  void AddSessionFilter(const std::u16string& SessionID, int32_t SenderID,
                        int32_t Message_) override {
    Call("AddSessionFilter " + toUtf8(SessionID) + " " + std::to_string(SenderID) + " " +
         std::to_string(Message_));
    // Call runs before Require, so a call for an unknown session still shows in the log before it
    // faults.
    Require(SessionID);
  }
  // The client only ever replaces all filters at once.
  void RemoveSessionFilter(const std::u16string&, int32_t, int32_t) override {
    throw std::logic_error("RemoveSessionFilter called");
  }
  void ClearSessionFilter(const std::u16string& SessionID) override {
    Call("ClearSessionFilter " + toUtf8(SessionID));
    Require(SessionID);
  }
  TIPSMessageFilters GetSessionFilter(const std::u16string&) override {
    throw std::logic_error("GetSessionFilter called");
  }
  TIPSMessages GetSessionMessages(const std::u16string& SessionID) override {
    Call("GetSessionMessages " + toUtf8(SessionID));
    Require(SessionID);
    TIPSMessages out;
    // std::exchange empties the queue before the loop walks the old contents, so each waiting
    // message is delivered once and a second fetch returns nothing.
    for (uint16_t sender : std::exchange(queued[SessionID], {})) {
      out.push_back(std::make_unique<TIPSMessage>());
      out.back()->SenderID = sender;
    }
    return out;
  }

 private:
  void Call(const std::string& entry) {
    log.push_back(entry);
    // For "GetSessionMessages s1" op is "GetSessionMessages", matching failNext keys; the entry is
    // logged before any scripted failure is thrown, so failed calls appear in the log too.
    const std::string op = entry.substr(0, entry.find(' '));
    if (const auto it = failNext.find(op); it != failNext.end()) {
      const std::exception_ptr error = it->second;
      failNext.erase(it);
      std::rethrow_exception(error);
    }
  }
  // Like a real server, a fault for a session it does not know.
  void Require(const std::u16string& id) const {
    if (!queued.contains(id))
      throw ERemotableException("Session '" + toUtf8(id) + "' does not exist");
  }

  int started_ = 0;
};

std::vector<uint16_t> Senders(const TIPSMessages& messages) {
  std::vector<uint16_t> out;
  for (const auto& m : messages) out.push_back(m->SenderID);
  return out;
}

// An include session with two filters; kFilterAny reaches the server as 0, which is why the tests
// expect "AddSessionFilter s1 7 0" and "AddSessionFilter s1 0 10200".
const TSessionSetup kTwoFilters{ftIncludeFilter, {{7, kFilterAny}, {kFilterAny, 10200}}};

class MessageSessionClientTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeSessionServer> server_ = std::make_shared<FakeSessionServer>();
  // Declared after server_, so server_ is already built when client_ is initialised from it.
  TMessageSessionClient client_{server_, kTwoFilters};

  // The log from here on.
  Log Calls() { return std::exchange(server_->log, {}); }
};

}  // namespace

// The first poll must start, filter in the given order and only then fetch; once running, a poll
// is a single fetch.
TEST_F(MessageSessionClientTest, TheFirstPollStartsTheSessionWithItsFiltersBeforeFetching) {
  TMessagePoll poll = client_.Poll();
  EXPECT_FALSE(poll.lost);
  EXPECT_TRUE(poll.messages.empty());
  EXPECT_TRUE(client_.Running());
  EXPECT_EQ(Calls(), (Log{"StartSession include", "AddSessionFilter s1 7 0",
                          "AddSessionFilter s1 0 10200", "GetSessionMessages s1"}));
  server_->queued[u"s1"] = {7, 9};
  poll = client_.Poll();
  EXPECT_EQ(Senders(poll.messages), (std::vector<uint16_t>{7, 9}));
  EXPECT_EQ(Calls(), (Log{"GetSessionMessages s1"}));
}

// After Start the old session s1 is left alone and the new one, s2, uses only the new filter type
// and filter.
TEST_F(MessageSessionClientTest, StartReplacesTheSessionWithTheNewSetup) {
  client_.Poll();
  Calls();
  client_.Start({ftExcludeFilter, {{1, 2}}});
  client_.Poll();
  EXPECT_EQ(Calls(),
            (Log{"StartSession exclude", "AddSessionFilter s2 1 2", "GetSessionMessages s2"}));
}

// Each bad ID is tried through both Start and Poll: the client must throw, stay not running, and
// send no filter or fetch for the ID.
TEST_F(MessageSessionClientTest, AnUnusableSessionIDIsAnErrorThatSaysSo) {
  struct Case {
    std::u16string id;
    const char* why;
  } const cases[] = {
      {u"", "its session ID is empty"},
      {u" \t ", "its session ID is only white space"},
      {u"s\x1b"
       u"1",
       "its session ID contains control characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const bool byPoll : {false, true}) {
      // Reset after each StartSession, so it is scripted anew for every attempt.
      server_->nextID = c.id;
      try {
        // The void cast gives both branches of the conditional the same type.
        byPoll ? (void)client_.Poll() : client_.Start(kTwoFilters);
        ADD_FAILURE() << "no error";
      } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  std::string("The server started no message session: ") + c.why);
      }
      EXPECT_FALSE(client_.Running());
      // Neither filtered nor polled.
      EXPECT_EQ(Calls(), (Log{"StartSession include"}));
    }
  }
}

// A failed filter call leaves the client not running, so the next poll starts a new session, s2,
// rather than finishing or fetching from s1.
TEST_F(MessageSessionClientTest, AHalfFilteredSessionIsNeverPolled) {
  server_->failNext["AddSessionFilter"] =
      std::make_exception_ptr(ESOAPHTTPException("connection reset"));
  EXPECT_THROW(client_.Poll(), ESOAPHTTPException);
  EXPECT_FALSE(client_.Running());
  EXPECT_EQ(Calls(), (Log{"StartSession include", "AddSessionFilter s1 7 0"}));
  client_.Poll();
  EXPECT_EQ(Calls(), (Log{"StartSession include", "AddSessionFilter s2 7 0",
                          "AddSessionFilter s2 0 10200", "GetSessionMessages s2"}));
}

// With no session running ReplaceFilters sends nothing; the new filters replace kTwoFilters for
// the next start, and on a running session they are applied as one clear followed by one add per
// filter.
TEST_F(MessageSessionClientTest, FiltersReplaceThoseOfTheRunningSessionOrWaitForTheNext) {
  client_.ReplaceFilters({{3, 4}});
  EXPECT_EQ(Calls(), Log{});
  client_.Poll();
  EXPECT_EQ(Calls(),
            (Log{"StartSession include", "AddSessionFilter s1 3 4", "GetSessionMessages s1"}));
  client_.ReplaceFilters({{5, 6}, {0, 1}});
  EXPECT_EQ(Calls(),
            (Log{"ClearSessionFilter s1", "AddSessionFilter s1 5 6", "AddSessionFilter s1 0 1"}));
}

// The server forgets the session while the client is away, noticed either by
// the fault of the next fetch or, after a failed call, by asking first.
TEST_F(MessageSessionClientTest, ALostSessionIsReportedAndRenewedWithTheSameFilters) {
  struct Case {
    const char* how;
    bool callFailedBefore;
    Log noticed;
  } const cases[] = {
      {"by the fault of the fetch", false, {"GetSessionMessages s1", "IsSessionValid s1"}},
      {"by asking after a failed call", true, {"IsSessionValid s1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // A fresh server and client per case, so both cases start from s1 and expect s2 after the
    // loss.
    server_ = std::make_shared<FakeSessionServer>();
    client_ = TMessageSessionClient(server_, kTwoFilters);
    client_.Poll();
    if (c.callFailedBefore) {
      server_->failNext["GetSessionMessages"] =
          std::make_exception_ptr(ESOAPHTTPException("connection refused"));
      EXPECT_THROW(client_.Poll(), ESOAPHTTPException);
    }
    // The restart comes after the first poll, so the client still holds s1 while the server no
    // longer knows it.
    server_->Restart();
    Calls();

    const TMessagePoll lost = client_.Poll();
    EXPECT_TRUE(lost.lost);
    EXPECT_FALSE(client_.Running());
    EXPECT_EQ(Calls(), c.noticed);

    // The renewed session gets the filters the client was built with, not none.
    const TMessagePoll renewed = client_.Poll();
    EXPECT_FALSE(renewed.lost);
    EXPECT_EQ(Calls(), (Log{"StartSession include", "AddSessionFilter s2 7 0",
                            "AddSessionFilter s2 0 10200", "GetSessionMessages s2"}));
  }
}

// When the validity check confirms the session, the fault is rethrown as is and the client keeps
// running.
TEST_F(MessageSessionClientTest, AFaultForASessionTheServerStillKnowsIsPassedOn) {
  client_.Poll();
  server_->failNext["GetSessionMessages"] =
      std::make_exception_ptr(ERemotableException("Access denied"));
  Calls();
  EXPECT_THROW(client_.Poll(), ERemotableException);
  EXPECT_EQ(Calls(), (Log{"GetSessionMessages s1", "IsSessionValid s1"}));
  EXPECT_TRUE(client_.Running());
  // The failure makes the next poll ask first.
  EXPECT_FALSE(client_.Poll().lost);
  // Because the last call failed, this poll checks validity before fetching.
  EXPECT_EQ(Calls(), (Log{"IsSessionValid s1", "GetSessionMessages s1"}));
}

// An EAbort triggers no validity check, either straight after it or on the next poll, which
// fetches directly.
TEST_F(MessageSessionClientTest, AnAbortedCallIsNoSignOfARestartedServer) {
  client_.Poll();
  server_->failNext["GetSessionMessages"] = std::make_exception_ptr(EAbort());
  Calls();
  EXPECT_THROW(client_.Poll(), EAbort);
  client_.Poll();
  EXPECT_EQ(Calls(), (Log{"GetSessionMessages s1", "GetSessionMessages s1"}));
}
