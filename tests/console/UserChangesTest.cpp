// The console window keeps what the user typed and says what it holds: no
// typing while no server is there, "Reload" asks before it drops changes,
// "Saved at" only beside what was sent, a lost server shows at the next
// refresh and is read again when it returns, and the clients list keeps the
// user's place.
#include <QAbstractItemView>

#include <optional>

#include "console/ErrorDialog.h"
#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/TestDirectory.h"
#include "tests/support/gui/QuestionBoxAnswer.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// The exact texts that the saved label and the reload question show.
constexpr char kChanged[] = "Changed, not saved";
constexpr char kDiscard[] = "Discard your changes and load the settings from the server?";

// Adds typing, saved-label checks and control over the server's lifetime to the console window
// fixture. The files in dir_ hold two server states that tests load with --state.
class UserChangesTest : public ConsoleWindowTest {
 protected:
  // Types into a field as the user does: select all, then the keys.
  void Type(QWidget& field, const QString& text) {
    // Focus and the active window are set first so that the key clicks reach the field. Ctrl+A
    // makes the typed keys replace the old text.
    QApplication::setActiveWindow(frm_.get());
    field.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&field, text);
  }
  void Type(const char* edit, const QString& text) { Type(Control<QLineEdit>(edit), text); }
  bool Saved() {
    // Matches only "Saved at" followed by an hh:mm:ss time, such as "Saved at 14:03:09". Any other
    // label text fails, including the changed text.
    return QRegularExpression("^Saved at \\d\\d:\\d\\d:\\d\\d$").match(Line("LblSaved")).hasMatch();
  }
  int SettingsReads() {
    // Counts settings reads in the server's call log.
    return int(std::ranges::count_if(Calls(), [](const std::string& call) {
      return call.starts_with("IIPSQuillfern.GetSettings");
    }));
  }
  QString Back() {
    // The status line shown when a lost server answers again while edits are still pending;
    // ServerPort fills in the port.
    return QString::fromUtf16(u"127.0.0.1:%1 is back — F5 to reload").arg(ServerPort);
  }
  // Two stored states that differ in every text field.
  void StoreTwoStates() {
    // The two states differ in script, SMTP port (2525 against 587) and the third value, and
    // after_ also gets its own sender. Every check can therefore tell them apart.
    StoreSettings(before_, *Settings(u"12", 2525, 90));
    auto after = Settings(u"", 587, 0);
    after->Sender = u"after@example.com";
    StoreSettings(after_, *after);
  }
  // Stops the stand-in; the next refresh finds it gone.
  void LoseTheServer() {
    // The port is kept before the server is destroyed, so it can restart on the port the window
    // targets. Tick then runs one refresh, which finds no server.
    port_ = sim_->port();
    sim_.reset();
    Tick();
  }
  void BringBackTheServer(const std::string& state) {
    // --state loads one of the stored files, and --port reuses the remembered port.
    StartSim({"--state", state, "--port", std::to_string(port_)});
  }

  // A temporary directory for the two state files. The paths below are built from it, so it must
  // be declared before them.
  const TestDirectory dir_{"pelvane-console"};
  const std::string before_ = (dir_.path() / "before.json").string();
  const std::string after_ = (dir_.path() / "after.json").string();
  // The port the server used, or the unused one chosen when no server was started.
  int port_ = 0;
};

}  // namespace

TEST_F(UserChangesTest, WithoutAServerNothingCanBeTypedAndTheFieldsSayWhy) {
  StoreTwoStates();
  // An unused loopback port makes the opening find nothing, yet a server can start there later.
  ServerPort = UnusedLoopbackPort();
  port_ = ServerPort;
  Open();
  // The failed opening shows one error box.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  Type("EdtSender", "typed@example.com");
  Type("EdtTime", "42");
  // Both fields stay empty: the typed keys were refused.
  EXPECT_EQ(Text("EdtSender"), "");
  EXPECT_EQ(Text("EdtTime"), "");
  EXPECT_FALSE(Control<QComboBox>("CmbScripts").isEnabled());
  EXPECT_FALSE(Control<QCheckBox>("CBUsePOP3").isEnabled());
  EXPECT_TRUE(Control<QLineEdit>("EdtSender").toolTip().contains("not connected"))
      << Control<QLineEdit>("EdtSender").toolTip().toStdString();
  EXPECT_EQ(Line(), NotConnected());
  EXPECT_EQ(Line("LblSaved"), "");

  BringBackTheServer(before_);
  // The window picks up the returned server on its own; qWaitFor allows up to 30 s for before_'s
  // port to show.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text("EdtSMTPPort") == "2525"; }, 30000));
  EXPECT_TRUE(PagesEditable());
  EXPECT_EQ(Control<QLineEdit>("EdtSender").toolTip(), "");
  Type("EdtSender", "typed@example.com");
  EXPECT_EQ(Text("EdtSender"), "typed@example.com");
  EXPECT_EQ(Line("LblSaved"), kChanged);
  // The saved label's tooltip lists the changed fields by their label names.
  EXPECT_EQ(Control<QLabel>("LblSaved").toolTip(), "Changed: Sender");
}

