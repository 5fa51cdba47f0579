// The console window against the stand-in server: a fixture that starts the
// stand-in, opens the window on it and watches what reaches the server.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "api/soap/Text.h"
#include "console/FMain.h"
#include "console/ModuleLookup.h"
#include "tests/support/SimProcess.h"
#include "tests/support/gui/ErrorBoxCapture.h"

namespace pelvane::test {

inline constexpr char kNotFound[] = "IPS SOAP-Entrypoint not found...";

inline std::string Describe(const TQuillfernSettings& s) {
  return "Sender=" + toUtf8(s.Sender) + " SMTPHost=" + toUtf8(s.SMTPHost) +
         " SMTPPort=" + std::to_string(s.SMTPPort) + " User=" + toUtf8(s.User) +
         " Pass=" + toUtf8(s.Pass) + " POP3Auth=" + std::to_string(s.POP3Auth) +
         " POP3Host=" + toUtf8(s.POP3Host) + " PSScript=" + toUtf8(s.PSScript) +
         " PSTime=" + std::to_string(s.PSTime);
}

inline std::unique_ptr<TQuillfernSettings> Settings(std::u16string psScript, int32_t port,
                                                    int32_t time) {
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

  // Shows the window and waits until its opening sequence has ended.
  void Open() {
    Show();
    ASSERT_TRUE(opened_->wait(30000)) << "the opening sequence did not end";
  }
  // Shows the window, which starts its opening sequence once it is painted.
  void Show() {
    frm_ = std::make_unique<TfrmMain>();
    opened_ = std::make_unique<QSignalSpy>(frm_.get(), &TfrmMain::OpeningEnded);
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
  // F5, as the user presses it.
  void Reload() {
    QApplication::setActiveWindow(frm_.get());
    QTest::keyClick(frm_.get(), Qt::Key_F5);
  }
  bool PagesEditable() {
    return !Control<QLineEdit>("EdtSender").isReadOnly() &&
           !Control<QLineEdit>("EdtTime").isReadOnly() &&
           Control<QCheckBox>("CBUsePOP3").isEnabled() &&
           Control<QComboBox>("CmbScripts").isEnabled() &&
           Control<QPushButton>("BtnSetupApply").isEnabled();
  }

  // The header's connection line, or the line beside it, empty while hidden.
  QString Line(const char* name = "LblConnection") {
    auto& label = Control<QLabel>(name);
    return label.isVisibleTo(frm_.get()) ? label.text() : QString();
  }
  // Once connected the line says how: the stand-in speaks plain http.
  static constexpr char kConnected[] = "http, not encrypted";
  QString NotConnected() {
    return QString::fromUtf16(u"Not connected to 127.0.0.1:%1 — F5 to retry").arg(ServerPort);
  }
  void Tick() { QMetaObject::invokeMethod(frm_.get(), "ClientlistUpdateTimer"); }
  QTimer& Timer() { return Control<QTimer>("ClientlistUpdate"); }

  // The module as a second client sees it.
  std::shared_ptr<IIPSQuillfern> Module() {
    return Bind<IIPSQuillfern>(CreateServiceProxy("IIPSQuillfern", ModuleID()));
  }
  // The module's instance, found without the window's code.
  uint16_t ModuleID() {
    const auto objects = TIPSKernel().GetObjectManager();
    for (const auto& o : objects->GetObjects(objects->GetObjectList()))
      if (o->ObjectType == otInstance && o->ObjectInfo == u"Quillfern") return o->ObjectID;
    return 0;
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

  // The settings a stand-in on `state` starts with.
  void StoreSettings(const std::string& state, const TQuillfernSettings& settings) {
    StartSim({"--state", state});
    Module()->SetSettings(&settings);
    sim_.reset();
  }

  ErrorBoxCapture boxes_;
  std::unique_ptr<SimProcess> sim_;
  std::unique_ptr<TfrmMain> frm_;
  std::unique_ptr<QSignalSpy> opened_;
};

}  // namespace pelvane::test
