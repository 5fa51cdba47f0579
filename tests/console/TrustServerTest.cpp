// The console window against a stand-in that speaks https with a
// certificate no authority this machine knows signed: the user is shown the
// certificate and trusts it or not; a key other than the trusted one is
// refused with a warning naming both keys.
#include <QApplication>
#include <QLabel>
#include <QProcess>

#include <filesystem>

#include "api/TrustedServers.h"
#include "api/soap/Errors.h"
#include "console/ConnectionTarget.h"
#include "tests/console/ConsoleWindowFixture.h"
#include "tests/console/DemandDialogs.h"
#include "tests/support/TestCertificates.h"

using namespace pelvane;
using namespace pelvane::test;
namespace fs = std::filesystem;

namespace {

using Files = const CertificateFiles& (TestCertificates::*)() const;

// "sha256//BASE64" as people compare it: hex pairs between colons.
QString Fingerprint(const std::string& pin) {
  // The first eight characters are the "sha256//" prefix. substr(8) leaves the base64 digest,
  // which is decoded and printed as uppercase hex bytes joined by colons.
  return QString::fromLatin1(
      QByteArray::fromBase64(QByteArray::fromStdString(pin.substr(8))).toHex(':').toUpper());
}

// Meant only for dialogs that are QMessageBoxes carrying the given standard button, such as the
// key-changed warning.
void Press(QDialog& dialog, QMessageBox::StandardButton which) {
  qobject_cast<QMessageBox*>(&dialog)->button(which)->click();
}

class TrustServerTest : public ConsoleWindowTest {
 protected:
  // Calls OwnSettings::Forget for the current target after every test, whatever the test's
  // outcome.
  void TearDown() override { OwnSettings::Forget(CurrentTarget()); }

  // Passes the certificate and key paths to the server process, then aims the window at the origin
  // that process reports. This way the target's host and port match where it actually listens.
  void StartTls(const CertificateFiles& files) {
    StartSim({"--tls-cert", files.certificate.string(), "--tls-key", files.key.string()});
    SetServerTarget(ParseServerTarget(sim_->origin()));
  }
  std::string HostPort() const { return CurrentTarget().HostPort(); }
  QString Line() {
    // Returns empty while the connection label is hidden from the window, so hidden old text does
    // not count as shown.
    auto& label = Control<QLabel>("LblConnection");
    return label.isVisibleTo(frm_.get()) ? label.text() : QString();
  }
  QString NotConnected() {
    // The expected status line after a failed opening, built from the same host:port as the
    // target.
    return QString::fromUtf8("Not connected to %1 \u2014 F5 to retry")
        .arg(QString::fromStdString(HostPort()));
  }
  // Counts the server's logged calls whose text starts with the given name.
  std::size_t Asked(const std::string& call) {
    const std::vector<std::string> calls = Calls();
    return std::count_if(calls.begin(), calls.end(),
                         [&](const std::string& line) { return line.starts_with(call); });
  }

  OwnSettings settings_;
  // Supplies the certificate files the cases start the server with.
  TestCertificates certs_;
  // Records each demanded dialog by object name and runs the handler registered for it with On.
  DemandDialogs dialogs_;
};

// One certificate to trust: the member function that yields its files, the issuer the dialog must
// show, and whether its validity line must mention expiry.
struct TrustCase {
  const char* name;
  Files files;
  const char* issuer;
  bool expired;
};

class TrustingTest : public TrustServerTest, public ::testing::WithParamInterface<TrustCase> {};

}  // namespace

