// The window's rules on their own: a session against a fake server, which
// the test takes down and brings back, and a fake window, whose fields the
// test types into.
#include <QApplication>
#include <QSignalSpy>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>

#include "api/soap/Errors.h"
#include "console/CallRunner.h"
#include "console/ConsoleSession.h"
#include "console/ErrorBox.h"
#include "tests/console/MockServices.h"
#include "tests/support/WaitFor.h"

using namespace pelvane;
using ::testing::_;
using ::testing::NiceMock;

namespace {

// The module's object ID in Tree, which the session must find and bind to.
constexpr uint16_t kModuleID = 23456;
constexpr int kNever = 24 * 3600 * 1000;  // ms: a retry comes only when the test lets it

// PELVANE_TQuillfernSettings applies the macro to each field it lists, so every listed field is
// copied into a new object and the caller owns the result.
std::unique_ptr<TQuillfernSettings> Copy(const TQuillfernSettings& from) {
  auto to = std::make_unique<TQuillfernSettings>();
#define PELVANE_COPY_FIELD(T, N) to->N = from.N;
  PELVANE_TQuillfernSettings(PELVANE_COPY_FIELD)
#undef PELVANE_COPY_FIELD
      return to;
}

// Two objects: instance 23456 named "Q" with info "Quillfern", and script 12 named "Night". The
// session shows the script as "12 - Night" and binds the module by its ID.
TIPSObjects Tree() {
  TIPSObjects tree;
  for (auto [id, type, name, info] : {std::tuple{kModuleID, otInstance, u"Q", u"Quillfern"},
                                      std::tuple{uint16_t(12), otScript, u"Night", u""}}) {
    auto object = std::make_unique<TIPSObject>();
    object->ObjectID = id;
    object->ObjectType = type;
    object->ObjectName = name;
    object->ObjectInfo = info;
    tree.push_back(std::move(object));
  }
  return tree;
}

// The object tree and the module. While down, every call fails as a refused
// connection does. Calls come on the session's worker thread.
class FakeServer {
 public:
  FakeServer() {
    held->Sender = u"alarm@example.com";
    held->SMTPPort = 25;
    // Each default answer first calls Answer, so setting up to false makes every call throw as a
    // refused connection would.
    ON_CALL(*objects, GetObjectList()).WillByDefault([this] {
      Answer();
      return TIPSIDs{kModuleID, 12};
    });
    ON_CALL(*objects, GetObjects(_)).WillByDefault([this](const TIPSIDs&) {
      Answer();
      return Tree();
    });
    ON_CALL(*module, GetSettings()).WillByDefault([this] {
      Answer();
      // reads counts settings reads, so a test can tell whether the session fetched the settings
      // again.
      ++reads;
      return Copy(*held);
    });
    ON_CALL(*module, SetSettings(_)).WillByDefault([this](const TQuillfernSettings* settings) {
      Answer();
      // The hook runs before held is replaced, so anything it does happens while the save is still
      // in progress.
      if (duringSave) duringSave();
      held = Copy(*settings);
      ++saves;
    });
    ON_CALL(*module, GetClients()).WillByDefault([this] {
      Answer();
      if (duringRefresh) duringRefresh();
      // A test sets refreshFails to make the clients call throw after the server was reached.
      if (refreshFails) refreshFails();
      auto clients = std::make_unique<TQuillfernClients>();
      clients->Clients = {u"10.0.0.5", u"10.0.0.9"};
      return clients;
    });
  }

  // The binder records which ID the session asked for and always returns the same module.
  TSessionServer Server() {
    return {objects, [this](uint16_t id) {
              boundTo = id;
              return module;
            }};
  }

  // Atomic because the session's worker thread reads it while the test thread writes it.
  std::atomic<bool> up{true};
  std::unique_ptr<TQuillfernSettings> held = std::make_unique<TQuillfernSettings>();
  int reads = 0;
  int saves = 0;
  std::optional<uint16_t> boundTo;
  std::function<void()> duringSave;
  std::function<void()> duringRefresh;
  std::function<void()> refreshFails;
  const std::shared_ptr<NiceMock<MockObjectManager>> objects =
      std::make_shared<NiceMock<MockObjectManager>>();
  const std::shared_ptr<NiceMock<MockQuillfern>> module =
      std::make_shared<NiceMock<MockQuillfern>>();

