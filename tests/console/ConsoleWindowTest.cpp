// The console window against the stand-in server: the opening sequence,
// "Apply", the clients list, and a server that is away.
#include "tests/console/ConsoleWindowFixture.h"

using namespace pelvane;
using namespace pelvane::test;

TEST_F(ConsoleWindowTest, OpeningShowsTheSettingsAndSelectsTheConfiguredScript) {
  StartSim();
  // Script "12", port -25 and time 300; the negative port checks that a signed value survives the
  // trip into the controls and back out through Apply.
  const auto preset = Settings(u"12", -25, 300);
  Module()->SetSettings(preset.get());

  // Open waits up to 30 seconds for OpeningEnded, so every check below sees the window after its
  // opening has finished.
  Open();
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Text("EdtSender"), "alarm@example.com");
  EXPECT_EQ(Text("EdtSMTPHost"), "mail.example.com");
  EXPECT_EQ(Text("EdtSMTPPort"), "-25");
  EXPECT_EQ(Text("EdtUser"), QString::fromUtf16(u"Jörg ☕"));
  EXPECT_EQ(Text("EdtPass"), QString::fromUtf16(u"p@ss 𝄞"));
  EXPECT_TRUE(Control<QCheckBox>("CBUsePOP3").isChecked());
  EXPECT_EQ(Text("EdtPOP3Host"), "pop.example.com");
  EXPECT_EQ(Text("EdtTime"), "300");

  const QStringList scripts = ServerScripts();
  // The check two lines down then demands that the selected entry's ID part is exactly "12", so an
  // entry whose ID merely holds those digits must not be picked.
  ASSERT_TRUE(scripts.contains("112 - Wake up"));  // the trap for a prefix match
  EXPECT_EQ(Items("CmbScripts"), scripts);
  auto& combo = Control<QComboBox>("CmbScripts");
  EXPECT_EQ(ScriptIDPart(combo.currentText()), "12");
  // The selected index matches the shown text's position in the server's own list, so the combo
  // keeps the server's order.
  EXPECT_EQ(combo.currentIndex(), scripts.indexOf(combo.currentText()));

  EXPECT_EQ(Control<QTabWidget>("PageControl1").currentIndex(), 0);
  EXPECT_TRUE(Items("LBClients").isEmpty());  // the first refresh is a tick away
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(Timer().interval(), 4000);
  // No override cursor is left behind once the opening has ended.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Sending it back unchanged keeps every field, the negative port included.
  Apply();
  EXPECT_TRUE(boxes_.boxes.empty());
  // Describe joins all nine fields into one string, so a mismatch prints every field at once.
  EXPECT_EQ(ServerSettings(), Describe(*preset));
}

TEST_F(ConsoleWindowTest, ApplySendsWhatTheControlsHold) {
  StartSim();
  Open();
  // An umlaut and characters that are special in XML must arrive unchanged.
  Control<QLineEdit>("EdtSender").setText(QString::fromUtf16(u"Ärger <&> \"x\""));
  Control<QLineEdit>("EdtSMTPHost").setText("smtp.local");
  // Both number edits are emptied; after Apply they read "25" and "0", and those values are what
  // reaches the server.
  Control<QLineEdit>("EdtSMTPPort").clear();
  Control<QLineEdit>("EdtTime").clear();
  Control<QCheckBox>("CBUsePOP3").setChecked(true);
  auto& combo = Control<QComboBox>("CmbScripts");
  // This picks the first entry whose script name itself holds " - ", so splitting the entry at a
  // later separator would send the wrong ID.
  const int dashed = Items("CmbScripts").indexOf(QRegularExpression("\\d+ - .* - .*"));
  ASSERT_GE(dashed, 0) << "the stand-in lists a script whose name holds \" - \"";
  combo.setCurrentIndex(dashed);

  Apply();
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Text("EdtSMTPPort"), "25");
  EXPECT_EQ(Text("EdtTime"), "0");
  const auto sent = Module()->GetSettings();
  EXPECT_EQ(sent->Sender, u"Ärger <&> \"x\"");
  EXPECT_EQ(sent->SMTPHost, u"smtp.local");
  EXPECT_EQ(sent->SMTPPort, 25);
  EXPECT_TRUE(sent->POP3Auth);
  EXPECT_EQ(sent->PSScript, ScriptIDPart(combo.itemText(dashed)).toStdU16String());
  EXPECT_EQ(sent->PSTime, 0);
}

TEST_F(ConsoleWindowTest, MissingScriptIsSentBackEmpty) {
  StartSim();
  const auto preset = Settings(u"999", 25, 10);
  Module()->SetSettings(preset.get());
  Open();
  // No entry has ID 999, so nothing is selected.
  EXPECT_EQ(Control<QComboBox>("CmbScripts").currentIndex(), -1);
  Apply();
  // With nothing selected, Apply sends an empty script ID.
  EXPECT_EQ(Module()->GetSettings()->PSScript, u"");
}

