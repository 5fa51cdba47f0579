// The console window against the stand-in server: the opening sequence,
// "Apply", the clients list, and a server that is away.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ErrorBoxCapture.h"
#include "FMain.h"
#include "ModuleLookup.h"
#include "SimProcess.h"
#include "UIPSKernel.h"
#include "soap/Text.h"

using namespace pelvane;
using test::SimProcess;
using test::UnusedLoopbackPort;

namespace {

constexpr char kNotFound[] = "IPS SOAP-Entrypoint not found...";

std::string Describe(const TQuillfernSettings& s) {
  return "Sender=" + toUtf8(s.Sender) + " SMTPHost=" + toUtf8(s.SMTPHost) +
         " SMTPPort=" + std::to_string(s.SMTPPort) + " User=" + toUtf8(s.User) +
         " Pass=" + toUtf8(s.Pass) + " POP3Auth=" + std::to_string(s.POP3Auth) +
         " POP3Host=" + toUtf8(s.POP3Host) + " PSScript=" + toUtf8(s.PSScript) +
         " PSTime=" + std::to_string(s.PSTime);
}

std::unique_ptr<TQuillfernSettings> Settings(std::u16string psScript, int32_t port, int32_t time) {
  auto s = std::make_unique<TQuillfernSettings>();
  s->Sender = u"alarm@example.com";
  s->SMTPHost = u"mail.example.com";
  s->SMTPPort = port;
  s->User = u"Jörg ☕";
  s->Pass = u"p@ss 𝄞";
  s->POP3Auth = true;
  s->POP3Host = u"pop.example.com";
  s->PSScript = std::move(psScript);
  s->PSTime = time;
  return s;
}

class ConsoleWindowTest : public ::testing::Test {
 protected:
  void StartSim(std::vector<std::string> args = {}) {
    args.push_back("--log");
    sim_ = std::make_unique<SimProcess>(std::move(args));
    ServerHost = sim_->host();
    ServerPort = sim_->port();
  }

  // Shows the window, which runs its opening sequence.
  void Open() {
    frm_ = std::make_unique<TfrmMain>();
    frm_->show();
  }

  template <class W>
  W& Control(const char* name) {
    W* control = frm_->findChild<W*>(name);
    if (!control) throw std::runtime_error(std::string("no control ") + name);
    return *control;
  }
  QString Text(const char* edit) { return Control<QLineEdit>(edit).text(); }
  QStringList Items(const char* list) {
    QStringList items;
    if (auto* box = frm_->findChild<QComboBox*>(list))
      for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    if (auto* lines = frm_->findChild<QListWidget*>(list))
      for (int i = 0; i < lines->count(); ++i) items << lines->item(i)->text();
    return items;
  }
  void Apply() { QTest::mouseClick(&Control<QPushButton>("BtnSetupApply"), Qt::LeftButton); }
  void Tick() { QMetaObject::invokeMethod(frm_.get(), "ClientlistUpdateTimer"); }
  QTimer& Timer() { return Control<QTimer>("ClientlistUpdate"); }

  // The module as a second client sees it.
  std::shared_ptr<IIPSQuillfern> Module() {
    TIPSKernel kernel;
    const uint16_t id = FindModuleInstance(*kernel.GetObjectManager(), u"Quillfern");
    return Bind<IIPSQuillfern>(CreateServiceProxy("IIPSQuillfern", id));
  }
  std::string ServerSettings() { return Describe(*Module()->GetSettings()); }
  QStringList ServerScripts() {
    QStringList entries;
    for (const auto& o : TIPSKernel().GetObjectManager()->GetObjects({}))
      if (o->ObjectType == otScript) entries << ScriptEntry(o->ObjectID, o->ObjectName);
    return entries;
  }
  QStringList ServerClients() {
    QStringList clients;
    const auto answer = Module()->GetClients();
    for (const std::u16string& c : answer->Clients) clients << QString::fromStdU16String(c);
    return clients;
  }

  // The calls the stand-in logged, from the `from`th on; waits a little for
  // at least `atLeast` of them, as the log may trail the answers.
  std::vector<std::string> Calls(std::size_t from = 0, std::size_t atLeast = 0) {
    std::vector<std::string> calls;
    for (int wait = 0; wait < 100; ++wait) {
      calls.clear();
      for (const std::string& line : sim_->lines())
        if (line.starts_with("IIPS")) calls.push_back(line);
      if (calls.size() >= from + atLeast) break;
      QTest::qSleep(50);
    }
    return {calls.begin() + std::min(from, calls.size()), calls.end()};
  }

  ErrorBoxCapture boxes_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<TfrmMain> frm_;
};

}  // namespace

