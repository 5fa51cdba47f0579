// IIPSSOAPServer of the stand-in through the client's typed proxies, as the
// console's message reader uses it: state changes arrive as messages, unknown
// sessions are faults, idle sessions end, the demo writes its variable.
#include <gtest/gtest.h>

#include <thread>

#include "api/SessionMessages.h"
#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"
#include "tests/sim/SoapCall.h"
#include "tests/support/SimProcess.h"
#include "tests/support/WaitFor.h"

using namespace pelvane;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kPresence = 40002;  // a demo variable

struct Connected {
  test::SimProcess sim;
  std::shared_ptr<IIPSKernel> kernel;
  std::shared_ptr<IIPSSOAPServer> server;

  explicit Connected(std::vector<std::string> args = {}) : sim(std::move(args)) {
    ServerHost = sim.host();
    ServerPort = sim.port();
    kernel = std::make_shared<TIPSKernel>();
    server = kernel->GetSOAPServer();
  }
};

// The parts of one message that the tests compare; the time stamp differs from run to run, so
// seen() only checks that one is there.
struct Seen {
  int sender;
  int32_t code;
  Variant data;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Lets gtest print a mismatch readably; the data shows only its type, not its value.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{" << s.sender << ", " << s.code << ", type " << int(s.data.type()) << "}";
}

// Turns messages into Seen values, counting as a failure any null message or one without a
// non-empty time stamp; null messages are left out, so the comparison that follows still runs.
std::vector<Seen> seen(const TIPSMessages& messages) {
  std::vector<Seen> out;
  for (const auto& m : messages) {
    EXPECT_TRUE(m && m->TimeStamp && !m->TimeStamp->Text.empty());
    if (m) out.push_back({m->SenderID, m->Message_, m->Data});
  }
  return out;
}

// Polls until `enough` holds for what arrived, for at most 10 s.
std::vector<Seen> pollUntil(IIPSSOAPServer& server, const std::u16string& session,
                            const std::function<bool(const std::vector<Seen>&)>& enough) {
  // `enough` is checked before each sleep, so a condition that already holds returns at once; each
  // round sleeps 100 ms, then drains the queue and appends what it got. At the 10 s limit,
  // whatever arrived is returned, so callers must check the size themselves.
  std::vector<Seen> all;
  for (auto end = std::chrono::steady_clock::now() + 10s;
       !enough(all) && std::chrono::steady_clock::now() < end;) {
    std::this_thread::sleep_for(100ms);
    for (Seen& s : seen(server.GetSessionMessages(session))) all.push_back(std::move(s));
  }
  return all;
}

}  // namespace

TEST(SessionService, StateChangesArriveAsMessages) {
  Connected c;
  // An exclude session with no filters gets every message, as the expected list below shows.
  const std::u16string session = c.server->StartSession(ftExcludeFilter);
  EXPECT_TRUE(c.server->IsSessionValid(session));
  EXPECT_TRUE(c.server->GetSessionMessages(session).empty());

  auto module =
      Bind<IIPSQuillfern>(CreateServiceProxy("IIPSQuillfern", test::kSimQuillfernInstance));
  TQuillfernSettings settings;
  settings.SMTPPort = 587;
  module->SetSettings(&settings);
  auto variables = c.kernel->GetVariableManager();
  // The boolean true is expected back as the Int 1.
  variables->WriteVariableBoolean(kPresence, true);
  variables->WriteVariableInteger(kPresence, -3);
  variables->WriteVariableFloat(kPresence, 21.5);
  // Non-ASCII and XML-special characters, to check that the string comes back unchanged.
  variables->WriteVariableString(kPresence, u"Zoë & <co>");
  auto objects = c.kernel->GetObjectManager();
  // A whole object lifecycle: creation carries the object type, each change carries the property's
  // name, and removal carries null.
  const uint16_t added = objects->RegisterNewObject(otEvent, true);
  objects->SetName(added, u"Dusk");
  objects->SetParent(added, 10001);
  objects->UnregisterObject(added);
  // Reading changes nothing.
  module->GetSettings();
  objects->GetObject(kPresence);

  // Listed in the order of the calls, so the comparison also checks that the queue keeps their
  // order.
  const std::vector<Seen> expected = {
      {test::kSimQuillfernInstance, kMsgSettingsApplied, Variant::null()},
      {kPresence, kMsgVariableWritten, Variant::integer(Variant::Type::Int, 1)},
      {kPresence, kMsgVariableWritten, Variant::integer(Variant::Type::Int, -3)},
      {kPresence, kMsgVariableWritten, Variant::real(Variant::Type::Double, 21.5)},
      {kPresence, kMsgVariableWritten, Variant::string(u"Zoë & <co>")},
      {added, kMsgObjectCreated, Variant::integer(Variant::Type::Int, otEvent)},
      {added, kMsgObjectChanged, Variant::string(u"Name")},
      {added, kMsgObjectChanged, Variant::string(u"ParentID")},
      {added, kMsgObjectRemoved, Variant::null()},
  };
  EXPECT_EQ(seen(c.server->GetSessionMessages(session)), expected);
  // GetSessionMessages drains the queue: a second call right after gets nothing.
  EXPECT_TRUE(c.server->GetSessionMessages(session).empty());
}