TEST_F(ConsoleWindowTest, ANumberThatDoesNotConvertSendsNothing) {
  struct Case {
    const char* edit;
    const char* text;
  };
  // Letters, one past the largest 32-bit value (2147483648 is 2^31), a lone sign, and digits split
  // by a space.
  for (const Case c : {Case{"EdtSMTPPort", "12a"}, Case{"EdtSMTPPort", "2147483648"},
                       Case{"EdtTime", "-"}, Case{"EdtTime", "1 000"}}) {
    SCOPED_TRACE(std::string(c.edit) + " = " + c.text);
    StartSim();
    Open();
    const std::string before = ServerSettings();
    // This waits for seven logged calls: ServerSettings makes three (GetObjectList and GetObjects
    // inside ModuleID, then GetSettings).
    const std::size_t from = Calls(0, 7).size();  // the opening's four, our three
    boxes_.boxes.clear();
    auto& edit = Control<QLineEdit>(c.edit);
    edit.setText(c.text);  // as pasted from the context menu
    auto& pages = Control<QTabWidget>("PageControl1");
    // Starting on another page lets the test see the window switch back to the edit's page.
    pages.setCurrentIndex(2);  // the user is elsewhere when pressing Apply
    QApplication::setActiveWindow(frm_.get());
    // When the box shows, the user has not been moved yet.
    QWidget* focusDuringBox = &edit;
    boxes_.onBox = [&] { focusDuringBox = QApplication::focusWidget(); };

    Apply();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text,
              QString::fromUtf16(u"'%1' ist kein gültiger Integerwert.").arg(c.text));
    EXPECT_EQ(boxes_.boxes[0].parent, frm_.get());
    EXPECT_EQ(Text(c.edit), c.text);
    // Then the bad value is shown, selected, on its page.
    EXPECT_NE(focusDuringBox, &edit);
    EXPECT_TRUE(pages.currentWidget()->isAncestorOf(&edit));
    EXPECT_EQ(QApplication::focusWidget(), &edit);
    EXPECT_EQ(edit.selectedText(), c.text);
    boxes_.onBox = nullptr;
    // The server's settings are unchanged, so no SetSettings took effect.
    EXPECT_EQ(ServerSettings(), before);
    // Only our own reading reached the server.
    const std::vector<std::string> after = Calls(from, 3);
    // Exactly three new calls, the last a GetSettings: these can only be the ServerSettings
    // reading just above.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after.back().starts_with("IIPSQuillfern.GetSettings"));
    frm_.reset();
  }
}

TEST_F(ConsoleWindowTest, ClientsListFollowsTheServerThroughAnOutage) {
  StartSim();
  Open();
  // Tick calls the timer's slot directly instead of waiting 4 seconds.
  Tick();
  const QStringList clients = ServerClients();
  ASSERT_FALSE(clients.isEmpty());
  EXPECT_EQ(Items("LBClients"), clients);

  const int port = sim_->port();
  sim_->stop();
  Tick();
  EXPECT_EQ(Items("LBClients"), QStringList{kNotFound});
  Tick();
  // A second failed tick still shows a single line, so the message replaces the list rather than
  // being appended, and the timer keeps running.
  EXPECT_EQ(Items("LBClients"), QStringList{kNotFound});
  EXPECT_TRUE(Timer().isActive());

  // The old process is gone before the new one binds the same port.
  sim_.reset();
  StartSim({"--port", std::to_string(port)});
  Tick();
  // The list recovers on the next tick without reopening the window.
  EXPECT_EQ(Items("LBClients"), clients);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ConsoleWindowTest, UnreachableServerLeavesTheWindowHalfOpen) {
  ServerHost = "127.0.0.1";
  // Nothing listens on this loopback port, so the opening's first call fails.
  ServerPort = UnusedLoopbackPort();
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].parent, frm_.get());  // over the window, never alone
  EXPECT_EQ(boxes_.boxes[0].caption, "Quillfern Pelvane");
  EXPECT_TRUE(frm_->isVisible());
  // "25" and the empty sender are the controls' own texts; the opening never filled them.
  EXPECT_EQ(Text("EdtSMTPPort"), "25");
  EXPECT_EQ(Text("EdtSender"), "");
  EXPECT_TRUE(Items("CmbScripts").isEmpty());
  EXPECT_TRUE(Items("LBClients").isEmpty());
  EXPECT_FALSE(Timer().isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The module was never found, so there is nothing to send to.
  Apply();
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  // The second box comes from Apply, which finds no module and leaves the port edit as it was.
  EXPECT_EQ(boxes_.boxes[1].text, "The Quillfern module is not connected.");
  EXPECT_EQ(Text("EdtSMTPPort"), "25");
}

TEST_F(ConsoleWindowTest, FailedSettingsReadLeavesTheDesignTextsToSend) {
  const std::string state = testing::TempDir() + "console-state.json";
  std::remove(state.c_str());
  // Status 500 on GetSettings makes only the settings read fail, after the module has been found.
  StartSim({"--state", state, "--inject-status", "500", "--inject-op", "GetSettings"});
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(Items("CmbScripts").isEmpty());
  EXPECT_FALSE(Timer().isActive());

  // The proxy exists, so "Apply" sends what the untouched controls hold.
  Apply();
  // Still one box, so Apply itself succeeded.
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  sim_.reset();
  StartSim({"--state", state});
  TQuillfernSettings designTexts;
  designTexts.SMTPPort = 25;
  EXPECT_EQ(ServerSettings(), Describe(designTexts));
  std::remove(state.c_str());
}

TEST_F(ConsoleWindowTest, TheServerSeesTheOpeningTicksAndApplies) {
  StartSim();
  // ModuleID makes two calls of its own, and `from` counts them so they stay out of the list
  // checked below.
  const std::string id = std::to_string(ModuleID());
  const std::size_t from = Calls(0, 2).size();
  Open();
  Tick();
  Apply();
  Apply();
  frm_.reset();  // closing makes no further call
  // Four calls from the opening, one GetClients per tick and one SetSettings per Apply, in that
  // order.
  EXPECT_EQ(Calls(from, 7), (std::vector<std::string>{
                                "IIPSObjectManager.GetObjectList none",
                                "IIPSObjectManager.GetObjects none",
                                "IIPSQuillfern.GetSettings " + id,
                                "IIPSObjectManager.GetObjects none",
                                "IIPSQuillfern.GetClients " + id,
                                "IIPSQuillfern.SetSettings " + id,
                                "IIPSQuillfern.SetSettings " + id,
                            }));
}
