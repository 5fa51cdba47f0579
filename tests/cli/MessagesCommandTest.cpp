// `messages` against the stand-in and against scripted answers: changes made
// by another client show up, --follow ends cleanly on a signal and renews a
// lost session, the lost marker and server texts print safely, a server that
// starts no session is an error.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "api/SessionMessages.h"
#include "tests/cli/SessionAnswers.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestHttpServer.h"

// Passed to posix_spawn, so the child inherits the test process's environment.
extern char** environ;

using namespace pelvane;
using namespace pelvane::test;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

// pelvane-cli running in the background, its output collected in files.
class Background {
 public:
  // The CLI path becomes argv[0]. The strings live in `all`, which outlives the posix_spawn call,
  // so the pointers in `argv` stay valid. The child's stdout and stderr go to the two temp files,
  // which out() and err() reread whenever they are called.
  explicit Background(const std::vector<std::string>& args) {
    std::vector<std::string> all{PELVANE_CLI};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // Non-const data() yields the char* that posix_spawn's argv needs.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_.fd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_.fd(), STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Throwing from the constructor means the destructor never runs for this object, so no signal
    // is sent.
    if (spawned != 0) throw std::runtime_error("cannot start pelvane-cli");
  }
  // A child still running at scope end, for example after a failed ASSERT, is killed and reaped so
  // it does not outlive the test.
  ~Background() {
    if (pid_ > 0) stop(SIGKILL);
  }

  std::string out() const { return out_.read(); }
  std::string err() const { return err_.read(); }

  // Runs `step` every 200 ms until `done` holds for the output, for at most
  // 15 s; true when it held.
  bool until(
      const std::function<bool(const std::string& out, const std::string& err)>& done,
      const std::function<void()>& step = [] {}) {
    // `done` is tested before each step and once more after the deadline, so output that arrives
    // during the last sleep still counts. About 75 rounds fit in the 15 s.
    for (auto end = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(200ms)) {
      if (done(out(), err())) return true;
      step();
    }
    return done(out(), err());
  }

  // Sends `signal` and returns the exit code, 128 + signal when it killed it.
  int stop(int signal) {
    // waitpid blocks until the child has ended. Resetting pid_ afterwards keeps the destructor
    // from signalling it again.
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child that exits on its own reports its code. One killed by a signal reports 128 + signal,
    // for example 130 for SIGINT, so an expected 0 means the CLI caught the signal and exited
    // itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  TempFile out_, err_;
  pid_t pid_ = -1;
};

// Host and port go after the verb's own arguments. The vector is taken by value, so the caller's
// copy is unchanged.
std::vector<std::string> at(int port, std::vector<std::string> args) {
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(port)});
  return args;
}

// Writes the demo's presence variable through a second client.
void writePresence(int port, int value) {
  const CliRun run = runCli(at(port, {"call", "IIPSVariableManager.WriteVariableInteger",
                                      "VariableID=40002", "VarValue=" + std::to_string(value)}));
  // ASSERT in a void helper returns only from the helper. The failure is still recorded for the
  // calling test.
  ASSERT_EQ(run.exitCode, 0) << run.err;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A trailing newline does not add an empty last element, so "a\nb\n" gives two lines.
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool hasPresenceLine(const std::string& out) {
  // Searched anywhere in the output, so the local time that starts each text line does not need to
  // be parsed.
  return out.find("  40002  10200 variable written  ") != std::string::npos;
}

}  // namespace