 private:
  // The same exception type and text for every call while the server is down.
  void Answer() const {
    if (!up) throw ESOAPHTTPException("Verbindung abgelehnt");
  }
};

// Two fields, Sender and SMTP port, as texts; the port must be a number.
class FakeView : public TSessionView {
 public:
  bool Shown() const override { return shown; }
  QStringList FieldTexts() const override { return fields; }
  void ShowSettings(const QStringList& scriptList, const TQuillfernSettings& settings) override {
    scripts = scriptList;
    fields = {QString::fromStdU16String(settings.Sender), QString::number(settings.SMTPPort)};
  }
  // A port text that does not convert leaves settings untouched and returns false.
  bool ReadSettings(TQuillfernSettings& settings) override {
    bool number = false;
    const int port = fields[1].toInt(&number);
    if (!number) return false;
    settings.Sender = fields[0].toStdU16String();
    settings.SMTPPort = port;
    return true;
  }
  // A null list, which the session passes when the clients could not be read, is recorded as an
  // empty optional.
  void ShowClients(const TQuillfernClients* list) override {
    std::optional<QStringList> lines;
    if (list) {
      lines.emplace();
      for (const std::u16string& client : list->Clients)
        *lines << QString::fromStdU16String(client);
    }
    clients.push_back(lines);
  }
  void ShowState(const TSessionState& shownState) override { state = shownState; }
  bool AskDiscardChanges() override {
    ++asked;
    return discard;
  }
  void ShowError(std::exception_ptr failure) override { errors << ErrorMessage(failure); }
  void CloseErrorBoxes() override { ++boxesClosed; }

  bool shown = true;
  QStringList fields{"", "25"};  // as designed
  QStringList scripts;
  std::vector<std::optional<QStringList>> clients;  // every list shown; none when not read
  TSessionState state;
  bool discard = false;
  int asked = 0;
  QStringList errors;
  int boxesClosed = 0;
};

class ConsoleSessionTest : public ::testing::Test {
 protected:
  // The retry never comes by itself; RetryNow decides when it does.
  ConsoleSessionTest() { Retry().setInterval(kNever); }

  QTimer& Retry() { return *session_.findChild<QTimer*>("Retry"); }
  // Lets the retry that is due come now, and waits until it has ended.
  void RetryNow() {
    ASSERT_TRUE(Retry().isActive()) << "no retry is due";
    QSignalSpy ended(&session_, &TConsoleSession::OpeningEnded);
    Retry().setInterval(0);
    ASSERT_TRUE(ended.wait(10000));
    Retry().setInterval(kNever);
  }
  // The user changes a field.
  void Type(int field, const QString& text) {
    view_.fields[field] = text;
    session_.Edited();
  }
  const TSessionState& Shown() { return view_.state; }

  // server_ and view_ are declared before session_ because the session is built from them. The
  // records are the session's outputs: after an opening, moduleID_, module_ and settings_ hold
  // what it read.
  FakeServer server_;
  FakeView view_;
  TCallRunner calls_;
  QTimer clientsTimer_;
  uint16_t moduleID_ = 0;
  std::shared_ptr<IIPSQuillfern> module_;
  std::unique_ptr<TQuillfernSettings> settings_ = std::make_unique<TQuillfernSettings>();
  std::unique_ptr<TQuillfernClients> clients_ = std::make_unique<TQuillfernClients>();
  TConsoleSession session_{view_, calls_, server_.Server(),
                           TSessionRecords{moduleID_, module_, settings_, clients_}, clientsTimer_};
};

// The indices of changed fields; kSender is field 0.
const QList<int> kNone;
const QList<int> kSender{0};

}  // namespace

// An opening reads the tree, binds the module, shows the settings and the script list, and starts
// the clients timer. A refresh then shows and keeps both clients.
TEST_F(ConsoleSessionTest, AnOpeningShowsTheServersSettingsAndStartsTheRefresh) {
  session_.Open();
  EXPECT_EQ(view_.fields, QStringList({"alarm@example.com", "25"}));
  EXPECT_EQ(view_.scripts, QStringList{"12 - Night"});
  EXPECT_EQ(Shown().link, TServerLink::Connected);
  EXPECT_EQ(Shown().changed, kNone);
  EXPECT_FALSE(Shown().PagesLocked());
  EXPECT_FALSE(Shown().userWaits);
  EXPECT_EQ(moduleID_, kModuleID);
  EXPECT_EQ(server_.boundTo, kModuleID);
  EXPECT_EQ(module_, server_.module);
  EXPECT_EQ(settings_->Sender, u"alarm@example.com");
  EXPECT_TRUE(clientsTimer_.isActive());
  EXPECT_FALSE(Retry().isActive());
  EXPECT_TRUE(view_.errors.isEmpty());

  session_.RefreshClients();
  ASSERT_EQ(view_.clients.size(), 1u);
  EXPECT_EQ(view_.clients[0], QStringList({"10.0.0.5", "10.0.0.9"}));
  EXPECT_EQ(clients_->Clients.size(), 2u);
}

