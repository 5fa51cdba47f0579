// Which command lines name the server, and which leave the choice to the
// user; a trusted server's key is used from the start; a server that
// cannot be read ends the program with exit code 2.
#include <gtest/gtest.h>

#include <fstream>

#include "api/TrustedServers.h"
#include "api/UIPSKernel.h"
#include "console/ConnectionTarget.h"
#include "tests/console/DemandDialogs.h"
#include "tests/support/CliProcess.h"
#include "tests/support/gui/ErrorBoxCapture.h"

using namespace pelvane;

namespace {

// One command line to try after the program name, with the origin ChooseConnectionTarget is
// expected to set from it, or null when the command line leaves the choice to the user.
struct ArgumentsCase {
  QStringList arguments;  // after the program
  const char* origin;     // of the target set; null when the user chooses
};

// Lets gtest name a failing case by its quoted arguments, so cases such as "" and "/localhost "
// can be told apart in the output.
void PrintTo(const ArgumentsCase& c, std::ostream* os) {
  *os << '[';
  for (const QString& a : c.arguments) *os << " \"" << a.toStdString() << '"';
  *os << " ]";
}

const TServerTarget kUntouched{.scheme = "http", .host = "untouched", .port = 1};

class ConnectionTargetTest : public ::testing::TestWithParam<ArgumentsCase> {
 protected:
  // The target must be set before the test body calls ChooseConnectionTarget, or a user-chosen
  // case would compare against whatever an earlier case left.
  void SetUp() override { SetServerTarget(kUntouched); }
  // Forgets what was kept for the target the case ended on, whether that is kUntouched or the one
  // the command line set.
  void TearDown() override { test::OwnSettings::Forget(CurrentTarget()); }

  test::OwnSettings settings_;
};

}  // namespace