TEST(MessagesCommand, FollowJsonShowsAnotherClientsWriteAndEndsCleanlyOnASignal) {
  SimProcess sim;
  // Each signal gets a fresh follower against the same simulator.
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    // The include filter lets through only what matches 40002:0, so every printed line must come
    // from sender 40002.
    Background follow(at(sim.port(), {"messages", "--follow", "--json", "--filter-type", "include",
                                      "--filter", "40002:0"}));
    // Each step writes ++value, so every printed data value lies in (100, value]. Not every write
    // needs to arrive, because writes made before the session began are missed.
    int value = 100;
    // Written until one arrives: the session starts some time after launch.
    ASSERT_TRUE(follow.until([](const std::string& out, auto&) { return !out.empty(); },
                             [&] { writePresence(sim.port(), ++value); }))
        << follow.err();
    // Exit 0 with an empty stderr means the signal was handled and the follower quit cleanly, not
    // killed.
    EXPECT_EQ(follow.stop(signal), 0);
    EXPECT_EQ(follow.err(), "");
    const std::vector<std::string> printed = lines(follow.out());
    ASSERT_FALSE(printed.empty());
    for (const std::string& line : printed) {
      const Json message = Json::parse(line);
      EXPECT_EQ(message["senderID"], 40002) << line;
      EXPECT_EQ(message["message"], kMsgVariableWritten) << line;
      EXPECT_GT(message["data"].get<int>(), 100) << line;
      EXPECT_LE(message["data"].get<int>(), value) << line;
      // UTC time with three fractional digits and a Z suffix.
      EXPECT_TRUE(std::regex_match(message["time"].get<std::string>(),
                                   std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
          << line;
    }
  }
}

TEST(MessagesCommand, FollowRenewsTheSessionWhenTheServerStartedAnew) {
  // A fixed port lets a second simulator take over the same address after the first is destroyed.
  const int port = UnusedLoopbackPort();
  const std::vector<std::string> simArgs{"--port", std::to_string(port), "--log"};
  std::optional<SimProcess> sim(std::in_place, simArgs);
  Background follow(at(port, {"messages", "--follow"}));
  // Waiting for a poll in the simulator's log ensures the follower holds a session before the
  // server goes away.
  ASSERT_TRUE(sim->waitForLine(
      [](const std::string& line) { return line.starts_with("IIPSSOAPServer.GetSessionMessages"); },
      15s));
  // reset() destroys the first simulator before emplace() starts the second. The new one knows
  // nothing of the old session, so the follower's next poll finds it lost.
  sim.reset();
  sim.emplace(simArgs);
  int value = 0;
  // A presence line proves the follower started a new session and receives messages again, not
  // merely that it survived.
  ASSERT_TRUE(follow.until([](const std::string& out, auto&) { return hasPresenceLine(out); },
                           [&] { writePresence(port, ++value); }))
      << follow.err();
  EXPECT_EQ(follow.stop(SIGINT), 0);
  EXPECT_NE(follow.err().find("the message session was lost; starting a new one"),
            std::string::npos)
      << follow.err();
}

// Scripted answers: a start, one batch with the lost marker and a text full of
// terminal controls, then nothing.
TEST(MessagesCommand, LostMarkerAndServerTextsPrintSafely) {
  // Builds one TIPSMessage item. `data` is inserted as raw XML, so each item chooses its own Data
  // type.
  auto item = [](const std::string& sender, const std::string& code, const std::string& data) {
    return R"(<item xsi:type="NS2:TIPSMessage"><TimeStamp xsi:type="xsd:dateTime">2026-01-02T03:04:05.678Z</TimeStamp><SenderID xsi:type="xsd:unsignedShort">)" +
           sender + R"(</SenderID><Message xsi:type="xsd:int">)" + code + "</Message>" + data +
           "</item>";
  };
  // The count of 2 in the array type matches the two items.
  const std::string messages =
      MessagesAnswer(item("0", "-1", R"(<Data xsi:type="xsd:int">12</Data>)") +
                         item("7", "42", "<Data xsi:type=\"xsd:string\">\x1b[2Jboom\x07</Data>"),
                     2);
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"messages"}, {"  0  -1 messages lost  12", "  7  42  \\x1b[2Jboom\\x07"}},
      {{"messages", "--json"},
       {R"({"time":"2026-01-02T03:04:05.678Z","senderID":0,"message":-1,"data":12})",
        R"({"time":"2026-01-02T03:04:05.678Z","senderID":7,"message":42,"data":"\u001b[2Jboom\u0007"})"}},
  };
  for (const Case& c : cases) {
    // The trace label is the argument count: 1 for the text form, 2 for JSON.
    SCOPED_TRACE(c.args.size());
    TestHttpServer server;
    server.Start();
    // Answers are served in the order enqueued: session start, the batch, then an empty batch.
    server.Enqueue({.body = StartAnswerWithID("s1")});
    server.Enqueue({.body = messages});
    server.Enqueue({.body = MessagesAnswer("", 0)});
    const CliRun run = runCli(at(server.Port(), c.args));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> printed = lines(run.out);
    ASSERT_EQ(printed.size(), c.expected.size()) << run.out;
    for (std::size_t i = 0; i < printed.size(); ++i) {
      if (c.args.size() == 1) {
        // The local time comes first; its form is checked, not its value.
        EXPECT_TRUE(
            std::regex_search(printed[i], std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.678)")))
            << printed[i];
        EXPECT_TRUE(printed[i].ends_with(c.expected[i])) << printed[i];
      } else {
        EXPECT_EQ(printed[i], c.expected[i]);
      }
    }
  }
}

// Once polled with SessionID="" for ever, printing nothing.
TEST(MessagesCommand, AServerThatStartsNoSessionIsAnErrorBeforeAnyPoll) {
  // An empty element and a self-closing one must both count as an empty session ID.
  for (const std::string& idElement : {std::string(R"(<return xsi:type="xsd:string"></return>)"),
                                       std::string(R"(<return xsi:type="xsd:string"/>)")}) {
    SCOPED_TRACE(idElement);
    TestHttpServer server;
    server.Start();
    server.Enqueue({.body = StartAnswer(idElement)});
    const CliRun run = runCli(at(server.Port(), {"messages"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "The server started no message session: its session ID is empty\n");
    // Only StartSession reached the server, so no poll was sent with the empty ID.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("SOAPAction"),
              "\"urn:UIPSTypes-IIPSSOAPServer#StartSession\"");
  }
}

TEST(MessagesCommand, FailuresWithoutFollowExitWithOne) {
  // Nothing listens on the port, so the connection fails: exit 1, an error message, and no output.
  const CliRun run = runCli(at(UnusedLoopbackPort(), {"messages"}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err, "");
}

TEST(MessagesCommand, BadCommandLinesExitWithTwoBeforeAnyRequest) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // The cases cover a bad filter type, a missing colon, a non-number, an empty sender, three
  // parts, a sender too large for the number type, include without any filter, an unknown option
  // after --follow, and an instance out of range.
  const Case cases[] = {
      {{"messages", "--filter-type", "both"}, "--filter-type"},
      {{"messages", "--filter", "12"}, "expected SENDER:MESSAGE, got \"12\""},
      {{"messages", "--filter", "12:x"}, "two whole numbers, got \"12:x\""},
      {{"messages", "--filter", ":5"}, "two whole numbers"},
      {{"messages", "--filter", "1:2:3"}, "two whole numbers"},
      {{"messages", "--filter", "99999999999:1"}, "two whole numbers"},
      {{"messages", "--filter-type", "include"}, "lets nothing through without a --filter"},
      {{"messages", "--follow", "--bogus"}, "--bogus"},
      {{"messages", "--instance", "70000"}, "--instance"},
  };
  for (const Case& c : cases) {
    // The trace label is the case's last argument.
    SCOPED_TRACE(c.args.back());
    // A port where nothing listens: a request would fail with 1, not 2.
    const CliRun run = runCli(at(UnusedLoopbackPort(), c.args));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // Only a substring of the error is required, so the rest of the wording may change.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}