namespace {
// The parameter is whether the reload question gets a Yes.
class WindowReloadTest : public UserChangesTest, public ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(WindowReloadTest, WithChangesAsksAndDiscardsOnlyOnYes) {
  const bool yes = GetParam();
  // Answers every question with the given value and records each one asked.
  QuestionBoxAnswer answer(yes);
  StartSim();
  // The settings go into the server before opening, so the window loads them.
  Module()->SetSettings(Settings(u"12", 25, 10).get());
  Open();
  Type("EdtSender", "mine@example.com");
  Control<QCheckBox>("CBUsePOP3").click();
  ASSERT_EQ(Line("LblSaved"), kChanged);
  EXPECT_EQ(Control<QLabel>("LblSaved").toolTip(), "Changed: Sender, Use POP3 Authentification");
  // The server's settings now differ from what the window loaded, so a discarding reload shows a
  // different sender.
  auto theirs = Settings(u"12", 25, 10);
  theirs->Sender = u"theirs@example.com";
  Module()->SetSettings(theirs.get());

  Reload();
  ASSERT_EQ(answer.asked.size(), 1u);
  EXPECT_EQ(answer.asked[0].text, kDiscard);
  EXPECT_EQ(answer.asked[0].parent, frm_.get());
  EXPECT_EQ(answer.asked[0].caption, "Quillfern Pelvane");
  EXPECT_EQ(Text("EdtSender"), yes ? "theirs@example.com" : "mine@example.com");
  EXPECT_EQ(Control<QCheckBox>("CBUsePOP3").isChecked(), yes);
  EXPECT_EQ(Line("LblSaved"), yes ? "" : kChanged);
  EXPECT_EQ(Line(), kConnected);
  EXPECT_TRUE(boxes_.boxes.empty());
  if (yes) {
    // Yes discards the edits and reads again, which makes the second settings read after the
    // opening's; up to 5 s is allowed for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return SettingsReads() == 2; }, 5000));
    Reload();  // nothing is changed now: no question
    EXPECT_EQ(answer.asked.size(), 1u);
  } else {
    EXPECT_EQ(SettingsReads(), 1);  // only the opening's: "No" asks the server nothing
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, WindowReloadTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Yes" : "No"; });

TEST_F(UserChangesTest, SavedAtShowsOnlyWhatWasSentAndClearsAtTheNextEdit) {
  // The server delays its answer to SetSettings by 1500 ms, leaving time to type while the save is
  // in flight.
  StartSim({"--inject-delay", "1500", "--inject-op", "SetSettings"});
  Open();
  Type("EdtSender", "sent@example.com");
  // Types once the stand-in has the save, while the window waits for it.
  QTimer typist;
  bool typed = false;
  // Every 20 ms the handler scans the call log. Once SetSettings appears, it types the second
  // sender; typed makes sure this happens only once.
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (typed) return;
    for (const std::string& call : Calls())
      if (call.starts_with("IIPSQuillfern.SetSettings")) typed = true;
    if (typed) Type("EdtSender", "meanwhile@example.com");
  });
  typist.start(20);
  // The timer fires while Apply waits for the server's answer.
  Apply();
  typist.stop();
  ASSERT_TRUE(typed);
  // The server holds the first sender and the field holds the second. The field no longer matches
  // what was sent, so the label shows the changed text.
  EXPECT_EQ(Module()->GetSettings()->Sender, u"sent@example.com");
  EXPECT_EQ(Text("EdtSender"), "meanwhile@example.com");
  EXPECT_EQ(Line("LblSaved"), kChanged);

