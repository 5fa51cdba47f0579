// A remembered password round trip through a real desktop keyring: kept
// there when "Remember password" is ticked and the server took it, used
// without asking at the next start, and removed when the box is unticked.
// Runs only through keyring_test.sh, which gives it a keyring of its own
// on a D-Bus session of its own; it never touches a user's keyring.
#include <QCheckBox>

#include <cstdlib>
#include <optional>

#include "console/Keyring.h"
#include "tests/console/PasswordServerFixture.h"
#include "tests/support/CliProcess.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

class KeyringTest : public PasswordServerTest {
 protected:
  void SetUp() override {
    const char* own = std::getenv("PELVANE_TEST_KEYRING");
    ASSERT_TRUE(own && std::string(own) == "private") << "run through keyring_test.sh";
    PasswordServerTest::SetUp();
  }

  // What the keyring holds for the server, read by another client of it.
  std::optional<std::string> Kept() {
    const CliRun run = runProgram("/usr/bin/secret-tool", {"lookup", "server", kKeyringService,
                                                           "user", CurrentTarget().Origin()});
    if (run.exitCode != 0) return std::nullopt;
    return run.out;
  }
  void Keep(const std::string& password) {
    const CliRun run = runProgram("/usr/bin/secret-tool",
                                  {"store", "--label=pelvane test", "server", kKeyringService,
                                   "user", CurrentTarget().Origin(), "type", "plaintext"},
                                  password);
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  // As at a new start of the console: no password given yet.
  void Restart() { ServerAccessFor(CurrentTarget())->SetCredentials(std::nullopt); }

  struct Shown {
    bool refused;
    bool keyringTrouble;
    bool rememberEnabled;
    bool rememberTicked;
  };
  // Answers the dialog with the right password, ticking "Remember password"
  // or not, and notes what it showed.
  void AnswerRemembering(bool remember) {
    dialogs_.On("TfrmServerPassword", [this, remember](QDialog& d) {
      auto* box = d.findChild<QCheckBox*>("CBRemember");
      const auto& labels = dialogs_.seen.back().labels;
      shown.push_back({labels.contains("LblRefused"), labels.contains("LblKeyring"),
                       box->isEnabled(), box->isChecked()});
      box->setChecked(remember);
      Answer(d, kUser, kPassword);
    });
  }

  std::vector<Shown> shown;
};

}  // namespace

TEST_F(KeyringTest, ARememberedPasswordLivesInTheKeyringAndServesTheNextStart) {
  AnswerRemembering(true);
  Open();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].keyringTrouble);
  EXPECT_TRUE(shown[0].rememberEnabled);
  EXPECT_FALSE(shown[0].rememberTicked);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Kept(), kPassword);

  // The next start asks nobody.
  Restart();
  Open();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_TRUE(Timer().isActive());

  // A kept password the server no longer takes: asked for, the box ticked;
  // unticked, the kept one goes.
  Keep("an old one");
  Restart();
  AnswerRemembering(false);
  Open();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].refused);
  EXPECT_TRUE(shown[1].rememberTicked);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Kept(), std::nullopt);
}
