// The console window against a stand-in that asks for a user name and
// password: the dialog asks, says when the server refused what was given,
// and the call goes through once the server takes it; the password shows in
// no box and no trace. The keyring is out of reach here (no D-Bus): the
// dialog says that the password is not remembered.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "api/soap/Errors.h"
#include "api/soap/Trace.h"
#include "console/ServerUsers.h"
#include "tests/console/PasswordServerFixture.h"

using namespace pelvane;
using namespace pelvane::test;
namespace fs = std::filesystem;

namespace {

constexpr char kWrong[] = "wrong-horse-battery";

class PasswordDemandTest : public PasswordServerTest {
 protected:
  void SetUp() override {
    // No keyring: not the one of whoever runs the tests.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelvane-test-bus", 1);
    PasswordServerTest::SetUp();
  }

  // Answers the dialogs in turn: {user, password}, a null user for Cancel.
  void Answers(std::vector<std::pair<const char*, const char*>> answers) {
    dialogs_.On("TfrmServerPassword", [this, answers](QDialog& d) {
      const std::size_t n = dialogs_.seen.size() - 1;
      if (n < answers.size()) Answer(d, answers[n].first, answers[n].second);
    });
  }
};

}  // namespace

TEST_F(PasswordDemandTest, ARefusedPasswordIsAskedForAgainAndTheRightOneGetsIn) {
  std::mutex mutex;
  std::vector<TTraceRecord> traced;
  SetTraceSink([&](TTraceRecord&& record) {
    const std::lock_guard lock(mutex);
    traced.push_back(std::move(record));
  });
  QString echo;
  bool rememberEnabled = true;
  dialogs_.On("TfrmServerPassword", [&](QDialog& d) {
    echo = QString::number(d.findChild<QLineEdit*>("EdtPassword")->echoMode());
    rememberEnabled = d.findChild<QCheckBox*>("CBRemember")->isEnabled();
    Answer(d, kUser, dialogs_.seen.size() == 1 ? kWrong : kPassword);
  });
  Open();
  SetTraceSink({});

  ASSERT_EQ(dialogs_.Names(), (QStringList{"TfrmServerPassword", "TfrmServerPassword"}));
  const QString prompt = QString::fromStdString(HostPort()) + " asks for a user name and password";
  for (const DemandDialogs::Seen& seen : dialogs_.seen) {
    EXPECT_EQ(seen.title, QApplication::applicationName());
    EXPECT_EQ(seen.labels.at("LblPrompt"), prompt);
    EXPECT_EQ(seen.labels.at("LblRealm"), "Realm: pelvane-sim");
    EXPECT_TRUE(seen.labels.contains("LblKeyring"));  // no keyring here
  }
  EXPECT_FALSE(dialogs_.seen[0].labels.contains("LblRefused"));
  EXPECT_EQ(dialogs_.seen[1].labels.at("LblRefused"),
            "The server refused this user name and password.");
  EXPECT_EQ(echo, QString::number(QLineEdit::Password));
  EXPECT_FALSE(rememberEnabled);

  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Text("EdtSMTPHost"), QString::fromStdU16String(Module()->GetSettings()->SMTPHost));
  EXPECT_TRUE(Timer().isActive());
  // The user name is offered again next time; no password is kept in a file.
  EXPECT_EQ(RememberedUser(HostPort()), QString::fromLatin1(kUser));
  EXPECT_EQ(fs::status(ServerUsersPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  for (const auto& entry : fs::recursive_directory_iterator(settings_.path() / "config")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(content.find(kPassword), std::string::npos) << entry.path();
  }
  // The trace holds bodies only: no password and no Authorization header.
  ASSERT_FALSE(traced.empty());
  for (const TTraceRecord& record : traced)
    for (const std::string* text : {&record.request, &record.answer, &record.error}) {
      EXPECT_EQ(text->find(kPassword), std::string::npos) << *text;
      EXPECT_EQ(text->find(kWrong), std::string::npos) << *text;
      EXPECT_EQ(text->find("Authorization"), std::string::npos) << *text;
    }
}

TEST_F(PasswordDemandTest, CancelShowsTheUsualErrorWithoutThePassword) {
  Answers({{kUser, kWrong}, {nullptr, nullptr}});
  Open();
  ASSERT_EQ(dialogs_.seen.size(), 2u);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_TRUE(boxes_.boxes[0].text.contains("(401)")) << boxes_.boxes[0].text.toStdString();
  EXPECT_FALSE(boxes_.boxes[0].text.contains(kWrong));
  EXPECT_FALSE(Timer().isActive());
  EXPECT_FALSE(RememberedUser(HostPort()).has_value());
}

TEST_F(PasswordDemandTest, TheUserNameGivenBeforeIsOffered) {
  RememberUser(HostPort(), QString::fromLatin1(kUser));
  QString offered;
  QString focused;
  dialogs_.On("TfrmServerPassword", [&](QDialog& d) {
    offered = d.findChild<QLineEdit*>("EdtUser")->text();
    focused = d.focusWidget() ? d.focusWidget()->objectName() : QString();
    Answer(d, kUser, kPassword);
  });
  Open();
  EXPECT_EQ(offered, kUser);
  EXPECT_EQ(focused, "EdtPassword");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(PasswordDemandTest, AnotherCallMeetingADemandMeanwhileFailsAsItIs) {
  const std::shared_ptr<IIPSSimpleKernel> simple = TIPSKernel().GetSimpleKernel();
  bool otherFailed = false;
  dialogs_.On("TfrmServerPassword", [&](QDialog& d) {
    TCallRunner other;
    try {
      other.Run([&] { simple->GetKernelVersion(); });
    } catch (const EAuthenticationRequired&) {
      otherFailed = true;
    }
    Answer(d, kUser, kPassword);
  });
  Open();
  EXPECT_TRUE(otherFailed);
  EXPECT_EQ(dialogs_.seen.size(), 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
  // Given once, the password serves every proxy on the server.
  EXPECT_NO_THROW(TCallRunner().Run([&] { simple->GetKernelVersion(); }));
}

TEST_F(PasswordDemandTest, ClosingTheWindowWhileTheDialogShowsEndsTheCallAtOnce) {
  QPointer<QDialog> shown;
  dialogs_.On("TfrmServerPassword", [&](QDialog& d) {
    shown = &d;
    frm_->close();
  });
  Open();
  EXPECT_EQ(dialogs_.seen.size(), 1u);
  EXPECT_TRUE(!shown || !shown->isVisible());
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