TEST(SessionService, FiltersSetRemotelyDecideWhatArrives) {
  Connected c;
  const std::u16string only = c.server->StartSession(ftIncludeFilter);
  c.server->AddSessionFilter(only, kPresence, kMsgVariableWritten);
  c.server->AddSessionFilter(only, test::kSimQuillfernInstance, kFilterAny);
  // Adding and then removing the same pair leaves only the kPresence filter, which the next lines
  // check.
  c.server->RemoveSessionFilter(only, test::kSimQuillfernInstance, kFilterAny);
  const TIPSMessageFilters filters = c.server->GetSessionFilter(only);
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0]->SenderID, kPresence);
  EXPECT_EQ(filters[0]->Message_, kMsgVariableWritten);
  const std::u16string but = c.server->StartSession(ftExcludeFilter);
  // In an exclude session, the pair (kPresence, any message) drops everything kPresence sends, so
  // `but` gets only the other write.
  c.server->AddSessionFilter(but, kPresence, kFilterAny);

  auto variables = c.kernel->GetVariableManager();
  variables->WriteVariableInteger(kPresence, 1);
  variables->WriteVariableInteger(kDemoMessageVariable, 2);

  EXPECT_EQ(seen(c.server->GetSessionMessages(only)),
            (std::vector<Seen>{
                {kPresence, kMsgVariableWritten, Variant::integer(Variant::Type::Int, 1)}}));
  EXPECT_EQ(seen(c.server->GetSessionMessages(but)),
            (std::vector<Seen>{{kDemoMessageVariable, kMsgVariableWritten,
                                Variant::integer(Variant::Type::Int, 2)}}));
  c.server->ClearSessionFilter(only);
  EXPECT_TRUE(c.server->GetSessionFilter(only).empty());
}

TEST(SessionService, WritingWhatIsNoVariableIsAFaultAndNoMessage) {
  Connected c;
  const std::u16string session = c.server->StartSession(ftExcludeFilter);
  auto variables = c.kernel->GetVariableManager();
  // Writes to IDs that are no variables fault, and neither write leaves a message in the session.
  EXPECT_THROW(variables->WriteVariableInteger(12, 1), ERemotableException);  // a script
  EXPECT_THROW(variables->WriteVariableInteger(999, 1), ERemotableException);
  EXPECT_TRUE(c.server->GetSessionMessages(session).empty());
}