// A failed opening shows its error once, locks the pages and leaves a retry due. Retries while the
// server is still down say nothing more. The first retry that succeeds closes the earlier error
// box and starts the refresh.
TEST_F(ConsoleSessionTest, WithoutItsServerThePagesStayLockedUntilARetryReadsTheSettings) {
  server_.up = false;
  session_.Open();
  ASSERT_EQ(view_.errors, QStringList{"Verbindung abgelehnt"});
  EXPECT_EQ(Shown().link, TServerLink::NotConnected);
  EXPECT_EQ(ErrorMessage(Shown().whyNotConnected), "Verbindung abgelehnt");
  EXPECT_TRUE(Shown().PagesLocked());
  EXPECT_FALSE(clientsTimer_.isActive());
  EXPECT_EQ(view_.fields, QStringList({"", "25"}));

  RetryNow();  // still away: nothing more is said
  EXPECT_EQ(view_.errors.size(), 1u);
  EXPECT_TRUE(Shown().PagesLocked());
  EXPECT_EQ(view_.boxesClosed, 0);

  server_.up = true;
  RetryNow();
  EXPECT_EQ(view_.fields, QStringList({"alarm@example.com", "25"}));
  EXPECT_EQ(Shown().link, TServerLink::Connected);
  EXPECT_FALSE(Shown().PagesLocked());
  EXPECT_EQ(view_.boxesClosed, 1);  // the first failure's box has had its day
  EXPECT_EQ(view_.errors.size(), 1u);
  EXPECT_TRUE(clientsTimer_.isActive());
  EXPECT_FALSE(Retry().isActive());
}

// Without edits, Reload reads the server's settings without asking.
TEST_F(ConsoleSessionTest, ReloadWithoutChangesAsksNothing) {
  session_.Open();
  server_.held->Sender = u"theirs@example.com";
  session_.Reload();
  EXPECT_EQ(view_.asked, 0);
  EXPECT_EQ(view_.fields[0], "theirs@example.com");
}

namespace {
class SessionReloadTest : public ConsoleSessionTest, public ::testing::WithParamInterface<bool> {};
}  // namespace

// With an edit, Reload asks. Yes reads again, so reads is 2, and shows the server's value. No
// keeps the user's value and its changed mark.
TEST_P(SessionReloadTest, WithChangesAsksAndDiscardsOnlyOnYes) {
  const bool discard = GetParam();
  session_.Open();
  Type(0, "mine@example.com");
  ASSERT_EQ(Shown().changed, kSender);
  server_.held->Sender = u"theirs@example.com";
  view_.discard = discard;

  session_.Reload();
  EXPECT_EQ(view_.asked, 1);
  EXPECT_EQ(server_.reads, discard ? 2 : 1);
  EXPECT_EQ(view_.fields[0], discard ? "theirs@example.com" : "mine@example.com");
  EXPECT_EQ(Shown().changed, discard ? kNone : kSender);
  EXPECT_EQ(Shown().link, TServerLink::Connected);
}

INSTANTIATE_TEST_SUITE_P(Answers, SessionReloadTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

// savedAt appears after a successful Apply and goes at the next edit.
TEST_F(ConsoleSessionTest, SavedAtShowsUntilTheNextEdit) {
  session_.Open();
  Type(0, "first@example.com");
  EXPECT_FALSE(Shown().savedAt.has_value());
  session_.Apply();
  EXPECT_EQ(server_.held->Sender, u"first@example.com");
  EXPECT_TRUE(Shown().savedAt.has_value());
  EXPECT_EQ(Shown().changed, kNone);

  Type(0, "second@example.com");
  EXPECT_FALSE(Shown().savedAt.has_value());
  EXPECT_EQ(Shown().changed, kSender);
}

TEST_F(ConsoleSessionTest, AnEditMadeWhileApplyRunsStaysChanged) {
  session_.Open();
  Type(0, "sent@example.com");
  bool waited = false;
  // The save runs on the worker thread. The blocking queued call runs the edit on the GUI thread
  // while the save waits, so the edit lands during the Apply.
  server_.duringSave = [&] {
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          waited = Shown().userWaits;
          Type(0, "typed-meanwhile@example.com");
        },
        Qt::BlockingQueuedConnection);
  };
  session_.Apply();
  EXPECT_TRUE(waited);
  EXPECT_EQ(server_.held->Sender, u"sent@example.com");
  EXPECT_FALSE(Shown().savedAt.has_value());
  EXPECT_EQ(Shown().changed, kSender);
  EXPECT_FALSE(Shown().userWaits);

  // Typed back to what was sent: unchanged, though not shown as saved.
  Type(0, "sent@example.com");
  // Changes are judged against what was last sent, so typing the sent value back clears the mark,
  // though savedAt stays empty.
  EXPECT_EQ(Shown().changed, kNone);
}