TEST_F(ConsoleWindowTest, OpeningShowsTheSettingsAndSelectsTheConfiguredScript) {
  StartSim();
  const auto preset = Settings(u"12", -25, 300);
  Module()->SetSettings(preset.get());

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
  ASSERT_TRUE(scripts.contains("112 - Wake up"));  // the trap for a prefix match
  EXPECT_EQ(Items("CmbScripts"), scripts);
  auto& combo = Control<QComboBox>("CmbScripts");
  EXPECT_EQ(ScriptIDPart(combo.currentText()), "12");
  EXPECT_EQ(combo.currentIndex(), scripts.indexOf(combo.currentText()));

  EXPECT_EQ(Control<QTabWidget>("PageControl1").currentIndex(), 0);
  EXPECT_TRUE(Items("LBClients").isEmpty());  // the first refresh is a tick away
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(Timer().interval(), 4000);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Sending it back unchanged keeps every field, the negative port included.
  Apply();
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(ServerSettings(), Describe(*preset));
}

TEST_F(ConsoleWindowTest, ApplySendsWhatTheControlsHold) {
  StartSim();
  Open();
  Control<QLineEdit>("EdtSender").setText(QString::fromUtf16(u"Ärger <&> \"x\""));
  Control<QLineEdit>("EdtSMTPHost").setText("smtp.local");
  Control<QLineEdit>("EdtSMTPPort").clear();
  Control<QLineEdit>("EdtTime").clear();
  Control<QCheckBox>("CBUsePOP3").setChecked(true);
  auto& combo = Control<QComboBox>("CmbScripts");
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
  EXPECT_EQ(Control<QComboBox>("CmbScripts").currentIndex(), -1);
  Apply();
  EXPECT_EQ(Module()->GetSettings()->PSScript, u"");
}

TEST_F(ConsoleWindowTest, ANumberThatDoesNotConvertSendsNothing) {
  struct Case {
    const char* edit;
    const char* text;
  };
  for (const Case c : {Case{"EdtSMTPPort", "12a"}, Case{"EdtSMTPPort", "2147483648"},
                       Case{"EdtTime", "-"}, Case{"EdtTime", "1 000"}}) {
    SCOPED_TRACE(std::string(c.edit) + " = " + c.text);
    StartSim();
    Open();
    const std::string before = ServerSettings();
    const std::size_t from = Calls(0, 7).size();  // the opening's four, our three
    boxes_.boxes.clear();
    Control<QLineEdit>(c.edit).setText(c.text);  // as pasted from the context menu

    Apply();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text,
              QString::fromUtf16(u"'%1' ist kein gültiger Integerwert.").arg(c.text));
    EXPECT_EQ(Text(c.edit), c.text);
    EXPECT_EQ(ServerSettings(), before);
    // Only our own reading reached the server.
    const std::vector<std::string> after = Calls(from, 3);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_TRUE(after.back().starts_with("IIPSQuillfern.GetSettings"));
    frm_.reset();
  }
}

TEST_F(ConsoleWindowTest, ClientsListFollowsTheServerThroughAnOutage) {
  StartSim();
  Open();
  Tick();
  const QStringList clients = ServerClients();
  ASSERT_FALSE(clients.isEmpty());
  EXPECT_EQ(Items("LBClients"), clients);

  const int port = sim_->port();
  sim_->stop();
  Tick();
  EXPECT_EQ(Items("LBClients"), QStringList{kNotFound});
  Tick();
  EXPECT_EQ(Items("LBClients"), QStringList{kNotFound});
  EXPECT_TRUE(Timer().isActive());

  sim_.reset();
  StartSim({"--port", std::to_string(port)});
  Tick();
  EXPECT_EQ(Items("LBClients"), clients);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ConsoleWindowTest, UnreachableServerLeavesTheWindowHalfOpen) {
  ServerHost = "127.0.0.1";
  ServerPort = UnusedLoopbackPort();
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(frm_->isVisible());
  EXPECT_EQ(Text("EdtSMTPPort"), "25");
  EXPECT_EQ(Text("EdtSender"), "");
  EXPECT_TRUE(Items("CmbScripts").isEmpty());
  EXPECT_TRUE(Items("LBClients").isEmpty());
  EXPECT_FALSE(Timer().isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The module was never found, so there is nothing to send to.
  Apply();
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_EQ(boxes_.boxes[1].text, "The Quillfern module is not connected.");
  EXPECT_EQ(Text("EdtSMTPPort"), "25");
}

TEST_F(ConsoleWindowTest, FailedSettingsReadLeavesTheDesignTextsToSend) {
  const std::string state = testing::TempDir() + "console-state.json";
  std::remove(state.c_str());
  StartSim({"--state", state, "--inject-status", "500", "--inject-op", "GetSettings"});
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(Items("CmbScripts").isEmpty());
  EXPECT_FALSE(Timer().isActive());

  // The proxy exists, so "Apply" sends what the untouched controls hold.
  Apply();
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
  const std::string id =
      std::to_string(FindModuleInstance(*TIPSKernel().GetObjectManager(), u"Quillfern"));
  const std::size_t from = Calls(0, 2).size();
  Open();
  Tick();
  Apply();
  Apply();
  frm_.reset();  // closing makes no further call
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
