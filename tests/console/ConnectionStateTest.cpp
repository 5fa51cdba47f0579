// The console window without its server: it says so in its header, tries
// again by itself until the server is there, and reads the settings again
// on "Reload" (F5 or the header's menu).
#include <QAction>
#include <QApplication>
#include <QLabel>

#include <optional>

#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/TestDirectory.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

class ConnectionStateTest : public ConsoleWindowTest {};

}  // namespace

TEST_F(ConnectionStateTest, AWindowOpenedWithoutItsServerTakesItUpOnceItIsThere) {
  const TestDirectory dir("pelvane-console");
  const std::string state = (dir.path() / "state.json").string();
  StoreSettings(state, *Settings(u"12", 2525, 90));
  ServerHost = "127.0.0.1";
  ServerPort = UnusedLoopbackPort();

  // The stand-in comes while the first failure's box still waits for its OK.
  struct AtBox {
    QString line;
    QString tip;
    bool editable = false;
    bool polling = true;
    bool settingsShown = false;
  };
  std::optional<AtBox> atBox;
  boxes_.onBox = [&] {
    atBox.emplace();
    atBox->line = Line();
    atBox->tip = Control<QLabel>("LblConnection").toolTip();
    atBox->editable = PagesEditable();
    atBox->polling = Timer().isActive();
    StartSim({"--state", state, "--port", std::to_string(ServerPort)});
    atBox->settingsShown = QTest::qWaitFor([&] { return Text("EdtSMTPPort") == "2525"; }, 60000);
  };
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);  // the first failure is told as before
  ASSERT_TRUE(atBox.has_value());
  EXPECT_EQ(atBox->line, NotConnected());
  EXPECT_EQ(atBox->tip, boxes_.boxes[0].text);  // why, for a look later
  // Nothing can be typed that the server's settings would replace.
  EXPECT_FALSE(atBox->editable);
  EXPECT_FALSE(atBox->polling);
  EXPECT_TRUE(atBox->settingsShown);

  EXPECT_EQ(Text("EdtSender"), "alarm@example.com");
  EXPECT_EQ(Text("EdtTime"), "90");
  EXPECT_EQ(ScriptIDPart(Control<QComboBox>("CmbScripts").currentText()), "12");
  EXPECT_EQ(Items("CmbScripts"), ServerScripts());
  EXPECT_EQ(Line(), kConnected);
  EXPECT_TRUE(PagesEditable());
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(boxes_.boxes.size(), 1u);  // the retries were quiet
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ConnectionStateTest, ReloadReadsWhatTheServerHoldsNow) {
  StartSim();
  Module()->SetSettings(Settings(u"12", 25, 10).get());
  Open();
  ASSERT_EQ(Text("EdtTime"), "10");
  ASSERT_EQ(Line(), kConnected);

  // The server goes away: "Reload" fails as the opening would, and says so.
  const int port = sim_->port();
  sim_.reset();
  Reload();
  ASSERT_EQ(opened_->count(), 2);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].parent, frm_.get());
  EXPECT_EQ(Line(), NotConnected());
  EXPECT_FALSE(Timer().isActive());
  EXPECT_FALSE(PagesEditable());     // until the server answers again
  EXPECT_EQ(Text("EdtTime"), "10");  // what was filled stays

  // It comes back with other settings; "Reload" shows them.
  StartSim({"--port", std::to_string(port)});
  auto changed = Settings(u"", 587, 0);
  changed->Sender = u"new@example.com";
  Module()->SetSettings(changed.get());
  Reload();
  EXPECT_EQ(Text("EdtSender"), "new@example.com");
  EXPECT_EQ(Text("EdtSMTPPort"), "587");
  EXPECT_EQ(Text("EdtTime"), "0");
  EXPECT_EQ(Control<QComboBox>("CmbScripts").currentIndex(), -1);
  EXPECT_EQ(Line(), kConnected);
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(ConnectionStateTest, ReloadIsFirstInTheHeadersMenu) {
  StartSim();
  Open();
  auto& header = Control<QWidget>("Panel1");
  EXPECT_EQ(header.contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_FALSE(header.actions().isEmpty());
  QAction* reload = header.actions().first();
  EXPECT_EQ(reload->text(), "&Reload");
  EXPECT_EQ(reload->shortcut(), QKeySequence(Qt::Key_F5));

  const std::string id = std::to_string(ModuleID());
  const std::size_t from = Calls(0, 6).size();  // the opening's four, our two
  reload->trigger();
  EXPECT_EQ(opened_->count(), 2);
  EXPECT_EQ(Calls(from, 4), (std::vector<std::string>{
                                "IIPSObjectManager.GetObjectList none",
                                "IIPSObjectManager.GetObjects none",
                                "IIPSQuillfern.GetSettings " + id,
                                "IIPSObjectManager.GetObjects none",
                            }));
}

TEST_F(ConnectionStateTest, ASuccessfulApplySaysWhen) {
  StartSim({"--inject-status", "500", "--inject-op", "SetSettings"});
  Open();
  Apply();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(Line("LblSaved"), "");
  // An answer that is no SOAP is a failed exchange: the window says that it
  // has no server, and tries again.
  EXPECT_EQ(Line(), NotConnected());

  sim_.reset();
  StartSim({"--port", std::to_string(ServerPort)});
  const QTime now = QTime::currentTime();
  const QTime before(now.hour(), now.minute(), now.second());
  Apply();
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  const QString saved = Line("LblSaved");
  ASSERT_TRUE(saved.startsWith("Saved at ")) << saved.toStdString();
  const QTime at = QTime::fromString(saved.mid(9), "HH:mm:ss");
  ASSERT_TRUE(at.isValid()) << saved.toStdString();
  EXPECT_LE(before, at);
  EXPECT_LE(at, QTime::currentTime());
  // The retry finds the server again; what it reads is what was saved.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Line() == kConnected; }, 30000)) << Line().toStdString();
  EXPECT_EQ(Line("LblSaved"), saved);
}

TEST_F(ConnectionStateTest, ApplyEndsARetryThatWaitsForTheServerAndTheRetryComesAgain) {
  // Half-open with the module found: "Apply" has a module to send to.
  StartSim({"--inject-status", "500", "--inject-op", "GetSettings"});
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  const int port = sim_->port();
  sim_.reset();
  StartSim({"--port", std::to_string(port), "--inject-delay", "3600000", "--inject-op",
            "GetObjectList"});
  Control<QLineEdit>("EdtSender").setText("half-open@example.com");

  // Runs inside the retry's wait, which keeps the pages locked until the
  // server answers; "Apply" still sends what they hold.
  auto asked = [&](const std::string& call) {
    return std::ranges::count_if(Calls(),
                                 [&](const std::string& c) { return c.starts_with(call); });
  };
  bool clicked = false;
  bool editableDuringRetry = false;
  bool retriedAgain = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    const auto retries = asked("IIPSObjectManager.GetObjectList");
    if (!clicked && retries == 1) {
      clicked = true;
      editableDuringRetry = PagesEditable();
      Apply();
    } else if (clicked && retries == 2 && !retriedAgain) {
      retriedAgain = true;
      frm_->close();  // ends the stalled retry
    }
  });
  user.start(20);
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicked; }, 60000));
  EXPECT_FALSE(editableDuringRetry);
  // The stand-in logs the save before it answers, but its line reaches the
  // test through a pipe and may come a moment after the answer.
  sim_->waitForLine(
      [](const std::string& line) { return line.starts_with("IIPSQuillfern.SetSettings"); });
  EXPECT_EQ(asked("IIPSQuillfern.SetSettings"), 1);
  // Both lines whole, neither over the other.
  EXPECT_TRUE(
      QRegularExpression("^Saved at \\d\\d:\\d\\d:\\d\\d$").match(Line("LblSaved")).hasMatch())
      << Line("LblSaved").toStdString();
  // The server took the settings: the line says it is there at once.
  EXPECT_EQ(Line(), kConnected);
  EXPECT_FALSE(Control<QLabel>("LblSaved")
                   .geometry()
                   .intersects(Control<QLabel>("LblConnection").geometry()));
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  // The retry gave way, and comes again on its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return retriedAgain; }, 60000));
  EXPECT_EQ(boxes_.boxes.size(), 1u);
}