TEST_P(ConnectionTargetTest, TheCommandLineNamesTheServerOrTheUserChoosesOne) {
  int asked = 0;
  // The program name comes first and GetParam().arguments follow it. The lambda takes the user's
  // part: it counts how often it is asked and answers false, so a case left to the user ends
  // unchosen.
  const bool chosen = ChooseConnectionTarget(QStringList{"pelvane"} + GetParam().arguments, [&] {
    ++asked;
    return false;
  });
  // A named server must be taken without asking the user, and a command line that names none must
  // ask exactly once and change nothing.
  if (GetParam().origin) {
    EXPECT_TRUE(chosen);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(CurrentTarget().Origin(), GetParam().origin);
  } else {
    EXPECT_FALSE(chosen);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(CurrentTarget(), kUntouched);
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ConnectionTargetTest,
    ::testing::Values(ArgumentsCase{{"/localhost"}, "http://localhost:3774"},
                      ArgumentsCase{{"/localhost", "--whatever"}, "http://localhost:3774"},
                      ArgumentsCase{{}, nullptr}, ArgumentsCase{{"/LOCALHOST"}, nullptr},
                      ArgumentsCase{{"/Localhost"}, nullptr}, ArgumentsCase{{"localhost"}, nullptr},
                      ArgumentsCase{{"-localhost"}, nullptr},
                      ArgumentsCase{{"/localhost "}, nullptr},
                      ArgumentsCase{{"x", "/localhost"}, nullptr}, ArgumentsCase{{""}, nullptr},
                      ArgumentsCase{{"--server", "https://example.org"}, "https://example.org:443"},
                      ArgumentsCase{{"--server", "https://example.org:3774/"},
                                    "https://example.org:3774"},
                      ArgumentsCase{{"--server=10.0.0.5:3774"}, "http://10.0.0.5:3774"},
                      ArgumentsCase{{"--server", "[::1]:3774"}, "http://[::1]:3774"},
                      ArgumentsCase{{"x", "--server", "http://h"}, "http://h:80"},
                      ArgumentsCase{{"/localhost", "--server", "https://h:1"}, "https://h:1"}));

// With nothing on the command line, whatever the choice callback returns is what
// ChooseConnectionTarget returns.
TEST(ConnectionTargetChoiceTest, TheChoiceDecides) {
  EXPECT_TRUE(ChooseConnectionTarget({"pelvane"}, [] { return true; }));
}

// One trust file to write before the program starts, with what it should leave behind.
struct TrustFileCase {
  const char* name;
  const char* content;  // "%1" stands for HOST:PORT
  const char* pinned;   // the access's key afterwards
  const char* box;      // a part of the error box's text; null for none
};

class TrustedAtStartTest : public ::testing::TestWithParam<TrustFileCase> {
 protected:
  void TearDown() override { test::OwnSettings::Forget(CurrentTarget()); }

  test::OwnSettings settings_;
  test::ErrorBoxCapture boxes_;
};

TEST_P(TrustedAtStartTest, AServerNamedOnTheCommandLineHasItsTrustedKeyFromTheStart) {
  const TServerTarget target = ParseServerTarget("https://127.0.0.1:3999");
  const std::string file = TrustedServersPath();
  // std::ofstream does not create folders, so the trust file's folder is made first.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  // The stream is a temporary, so the file is closed and flushed at the end of this statement,
  // before ChooseConnectionTarget reads it.
  std::ofstream(file) << QString::fromLatin1(GetParam().content)
                             .replace("%1", QString::fromStdString(target.HostPort()))
                             .toStdString();
  // Even a trust file that cannot be read does not stop the named server from being chosen.
  ASSERT_TRUE(ChooseConnectionTarget({"pelvane", "--server", "https://127.0.0.1:3999"},
                                     [] { return false; }));
  // The key must already be on the server's access right after the choice, before any connection
  // is made.
  EXPECT_EQ(ServerAccessFor(target)->Get().pinnedKey, GetParam().pinned);
  if (GetParam().box) {
    // A trust file that cannot be read is reported in one error box, not one per bad line.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_TRUE(boxes_.boxes[0].text.contains(QString::fromLatin1(GetParam().box)))
        << boxes_.boxes[0].text.toStdString();
  } else {
    EXPECT_TRUE(boxes_.boxes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    TrustFiles, TrustedAtStartTest,
    ::testing::Values(
        TrustFileCase{"Kept",
                      "other:1 sha256//YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWE=\n%1 "
                      "sha256//YmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmI=\n",
                      "sha256//YmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmJiYmI=", nullptr},
        TrustFileCase{"NotKept", "other:1 sha256//YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWE=\n",
                      "", nullptr},
        TrustFileCase{"Unreadable", "%1 no pin at all\n", "", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Arguments that cannot be read as a server, and a part of the message the program must print for
// them.
struct UnreadableCase {
  std::vector<std::string> arguments;
  const char* said;
};

class UnreadableServerTest : public ::testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableServerTest, EndsTheProgramWithExitCode2SayingWhy) {
  // Told before the toolkit starts: no display is needed.
  std::vector<std::string> arguments{
      "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=none", PELVANE_CONSOLE};
  arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
  const test::CliRun run = test::runProgram("/usr/bin/env", arguments);
  // Exit code 2, a message on stderr prefixed with the program name, and nothing on stdout.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.starts_with("pelvane: ")) << run.err;
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// One case for each way a server argument is rejected: a missing value, a path, a port outside 1
// to 65535, a scheme other than http or https, and no port at all.
INSTANTIATE_TEST_SUITE_P(
    Values, UnreadableServerTest,
    ::testing::Values(
        UnreadableCase{{"--server"}, "--server needs a server"},
        UnreadableCase{{"--server", "https://host:3774/soap"}, "a path, query or user name"},
        UnreadableCase{{"--server=host:0"}, "the port must be a number from 1 to 65535"},
        UnreadableCase{{"--server", "ftp://host:21"}, "only http and https are spoken"},
        UnreadableCase{{"--server", "host"}, "the port is missing"}));
