// The connection wizard headless, on loopback only: its searches go to
// 127.0.0.1 on a free port, where the test listens, and "servers" answer it
// from the test.
#include "console/FConnectionWizard.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "api/TrustedServers.h"
#include "api/UIPSKernel.h"
#include "tests/console/DemandDialogs.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/UdpProbe.h"
#include "tests/support/gui/ErrorBoxCapture.h"
#include "tests/support/gui/TextFits.h"

namespace pelvane {
namespace {

using test::UdpProbe;

// The datagram the wizard sends when it searches; showWizard and the refresh test expect exactly
// this text.
constexpr std::string_view kSearchRequest = "IPSSOAP:FND:";
// The wizard's socket is bound to 0.0.0.0 and gets what is sent here; the
// test's watcher, bound to 127.0.0.1, gets the wizard's searches.
constexpr const char* kWizardAddress = "127.0.0.2";

// A TCP port on loopback where nobody listens.
int closedTcpPort() {
  // Binding to port 0 lets the kernel pick a free loopback port. getsockname reads that port back,
  // and closing the socket leaves nobody listening on it, so a connection there is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

// Answers every modal dialog that opens while it exists, from inside the
// dialog's own event loop: message boxes are recorded and closed, an input
// dialog is passed to `onInput`.
class ModalAnswerer {
 public:
  // What is kept of each message box before it is closed, so a test can check its text and icon
  // afterwards.
  struct MessageBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
  };

  // A modal dialog runs its own event loop, and timers keep firing inside it. A 10 ms tick
  // therefore reaches a box while the code that opened it is still blocked in exec().
  ModalAnswerer() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
    timer_.start();
  }

  std::vector<MessageBox> messageBoxes;
  // By default an input dialog is cancelled, so a Manage click adds nothing unless a test sets its
  // own handler.
  std::function<void(QInputDialog&)> onInput = [](QInputDialog& dialog) { dialog.reject(); };

 private:
  void answer() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messageBoxes.push_back({box->windowTitle(), box->text(), box->icon()});
      // Clicking Ok ends the box's event loop, so the wizard code that opened it carries on.
      box->button(QMessageBox::Ok)->click();
    } else if (auto* input = qobject_cast<QInputDialog*>(modal); input && input->isVisible()) {
      timer_.stop();  // the handler may run an event loop of its own
      onInput(*input);
      timer_.start();
    }
  }

  QTimer timer_;
};

class ConnectionWizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The error box takes this name as its caption, which OKWithNothingSelectedShowsTheErrorBox
    // checks.
    QApplication::setApplicationName(QStringLiteral("Quillfern Pelvane"));
    SetServerTarget({.scheme = "http", .host = "unchanged", .port = 42});
  }
  void TearDown() override { test::OwnSettings::Forget(CurrentTarget()); }

  // Shows the wizard and waits for the search it sends at once.
  void showWizard() {
    wizard.show();
    // The wizard must search on its own when shown; up to 5 s is allowed for the datagram to
    // arrive.
    ASSERT_EQ(watcher.receive(5000), kSearchRequest);
  }

  QComboBox& servers() { return *wizard.findChild<QComboBox*>("cboServers"); }
  void click(const char* button) {
    QTest::mouseClick(wizard.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // Sends an answer to the wizard as a server on this machine would.
  void answer(std::string_view datagram) { server.sendTo(kWizardAddress, port, datagram); }

  // Members are built in declaration order, so the port exists before the watcher and the wizard
  // use it. The wizard comes last, after modals and errorBoxes, so any box shown from the first
  // moment is caught.
  const uint16_t port = test::freeUdpPort();
  const UdpProbe watcher{"127.0.0.1", port};
  // Port 0: the answering socket gets any free port; only the wizard's port matters for where
  // answers go.
  const UdpProbe server{"127.0.0.1", 0};
  // What OK trusts is kept in the test's own folders.
  const test::OwnSettings settings;
  test::ErrorBoxCapture errorBoxes;
  ModalAnswerer modals;
  TfrmConnectionWizard wizard{nullptr, port, "127.0.0.1"};
};

TEST_F(ConnectionWizardTest, ShowingSendsOneSearchWithoutAClick) {
  showWizard();
  // Showing sends one search only; a second one does not arrive within 300 ms.
  EXPECT_EQ(watcher.receive(300), std::nullopt);
}

TEST_F(ConnectionWizardTest, AnswersAreListedWithoutReplacingTheUsersChoice) {
  showWizard();
  answer("IPSSOAP:SRV:3773:");
  answer("IPSSOAP:SRV:3774:");
  EXPECT_TRUE(QTest::qWaitFor([&] { return servers().count() == 2; }, 5000)) << servers().count();
  EXPECT_EQ(servers().itemText(0), "127.0.0.1:3773");
  EXPECT_EQ(servers().itemText(1), "127.0.0.1:3774");
  EXPECT_EQ(servers().currentIndex(), 0);

  servers().setCurrentIndex(1);
  answer("IPSSOAP:SRV:3775:");
  EXPECT_TRUE(QTest::qWaitFor([&] { return servers().count() == 3; }, 5000)) << servers().count();
  EXPECT_EQ(servers().currentIndex(), 1);
}

// Refresh clears the list at once, hand-added entries included, and sends a new search without
// showing a message box.
TEST_F(ConnectionWizardTest, RefreshRemovesHandAddedEntriesAndSearchesAgain) {
  showWizard();
  servers().addItem("myhost:3773");
  click("btnRefresh");
  EXPECT_EQ(servers().count(), 0);
  EXPECT_EQ(watcher.receive(5000), kSearchRequest);
  EXPECT_TRUE(modals.messageBoxes.empty());
}

// The Add Server dialog proposes "localhost:3773". Answers that arrive while it is open are still
// listed. Its text is appended unchecked after them, at index 2, and the selection stays on the
// first entry.
TEST_F(ConnectionWizardTest, ManageAppendsTheTypedEntryAsItIs) {
  showWizard();
  servers().addItem("first:1");
  servers().setCurrentIndex(0);
  QString title, prompt, proposed;
  bool answerServedMeanwhile = false;
  // This runs inside the input dialog's event loop, which is why the answer sent here can be
  // listed before the dialog closes.
  modals.onInput = [&](QInputDialog& dialog) {
    title = dialog.windowTitle();
    prompt = dialog.labelText();
    proposed = dialog.textValue();
    // Datagrams keep coming in while the dialog is open.
    answer("IPSSOAP:SRV:3773:");
    answerServedMeanwhile = QTest::qWaitFor([&] { return servers().count() == 2; }, 5000);
    dialog.setTextValue("no colon at all");
    dialog.accept();
  };
  click("btnManage");

  EXPECT_EQ(title, "Add Server");
  EXPECT_EQ(prompt, "Host:IP");
  EXPECT_EQ(proposed, "localhost:3773");
  EXPECT_TRUE(answerServedMeanwhile);
  ASSERT_EQ(servers().count(), 3);
  EXPECT_EQ(servers().itemText(2), "no colon at all");
  EXPECT_EQ(servers().currentIndex(), 0);
}

// The default handler rejects the input dialog, and a cancelled dialog must leave the list empty.
TEST_F(ConnectionWizardTest, ManageCancelledAddsNothing) {
  showWizard();
  click("btnManage");
  EXPECT_EQ(servers().count(), 0);
}

// With no entry selected, OK shows the error box and neither closes the wizard nor changes the
// target.
TEST_F(ConnectionWizardTest, OKWithNothingSelectedShowsTheErrorBox) {
  showWizard();
  click("btnOK");
  ASSERT_EQ(errorBoxes.boxes.size(), 1u);
  EXPECT_EQ(errorBoxes.boxes[0].caption, "Quillfern Pelvane");
  EXPECT_EQ(errorBoxes.boxes[0].text, "Please select a Server from the Dropdown Menu.");
  EXPECT_TRUE(wizard.isVisible());
  EXPECT_EQ(ServerHost, "unchanged");
}

struct BadPortCase {
  const char* entry;
  const char* shown;
};

TEST_F(ConnectionWizardTest, OKWithABadPortShowsTheConversionErrorAndKeepsTheTarget) {
  const BadPortCase cases[] = {
      {"192.168.1.20:abc", "'abc' ist kein gültiger Integerwert."},
      {"192.168.1.20:", "'' ist kein gültiger Integerwert."},
      {"host:3773:extra", "'3773:extra' ist kein gültiger Integerwert."},
      {"host:99999999999", "'99999999999' ist kein gültiger Integerwert."},
      // A URL is read as one.
      {"https://host:3773/soap",
       "'https://host:3773/soap' is not a server address (a path, query or user name has no "
       "place here): give HOST:PORT, http://HOST[:PORT] or https://HOST[:PORT]."},
      {"https://host:0",
       "'https://host:0' is not a server address (the port must be a number from 1 to 65535): "
       "give HOST:PORT, http://HOST[:PORT] or https://HOST[:PORT]."},
  };
  showWizard();
  for (const BadPortCase& c : cases) {
    // Each case starts from a list holding only its entry, selected, and from no recorded boxes.
    servers().clear();
    servers().addItem(QString::fromUtf8(c.entry));
    servers().setCurrentIndex(0);
    errorBoxes.boxes.clear();
    click("btnOK");
    ASSERT_EQ(errorBoxes.boxes.size(), 1u) << c.entry;
    EXPECT_EQ(errorBoxes.boxes[0].text, QString::fromUtf8(c.shown));
    EXPECT_EQ(CurrentTarget().Origin(), "http://unchanged:42");
  }
  EXPECT_TRUE(wizard.isVisible());
}

TEST_F(ConnectionWizardTest, OKOnASilentServerWarnsAndCancelStillRejects) {
  // A loopback port where nobody listens, so OK's check of the server fails quickly.
  const int silent = closedTcpPort();
  struct {
    QString entry;
    std::string host;
  } cases[] = {{QString("127.0.0.1:%1").arg(silent), "127.0.0.1"},
               // Without a colon the whole entry is the port and the host is empty.
               {QString::number(silent), ""}};
  showWizard();
  for (const auto& c : cases) {
    servers().clear();
    servers().addItem(c.entry);
    servers().setCurrentIndex(0);
    modals.messageBoxes.clear();
    click("btnOK");
    // A server that does not answer gets a warning message box, not the error box, and the wizard
    // stays open.
    ASSERT_EQ(modals.messageBoxes.size(), 1u) << c.entry.toStdString();
    EXPECT_EQ(modals.messageBoxes[0].text, "The selected server does not respond.");
    EXPECT_EQ(modals.messageBoxes[0].icon, QMessageBox::Warning);
    EXPECT_TRUE(errorBoxes.boxes.empty());
    EXPECT_TRUE(wizard.isVisible());
    // The target stays set to the entry that failed.
    EXPECT_EQ(ServerHost, c.host);
    EXPECT_EQ(ServerPort, silent);
  }
  // Cancel still closes and rejects after failed OKs.
  click("btnCancel");
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

// With a test::SimProcess listening on its port, OK checks it, closes the wizard as accepted and
// sets host and port to the entry's.
TEST_F(ConnectionWizardTest, OKOnTheStandInAcceptsAndSetsTheTarget) {
  const test::SimProcess sim;
  showWizard();
  servers().addItem(QString("127.0.0.1:%1").arg(sim.port()));
  servers().setCurrentIndex(0);
  click("btnOK");
  EXPECT_TRUE(modals.messageBoxes.empty());
  EXPECT_TRUE(errorBoxes.boxes.empty());
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_EQ(ServerHost, "127.0.0.1");
  EXPECT_EQ(ServerPort, sim.port());
}

// One answer to the trust dialog, and whether the wizard should then accept.
struct HttpsCase {
  const char* name;
  const char* button;  // of the trust dialog
  bool accepted;       // by the wizard
};

class ConnectionWizardHttpsTest : public ConnectionWizardTest,
                                  public ::testing::WithParamInterface<HttpsCase> {};

// The server speaks https with a self-signed certificate, so OK shows the TfrmTrustServer dialog.
// Either way the target is set to the server's origin. Trusting stores a key for its HOST:PORT and
// the wizard accepts. Cancelling stores none, and the wizard warns that the server does not
// respond and stays open.
TEST_P(ConnectionWizardHttpsTest, OKOnAnHttpsServerAsksToTrustItsCertificate) {
  const test::TestCertificates certificates;
  const test::SimProcess sim({"--tls-cert", certificates.selfSigned().certificate.string(),
                              "--tls-key", certificates.selfSigned().key.string()});
  test::DemandDialogs dialogs;
  dialogs.On("TfrmTrustServer",
             [](QDialog& d) { test::DemandDialogs::Click(d, GetParam().button); });
  showWizard();
  servers().addItem(QString::fromStdString(sim.origin()));
  servers().setCurrentIndex(0);
  click("btnOK");

  EXPECT_EQ(dialogs.Names(), QStringList{"TfrmTrustServer"});
  EXPECT_EQ(CurrentTarget().Origin(), sim.origin());
  EXPECT_TRUE(errorBoxes.boxes.empty());
  EXPECT_EQ(wizard.isVisible(), !GetParam().accepted);
  EXPECT_EQ(TrustedPin(CurrentTarget().HostPort()).has_value(), GetParam().accepted);
  if (GetParam().accepted) {
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(modals.messageBoxes.empty());
  } else {
    ASSERT_EQ(modals.messageBoxes.size(), 1u);
    EXPECT_EQ(modals.messageBoxes[0].text, "The selected server does not respond.");
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ConnectionWizardHttpsTest,
                         ::testing::Values(HttpsCase{"Trusted", "BtnTrust", true},
                                           HttpsCase{"Cancelled", "BtnCancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape is ignored and Return acts as OK, here with nothing selected, so the error box shows.
// Closing through the window rejects.
TEST_F(ConnectionWizardTest, EscapeDoesNotCloseEnterPressesOKTitleBarCloseRejects) {
  showWizard();
  QTest::keyClick(&wizard, Qt::Key_Escape);
  EXPECT_TRUE(wizard.isVisible());

  QTest::keyClick(&wizard, Qt::Key_Return);
  ASSERT_EQ(errorBoxes.boxes.size(), 1u);
  EXPECT_EQ(errorBoxes.boxes[0].text, "Please select a Server from the Dropdown Menu.");

  wizard.close();
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(ConnectionWizardTest, FocusSkipsTheDisabledAuthenticationGroup) {
  showWizard();
  // Keyboard focus only moves within the active window, so the wizard is made active before Tab is
  // pressed.
  QApplication::setActiveWindow(&wizard);
  servers().setFocus();
  QStringList order;
  // Five Tabs pass each focusable widget once and wrap back to the server list, so the
  // authentication group never takes focus. Backtab walks the same order in reverse.
  for (int i = 0; i < 5; ++i) {
    order << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order.join(' '), "cboServers btnManage btnCancel btnOK btnRefresh");
  EXPECT_EQ(QApplication::focusWidget(), &servers());

  QStringList back;
  for (int i = 0; i < 5; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    back << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(back.join(' '), "btnRefresh btnOK btnCancel btnManage cboServers");
}

// A new wizard is shown with only DejaVu fonts installed; CutTexts lists every text that does not
// fit its widget, and none may.
TEST_F(ConnectionWizardTest, EveryTextFitsWithTheInstalledFonts) {
  const test::DejaVuOnly fonts;
  TfrmConnectionWizard fresh(nullptr, port, "127.0.0.1");
  fresh.show();
  EXPECT_EQ(fresh.windowTitle(), "Connection Wizard");
  EXPECT_EQ(test::CutTexts(fresh).join("; ").toStdString(), "");
}

// The server holds GetKernelVersion for an hour, so the first OK stays checking. Both timers fire
// inside that click's event loop: the second OK at 200 ms is ignored, and Cancel at 400 ms ends
// the call, the dialog and the wait cursor. The server's log must show exactly one
// GetKernelVersion call.
TEST_F(ConnectionWizardTest, CancelEndsAStalledProofAtOnceWhileTheDialogLives) {
  test::SimProcess sim({"--log", "--inject-delay", "3600000", "--inject-op", "GetKernelVersion"});
  showWizard();
  servers().addItem(QString("127.0.0.1:%1").arg(sim.port()));
  servers().setCurrentIndex(0);
  bool timerFired = false;
  QTimer::singleShot(200, [&] {
    timerFired = true;
    click("btnOK");  // a second OK while the first is checking does nothing
  });
  QTimer::singleShot(400, [&] { click("btnCancel"); });

  click("btnOK");  // returns once Cancel has ended the call
  EXPECT_TRUE(timerFired);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
  EXPECT_TRUE(modals.messageBoxes.empty());  // a cancellation is not "does not respond"
  EXPECT_TRUE(errorBoxes.boxes.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  sim.stop();
  const std::vector<std::string> log = sim.lines();
  EXPECT_EQ(std::count(log.begin(), log.end(), "IIPSSimpleKernel.GetKernelVersion none"), 1);
}

// The port is already held by a socket bound without reuse, so the wizard's search fails when it
// is shown. It must warn "Error while searching..." and list nothing.
TEST(ConnectionWizardSearchTest, ASearchThatCannotBeSentWarns) {
  const uint16_t port = test::freeUdpPort();
  const UdpProbe holder("0.0.0.0", port, /*reuse=*/false);
  ModalAnswerer modals;
  TfrmConnectionWizard wizard(nullptr, port, "127.0.0.1");
  wizard.show();
  ASSERT_EQ(modals.messageBoxes.size(), 1u);
  EXPECT_EQ(modals.messageBoxes[0].text, "Error while searching...");
  EXPECT_EQ(modals.messageBoxes[0].icon, QMessageBox::Warning);
  EXPECT_EQ(wizard.findChild<QComboBox*>("cboServers")->count(), 0);
}

}  // namespace
}  // namespace pelvane