// Port "12a" fails ReadSettings, so Apply sends nothing and field 1 stays marked changed.
TEST_F(ConsoleSessionTest, AFieldThatDoesNotConvertSendsNothing) {
  session_.Open();
  Type(1, "12a");
  session_.Apply();
  EXPECT_EQ(server_.saves, 0);
  EXPECT_FALSE(Shown().savedAt.has_value());
  EXPECT_EQ(Shown().changed, QList<int>{1});
}

namespace {

// One way a clients refresh can fail, and whether that should count as the server being away.
struct RefreshFailure {
  const char* what;
  std::function<void()> fail;
  bool serverAway;
};

void PrintTo(const RefreshFailure& c, std::ostream* os) {
  *os << c.what;
}

// Returns the message the failure throws, so the test can compare it with the reason the session
// shows; empty if it throws nothing.
std::string WhatItThrows(const std::function<void()>& fail) {
  try {
    fail();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

class FailedRefreshTest : public ConsoleSessionTest,
                          public ::testing::WithParamInterface<RefreshFailure> {};

}  // namespace

// Every failure shows an empty clients list. Only HTTP-level failures end the connection: a
// refused connection, a 5xx status or a wrong content type. A SOAP fault or an unparsable answer
// keeps it.
TEST_P(FailedRefreshTest, OnlyAFailedExchangeEndsTheConnection) {
  session_.Open();
  server_.refreshFails = GetParam().fail;
  session_.RefreshClients();
  ASSERT_EQ(view_.clients.size(), 1u);
  EXPECT_FALSE(view_.clients[0].has_value());  // any failure shows in the list
  const bool away = GetParam().serverAway;
  EXPECT_EQ(Shown().link, away ? TServerLink::NotConnected : TServerLink::Connected);
  EXPECT_EQ(Retry().isActive(), away);
  EXPECT_EQ(Shown().PagesLocked(), away);
  if (away) {
    EXPECT_EQ(ErrorMessage(Shown().whyNotConnected).toStdString(), WhatItThrows(GetParam().fail));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedRefreshTest,
    ::testing::Values(
        RefreshFailure{"refused", [] { throw ESOAPHTTPException("Verbindung abgelehnt"); }, true},
        RefreshFailure{"gateway", [] { throw ESOAPHTTPException("Bad Gateway", 502); }, true},
        RefreshFailure{"unavailable", [] { throw ESOAPHTTPException("Service Unavailable", 503); },
                       true},
        RefreshFailure{"server error",
                       [] { throw ESOAPHTTPException("Internal Server Error (500)", 500); }, true},
        RefreshFailure{"no SOAP", [] { throw ESOAPHTTPException("Inhaltstyp: text/html"); }, true},
        RefreshFailure{"fault", [] { throw ERemotableException("Kein Modul"); }, false},
        RefreshFailure{"bad answer", [] { throw EDOMParseError("not well-formed"); }, false}),
    [](const auto& info) {
      // gtest case names allow only letters, digits and underscores, so spaces become underscores.
      std::string name = info.param.what;
      std::ranges::replace(name, ' ', '_');
      return name;
    });

// When the connection ended with nothing changed, the retry reads the settings again and shows
// what the server now holds.
TEST_F(ConsoleSessionTest, AServerBackWithNothingChangedIsReadAgain) {
  session_.Open();
  server_.up = false;
  session_.RefreshClients();
  ASSERT_EQ(Shown().link, TServerLink::NotConnected);
  server_.held->Sender = u"while-away@example.com";
  server_.up = true;
  RetryNow();
  EXPECT_EQ(view_.fields[0], "while-away@example.com");
  EXPECT_EQ(Shown().link, TServerLink::Connected);
  EXPECT_FALSE(Shown().PagesLocked());
  EXPECT_TRUE(clientsTimer_.isActive());
}

// A failed Apply throws out of Apply but keeps the edit. The retry then does not read the settings
// again (reads stays 1) and marks the link Back. Reload asks, view_.discard is false so it answers
// No, and a later Apply saves and makes the link Connected.
TEST_F(ConsoleSessionTest, ChangesOutliveTheServerAndApplyOrReloadSettleThem) {
  session_.Open();
  Type(0, "mine@example.com");
  server_.up = false;
  EXPECT_THROW(session_.Apply(), ESOAPHTTPException);
  EXPECT_EQ(Shown().link, TServerLink::NotConnected);
  EXPECT_TRUE(Retry().isActive());
  EXPECT_TRUE(Shown().PagesLocked());
  EXPECT_EQ(Shown().changed, kSender);
  EXPECT_FALSE(Shown().userWaits);

  server_.held->Sender = u"theirs@example.com";
  server_.up = true;
  RetryNow();
  EXPECT_EQ(Shown().link, TServerLink::Back);
  EXPECT_EQ(view_.fields[0], "mine@example.com");
  EXPECT_EQ(server_.reads, 1);  // only the first opening's
  EXPECT_EQ(module_, server_.module);
  EXPECT_FALSE(Shown().PagesLocked());
  EXPECT_TRUE(clientsTimer_.isActive());
  EXPECT_EQ(view_.boxesClosed, 1);

  // "Reload" asks; "No" leaves the window as the server came back to it.
  session_.Reload();
  EXPECT_EQ(view_.asked, 1);
  EXPECT_EQ(Shown().link, TServerLink::Back);
  session_.Apply();
  EXPECT_EQ(server_.held->Sender, u"mine@example.com");
  EXPECT_EQ(Shown().link, TServerLink::Connected);
  EXPECT_TRUE(Shown().savedAt.has_value());
}

// A successful Apply while not connected makes the link Connected at once, without waiting for a
// retry, and clears the reason.
TEST_F(ConsoleSessionTest, AnApplyThatReachesTheServerEndsNotConnectedAtOnce) {
  session_.Open();
  server_.up = false;
  session_.RefreshClients();
  ASSERT_EQ(Shown().link, TServerLink::NotConnected);
  server_.up = true;
  session_.Apply();
  EXPECT_EQ(server_.saves, 1);
  EXPECT_EQ(Shown().link, TServerLink::Connected);
  EXPECT_EQ(Shown().whyNotConnected, nullptr);
  EXPECT_TRUE(Shown().savedAt.has_value());
  EXPECT_FALSE(Shown().PagesLocked());
}

// A retry that falls due during a refresh must wait for it. The refresh holds for up to 500 ms,
// and treeAsked staying false shows that the retry did not start meanwhile.
TEST_F(ConsoleSessionTest, ARetryDueDuringARefreshLetsItEnd) {
  session_.Open();
  server_.up = false;
  session_.RefreshClients();
  ASSERT_TRUE(Retry().isActive());
  server_.up = true;
  // The retry falls due while the refresh waits for its answer; a retry
  // that ended the refresh would have asked for the object list by then.
  std::atomic<bool> treeAsked = false;
  ON_CALL(*server_.objects, GetObjectList()).WillByDefault([&] {
    treeAsked = true;
    return TIPSIDs{kModuleID, 12};
  });
  // Runs on the worker thread; the interval is changed on the GUI thread, which owns the timer.
  server_.duringRefresh = [&] {
    QMetaObject::invokeMethod(
        qApp, [&] { Retry().setInterval(0); }, Qt::BlockingQueuedConnection);
    test::WaitFor([&] { return treeAsked.load(); }, std::chrono::milliseconds(500));
  };
  session_.RefreshClients();
  ASSERT_EQ(view_.clients.size(), 2u);
  EXPECT_EQ(view_.clients[1], QStringList({"10.0.0.5", "10.0.0.9"}));
  EXPECT_FALSE(treeAsked);
  server_.duringRefresh = nullptr;
  QSignalSpy ended(&session_, &TConsoleSession::OpeningEnded);
  ASSERT_TRUE(ended.wait(10000));  // then the retry comes
  EXPECT_TRUE(treeAsked);
  EXPECT_EQ(Shown().link, TServerLink::Connected);
}

// Close stops both the pending retry and the clients timer.
TEST_F(ConsoleSessionTest, ClosingEndsTicksAndRetries) {
  session_.Open();
  server_.up = false;
  session_.RefreshClients();
  ASSERT_TRUE(Retry().isActive());
  session_.Close();
  EXPECT_FALSE(Retry().isActive());
  EXPECT_FALSE(clientsTimer_.isActive());
}

// If the view is not shown when Open runs, the opening ends at once without a call to the server
// and leaves the link None.
TEST_F(ConsoleSessionTest, AnOpeningDueAfterClosingAsksNothing) {
  view_.shown = false;
  QSignalSpy ended(&session_, &TConsoleSession::OpeningEnded);
  EXPECT_CALL(*server_.objects, GetObjectList()).Times(0);
  session_.Open();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(Shown().link, TServerLink::None);
}