  // The second Apply sends the newer text; the field now matches it, so the label shows the save
  // time.
  Apply();
  EXPECT_EQ(Module()->GetSettings()->Sender, u"meanwhile@example.com");
  EXPECT_TRUE(Saved()) << Line("LblSaved").toStdString();
  // Any edit after a save turns the label back to the changed text.
  Type("EdtSMTPHost", "other.example.com");
  EXPECT_EQ(Line("LblSaved"), kChanged);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UserChangesTest, AfterApplyTheScriptBoxShowsTheEntryThatWasSent) {
  StartSim();
  Module()->SetSettings(Settings(u"12", 25, 10).get());
  Open();
  auto& scripts = Control<QComboBox>("CmbScripts");
  const QString entry = scripts.currentText();
  // The loaded entry belongs to script 12.
  ASSERT_EQ(ScriptIDPart(entry), "12");
  // The script box sits on the second tab, which is switched to before typing.
  Control<QTabWidget>("PageControl1").setCurrentIndex(1);
  Type(*scripts.lineEdit(), "999 - my own script");
  ASSERT_EQ(scripts.currentText(), "999 - my own script");
  EXPECT_EQ(Line("LblSaved"), kChanged);

  Apply();
  // After Apply the box shows the loaded entry again, and the server keeps "12".
  EXPECT_EQ(scripts.currentText(), entry);
  EXPECT_EQ(Module()->GetSettings()->PSScript, u"12");
  EXPECT_TRUE(Saved()) << Line("LblSaved").toStdString();
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UserChangesTest, ALostServerShowsAtTheNextRefreshAndIsReadAgainOnItsReturn) {
  StoreTwoStates();
  StartSim({"--state", before_});
  Open();
  ASSERT_EQ(Text("EdtSMTPPort"), "2525");

  // After this single refresh the window reports no connection, and the clients list holds only
  // the not-found item.
  LoseTheServer();
  EXPECT_EQ(Line(), NotConnected());
  EXPECT_EQ(Items("LBClients"), QStringList{kNotFound});
  EXPECT_FALSE(PagesEditable());
  EXPECT_EQ(Text("EdtSMTPPort"), "2525");  // what the server last gave stays shown
  EXPECT_TRUE(boxes_.boxes.empty());       // a refresh is quiet

  BringBackTheServer(after_);
  // With no changes pending, the window reads after_ on its own when the server returns.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Text("EdtSender") == "after@example.com"; }, 30000));
  EXPECT_EQ(Text("EdtSMTPPort"), "587");
  EXPECT_EQ(Line(), kConnected);
  EXPECT_TRUE(PagesEditable());
  // Nothing is pending, so the saved label is empty.
  EXPECT_EQ(Line("LblSaved"), "");
  EXPECT_TRUE(Timer().isActive());
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UserChangesTest, ChangesOutliveALostServerAndF5ReadsItsSettingsOnlyWhenAsked) {
  // A Yes is ready for the question that Reload asks at the end.
  QuestionBoxAnswer answer(true);
  StoreTwoStates();
  StartSim({"--state", before_});
  Open();
  Type("EdtSender", "mine@example.com");

  LoseTheServer();
  EXPECT_EQ(Line(), NotConnected());
  // The typed change is still pending after the loss.
  EXPECT_EQ(Line("LblSaved"), kChanged);
  EXPECT_FALSE(PagesEditable());

  BringBackTheServer(after_);
  // With changes pending, the return only shows the back line. The fields keep the typed sender
  // and before_'s port.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Line() == Back(); }, 30000)) << Line().toStdString();
  EXPECT_EQ(Text("EdtSender"), "mine@example.com");
  EXPECT_EQ(Text("EdtSMTPPort"), "2525");
  EXPECT_EQ(Line("LblSaved"), kChanged);
  EXPECT_TRUE(PagesEditable());
  EXPECT_TRUE(Timer().isActive());
  EXPECT_TRUE(answer.asked.empty());
  // The restarted server's log holds no settings read.
  for (const std::string& call : Calls())
    EXPECT_FALSE(call.starts_with("IIPSQuillfern.GetSettings"));

  // Reload asks once, then loads after_'s sender and clears the label.
  Reload();
  ASSERT_EQ(answer.asked.size(), 1u);
  EXPECT_EQ(Text("EdtSender"), "after@example.com");
  EXPECT_EQ(Line(), kConnected);
  EXPECT_EQ(Line("LblSaved"), "");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(UserChangesTest, TheFirstStartErrorBoxClosesItselfOnceARetryConnects) {
  StoreTwoStates();
  ServerPort = UnusedLoopbackPort();
  port_ = ServerPort;
  // An empty value makes the window use its standard modal error dialog.
  SetErrorBox({});  // the standard, modal box; the fixture puts its capture back
  // While the box waits for its OK, the server comes.
  bool boxShown = false;
  QTimer server;
  // Every 20 ms the handler looks for a visible TErrorDialog child. At the first one it starts the
  // server; boxShown stops a second start.
  QObject::connect(&server, &QTimer::timeout, [&] {
    if (boxShown) return;
    for (auto* box : frm_->findChildren<TErrorDialog*>())
      if (box->isVisible()) boxShown = true;
    if (boxShown) BringBackTheServer(before_);
  });
  server.start(20);
  Open();
  server.stop();
  ASSERT_TRUE(boxShown);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return frm_->findChildren<TErrorDialog*>().isEmpty(); }, 30000));
  EXPECT_EQ(Text("EdtSMTPPort"), "2525");
  EXPECT_EQ(Line(), kConnected);
}

TEST_F(UserChangesTest, TheSelectedClientSurvivesARefresh) {
  StartSim();
  Open();
  // This first Tick fills the clients list from the server.
  Tick();
  const QStringList clients = ServerClients();
  ASSERT_GE(clients.size(), 2);
  ASSERT_EQ(Items("LBClients"), clients);
  auto& list = Control<QListWidget>("LBClients");
  // Row 1 is chosen so that a kept selection can be told apart from a reset to the top.
  list.setCurrentRow(1);
  ASSERT_TRUE(list.item(1)->isSelected());

  // A second refresh must keep both the current row and the single selected item.
  Tick();
  EXPECT_EQ(Items("LBClients"), clients);
  EXPECT_EQ(list.currentRow(), 1);
  ASSERT_EQ(list.selectedItems().size(), 1);
  EXPECT_EQ(list.selectedItems()[0]->text(), clients[1]);
}