TEST(SessionService, UnknownSessionsAreFaultsThatNameThem) {
  Connected c;
  const std::u16string unknown = u"feedfacefeedfacefeedfacefeedface";
  EXPECT_FALSE(c.server->IsSessionValid(unknown));
  // Every call that takes a session id; IsSessionValid answers false instead of faulting, so it is
  // checked on its own above.
  const std::function<void()> calls[] = {
      [&] { c.server->GetSessionMessages(unknown); },
      [&] { c.server->AddSessionFilter(unknown, 1, 1); },
      [&] { c.server->RemoveSessionFilter(unknown, 1, 1); },
      [&] { c.server->ClearSessionFilter(unknown); },
      [&] { c.server->GetSessionFilter(unknown); },
  };
  for (const auto& call : calls) {
    try {
      call();
      ADD_FAILURE() << "no fault";
    } catch (const ERemotableException& e) {
      // The fault text must contain the unknown id itself.
      EXPECT_NE(std::string(e.what()).find("feedfacefeedfacefeedfacefeedface"), std::string::npos)
          << e.what();
    }
  }
}

TEST(SessionService, IdleSessionsEndAfterTheConfiguredTime) {
  // The loop below calls IsSessionValid every 50 ms; the test can pass only if those checks do not
  // keep the session alive.
  Connected c({"--session-expiry", "0.2"});
  const std::u16string session = c.server->StartSession(ftExcludeFilter);
  for (auto end = std::chrono::steady_clock::now() + 10s;
       c.server->IsSessionValid(session) && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(c.server->IsSessionValid(session));
  EXPECT_THROW(c.server->GetSessionMessages(session), ERemotableException);
}

TEST(SessionService, DemoVariableChangesArriveWithDemoMessages) {
  Connected c({"--demo-messages"});
  const std::u16string session = c.server->StartSession(ftIncludeFilter);
  // Include filter: only the demo variable's writes arrive.
  c.server->AddSessionFilter(session, kDemoMessageVariable, kMsgVariableWritten);
  const std::vector<Seen> all =
      pollUntil(*c.server, session, [](const std::vector<Seen>& s) { return s.size() >= 2; });
  ASSERT_GE(all.size(), 2u);
  for (const Seen& s : all) {
    EXPECT_EQ(s.sender, kDemoMessageVariable);
    EXPECT_EQ(s.data.type(), Variant::Type::Double);
  }
  // Two successive demo writes must carry different values.
  EXPECT_NE(all[0].data, all[1].data) << "the value changes";
}

TEST(SessionService, NoDemoMessagesUnlessAsked) {
  Connected c;
  const std::u16string session = c.server->StartSession(ftExcludeFilter);
  // The demo writes once a second when asked to: half a second more to spare.
  EXPECT_FALSE(
      test::WaitFor([&] { return !c.server->GetSessionMessages(session).empty(); }, 1500ms));
}

TEST(SessionService, AnOverfullQueueAnswersTheLostMarkerFirst) {
  Connected c;
  const std::u16string session = c.server->StartSession(ftExcludeFilter);
  auto variables = c.kernel->GetVariableManager();
  // Trace with limit L: the writes are 0 … L+2, and the queue keeps only the newest L (3 … L+2).
  // It answers the lost marker (sender 0, data 3) first, so there are L+1 messages in all.
  constexpr int kOver = 3;
  for (int i = 0; i < kSessionQueueLimit + kOver; ++i)
    variables->WriteVariableInteger(kPresence, i);
  const std::vector<Seen> all = seen(c.server->GetSessionMessages(session));
  ASSERT_EQ(all.size(), std::size_t(kSessionQueueLimit) + 1);
  EXPECT_EQ(all[0], (Seen{0, kMsgMessagesLost, Variant::integer(Variant::Type::Int, kOver)}));
  EXPECT_EQ(all[1].data, Variant::integer(Variant::Type::Int, kOver));
  EXPECT_EQ(all.back().data, Variant::integer(Variant::Type::Int, kSessionQueueLimit + kOver - 1));
  // The marker is not queued again once it has been answered.
  EXPECT_EQ(seen(c.server->GetSessionMessages(session)), std::vector<Seen>{});
}