TEST_P(TrustingTest, TrustingTheServerLetsTheCallsThroughAndKeepsItsKeyForTheNextStart) {
  // Calls the parameter's member-function pointer on certs_ to get this case's files.
  const CertificateFiles& files = (certs_.*GetParam().files)();
  StartTls(files);
  // The pin is computed from the certificate file, apart from the window. The same value checks
  // both the fingerprint shown and what is stored.
  const std::string pin = PublicKeyPin(files.certificate);
  // Clicking Trust inside the handler lets Open continue past the dialog.
  dialogs_.On("TfrmTrustServer", [](QDialog& d) { DemandDialogs::Click(d, "BtnTrust"); });
  Open();

  ASSERT_EQ(dialogs_.Names(), QStringList{"TfrmTrustServer"});
  const DemandDialogs::Seen& seen = dialogs_.seen[0];
  EXPECT_EQ(seen.title, "Untrusted certificate");
  EXPECT_EQ(seen.buttons, (QStringList{"Trust this server", "Cancel"}));
  EXPECT_EQ(seen.labels.at("LblServer"), QString::fromStdString(HostPort()));
  EXPECT_EQ(seen.labels.at("LblSubject"), "CN=localhost");
  EXPECT_EQ(seen.labels.at("LblIssuer"), GetParam().issuer);
  EXPECT_EQ(seen.labels.at("LblValidity").contains("expired"), GetParam().expired)
      << seen.labels.at("LblValidity").toStdString();
  // The label breaks the fingerprint across lines; replacing the newlines with colons gives back
  // the single colon-separated string.
  EXPECT_EQ(QString(seen.labels.at("LblFingerprint")).replace(u'\n', u':'), Fingerprint(pin));

  // No error box appears: trusting leads straight to a successful opening.
  EXPECT_TRUE(boxes_.boxes.empty());
  // The SMTP host field matches the server's settings, so the settings read went through after
  // trust.
  EXPECT_EQ(Text("EdtSMTPHost"), QString::fromStdU16String(Module()->GetSettings()->SMTPHost));
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(Line(), "https, certificate trusted");
  EXPECT_EQ(TrustedPin(HostPort()), pin);
  // The trust file must be readable and writable by its owner alone. Masking with perms::all
  // leaves out any other bits from the comparison.
  EXPECT_EQ(fs::status(TrustedServersPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The next start reads the settings without asking: a dialog would stop
  // it before its first request.
  const std::size_t before = Asked("IIPSQuillfern.GetSettings");
  QProcess console;
  // Merged channels put the child's output and errors into one stream, so a timeout prints
  // everything the child wrote.
  console.setProcessChannelMode(QProcess::MergedChannels);
  console.start(QStringLiteral(PELVANE_CONSOLE),
                {QStringLiteral("--server"), QString::fromStdString(sim_->origin())});
  // If the second console showed a dialog, no new settings read would come and the wait would fail
  // after 30 s.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Asked("IIPSQuillfern.GetSettings") > before; }, 30000))
      << console.readAll().toStdString();
  // Kills and reaps the child so it does not outlive the test.
  console.kill();
  console.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, TrustingTest,
    ::testing::Values(TrustCase{"SelfSigned", &TestCertificates::selfSigned, "CN=localhost", false},
                      TrustCase{"Expired", &TestCertificates::expired, "CN=Pelvane test CA", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChangedKeyCase {
  const char* name;
  // Trusted before the window opened, or by another program meanwhile.
  bool keptAtStart;
};

class ChangedKeyTest : public TrustServerTest,
                       public ::testing::WithParamInterface<ChangedKeyCase> {};

TEST_P(ChangedKeyTest, AnotherKeyThanTheTrustedOneIsRefusedNamingBoth) {
  StartTls(certs_.selfSigned());
  // The trusted pin belongs to the other server certificate, so the key the self-signed
  // certificate presents always differs from it.
  const std::string trusted = PublicKeyPin(certs_.server().certificate);
  const std::string presented = PublicKeyPin(certs_.selfSigned().certificate);
  // keptAtStart decides whether UseTrustedServer also runs before Open; both orders must end the
  // same way.
  TrustServer(HostPort(), trusted);
  if (GetParam().keptAtStart) UseTrustedServer();
  dialogs_.On("MsgKeyChanged", [](QDialog& d) { Press(d, QMessageBox::Ok); });
  // A trust handler is registered as well. If the window offered the trust dialog, it would be
  // recorded and the Names check would fail.
  dialogs_.On("TfrmTrustServer", [](QDialog& d) { DemandDialogs::Click(d, "BtnTrust"); });
  Open();

  ASSERT_EQ(dialogs_.Names(), QStringList{"MsgKeyChanged"});
  const QString warning = dialogs_.seen[0].text;
  EXPECT_TRUE(warning.contains(QString::fromStdString(trusted))) << warning.toStdString();
  EXPECT_TRUE(warning.contains(QString::fromStdString(presented))) << warning.toStdString();
  // The warning also names the trust file's path.
  EXPECT_TRUE(warning.contains(QString::fromStdString(TrustedServersPath())));
  EXPECT_EQ(dialogs_.seen[0].buttons, QStringList{"OK"});
  // The opening fails as it would, and the trusted key stays.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(Line(), NotConnected());
  EXPECT_EQ(TrustedPin(HostPort()), trusted);
  // The refresh timer is not running after the failed opening.
  EXPECT_FALSE(Timer().isActive());
}

INSTANTIATE_TEST_SUITE_P(WhenTrusted, ChangedKeyTest,
                         ::testing::Values(ChangedKeyCase{"KeptAtStart", true},
                                           ChangedKeyCase{"KeptMeanwhile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrustServerTest, CancelFailsAsUsualAndOnlyTheUserAsksAgain) {
  StartTls(certs_.selfSigned());
  dialogs_.On("TfrmTrustServer", [this](QDialog& d) {
    // The first trust dialog is cancelled and any later one is trusted. seen already counts the
    // dialog being handled.
    DemandDialogs::Click(d, dialogs_.seen.size() == 1 ? "BtnCancel" : "BtnTrust");
  });
  Open();
  ASSERT_EQ(dialogs_.Names(), QStringList{"TfrmTrustServer"});
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  // The error box is parented to the main window and names the origin the server reported.
  EXPECT_EQ(boxes_.boxes[0].parent, frm_.get());
  EXPECT_TRUE(boxes_.boxes[0].text.contains(QString::fromStdString(sim_->origin())))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(Line(), NotConnected());
  // Cancelling writes no trust file at all.
  EXPECT_FALSE(fs::exists(TrustedServersPath()));

  // A call the user did not ask for fails as it is, without the dialog.
  const std::shared_ptr<IIPSSimpleKernel> simple = TIPSKernel().GetSimpleKernel();
  // A call run through TCallRunner, which the user did not start, throws ECertificateError. The
  // seen count stays at one, so no dialog was shown.
  TCallRunner background;
  EXPECT_THROW(background.Run([&] { simple->GetKernelVersion(); }), ECertificateError);
  EXPECT_EQ(dialogs_.seen.size(), 1u);

  // "Reload" is the user asking again.
  QApplication::setActiveWindow(frm_.get());
  QTest::keyClick(frm_.get(), Qt::Key_F5);
  // opened_ counts openings. F5 made the second one, whose dialog was trusted this time, and no
  // new error box was added.
  ASSERT_EQ(opened_->count(), 2);
  EXPECT_EQ(dialogs_.Names(), (QStringList{"TfrmTrustServer", "TfrmTrustServer"}));
  EXPECT_EQ(Line(), "https, certificate trusted");
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(TrustedPin(HostPort()), PublicKeyPin(certs_.selfSigned().certificate));
}

TEST_F(TrustServerTest, ClosingTheWindowWhileTheDialogShowsEndsTheCallAtOnce) {
  StartTls(certs_.selfSigned());
  QPointer<QDialog> shown;
  // The handler closes the main window while the dialog is up. shown is a QPointer, so it turns
  // null if the dialog is deleted.
  dialogs_.On("TfrmTrustServer", [&](QDialog& d) {
    shown = &d;
    frm_->close();
  });
  Open();
  EXPECT_EQ(dialogs_.Names(), QStringList{"TfrmTrustServer"});
  // The dialog must either be gone or no longer visible.
  EXPECT_TRUE(!shown || !shown->isVisible());
  EXPECT_TRUE(boxes_.boxes.empty());  // a cancellation says nothing
  EXPECT_FALSE(fs::exists(TrustedServersPath()));
  // No override cursor remains set after the ended call.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
