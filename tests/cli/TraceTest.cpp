// --trace: every verb that talks to the server shows its exchanges under the
// same headings, with the text as it went over the wire made safe to print.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/SessionAnswers.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestHttpServer.h"

using namespace pelvane::test;

namespace {

std::vector<std::string> tracedAt(int port, std::vector<std::string> args) {
  // Connection options and --trace go after the verb's arguments. The vector is taken by value.
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(port), "--trace"});
  return args;
}

// Keeps only lines starting with "--- ", so the checks compare the sequence of headings and ignore
// bodies.
std::vector<std::string> headings(const std::string& trace) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("--- ")) out.push_back(line);
  return out;
}

// The heading names the full URL and the SOAPAction of each request to the session service.
std::string requestHeading(int port, const std::string& operation) {
  return "--- request to http://127.0.0.1:" + std::to_string(port) +
         "/soap/IIPSSOAPServer (SOAPAction urn:UIPSTypes-IIPSSOAPServer#" + operation + ")";
}

}  // namespace

TEST(Trace, EveryVerbShowsARequestAnAnswerAndAFailedConnectionAlike) {
  const std::vector<std::string> verbs[] = {{"call", "IIPSSOAPServer.StartSession"}, {"messages"}};
  for (const std::vector<std::string>& verb : verbs) {
    SCOPED_TRACE(verb[0]);
    TestHttpServer server;
    server.Start();
    // Three answers are queued: `call` uses only the first, while `messages` uses all three, one
    // start and two polls.
    server.Enqueue({.body = StartAnswerWithID("s1")});
    server.Enqueue({.body = MessagesAnswer("", 0)});
    server.Enqueue({.body = MessagesAnswer("", 0)});
    const CliRun answered = runCli(tracedAt(server.Port(), verb));
    ASSERT_EQ(answered.exitCode, 0) << answered.err;
    std::vector<std::string> expected{requestHeading(server.Port(), "StartSession"), "--- answer"};
    if (verb[0] == "messages")
      for (int poll = 0; poll < 2; ++poll)
        expected.insert(expected.end(),
                        {requestHeading(server.Port(), "GetSessionMessages"), "--- answer"});
    EXPECT_EQ(headings(answered.err), expected) << answered.err;
    EXPECT_NE(answered.err.find("<NS1:StartSession xmlns:NS1=\"urn:UIPSTypes-IIPSSOAPServer\""),
              std::string::npos)
        << answered.err;

    // With nothing listening, the request heading still prints, followed by "--- no answer"
    // instead of an answer.
    const int closed = UnusedLoopbackPort();
    const CliRun refused = runCli(tracedAt(closed, verb));
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_EQ(headings(refused.err),
              (std::vector<std::string>{requestHeading(closed, "StartSession"), "--- no answer"}))
        << refused.err;
  }
}

// CR LF and a trailing CR LF show as plain newlines, a lone CR shows as \x0d, a tab stays, and ESC
// shows as \x1b. Everything after the answer heading must equal `shown`, so nothing may follow the
// body.
TEST(Trace, CrLfLineEndsShowAsLineEndsAndOtherControlsEscaped) {
  const std::string answer =
      kXmlDeclaration + "\r\n" + kEnvelopeOpen +
      "\r\n<SOAP-ENV:Body>\r<NS1:StartSessionResponse "
      "xmlns:NS1=\"urn:UIPSTypes-IIPSSOAPServer\">\t<return "
      "xsi:type=\"xsd:string\">s\x1b[2J1</return></NS1:StartSessionResponse>\r\n"
      "</SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
  const std::string shown =
      kXmlDeclaration + "\n" + kEnvelopeOpen +
      "\n<SOAP-ENV:Body>\\x0d<NS1:StartSessionResponse "
      "xmlns:NS1=\"urn:UIPSTypes-IIPSSOAPServer\">\t<return "
      "xsi:type=\"xsd:string\">s\\x1b[2J1</return></NS1:StartSessionResponse>\n"
      "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
  TestHttpServer server;
  server.Start();
  server.Enqueue({.body = answer});
  const CliRun run = runCli(tracedAt(server.Port(), {"call", "IIPSSOAPServer.StartSession"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string heading = "--- answer\n";
  const std::size_t at = run.err.find(heading);
  ASSERT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.substr(at + heading.size()), shown);
}

// The password, in the request that sets it and in the answer that reads it,
// shows only when asked for; the result itself is what the user asked for.
TEST(Trace, PasswordsAreMaskedUnlessShowSecrets) {
  SimProcess sim;
  const std::vector<std::string> at = {"--host",     sim.host(),
                                       "--port",     std::to_string(sim.port()),
                                       "--instance", std::to_string(kSimQuillfernInstance),
                                       "--trace"};
  const auto call = [&](std::vector<std::string> args, bool showSecrets) {
    args.insert(args.end(), at.begin(), at.end());
    if (showSecrets) args.push_back("--show-secrets");
    return runCli(args);
  };
  // Each round sets the settings and reads them back. The user name always appears in the trace,
  // while the Pass element shows either the real value or six asterisks, never both.
  for (const bool showSecrets : {false, true}) {
    SCOPED_TRACE(showSecrets ? "--show-secrets" : "masked");
    const CliRun set =
        call({"call", "IIPSQuillfern.SetSettings", R"(Settings={"User": "jo", "Pass": "hunter2"})"},
             showSecrets);
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const CliRun get = call({"call", "IIPSQuillfern.GetSettings"}, showSecrets);
    ASSERT_EQ(get.exitCode, 0) << get.err;
    // stdout holds the real password in both rounds, because masking applies only to the trace.
    EXPECT_NE(get.out.find("\"Pass\": \"hunter2\""), std::string::npos) << get.out;
    for (const CliRun* run : {&set, &get}) {
      EXPECT_NE(run->err.find(">jo</User>"), std::string::npos) << run->err;
      EXPECT_EQ(run->err.find(">hunter2</Pass>") != std::string::npos, showSecrets) << run->err;
      EXPECT_EQ(run->err.find(">******</Pass>") != std::string::npos, !showSecrets) << run->err;
    }
  }
}
