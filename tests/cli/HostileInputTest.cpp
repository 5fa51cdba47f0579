// `pelvane-cli` against hostile input: a user's argument nested without end,
// servers that send terminal escapes and bytes that are not UTF-8, answers that
// trickle, connects that are never answered. Each ends in a clear error or in
// output that is valid UTF-8 and cannot steer the terminal.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/HostileInput.h"
#include "tests/cli/SessionAnswers.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"
#include "tests/support/TestHttpServer.h"

using Json = nlohmann::ordered_json;
using pelvane::test::CliRun;
using pelvane::test::hostileInput;
using pelvane::test::kEnvelopeOpen;
using pelvane::test::kXmlDeclaration;
using pelvane::test::runCli;
using pelvane::test::StartAnswerWithID;
using pelvane::test::TestHttpServer;
using Reply = TestHttpServer::Reply;

namespace {

const std::string kSettings = "IIPSQuillfern.GetSettings";

// Raw bytes a terminal acts on: C0 controls but the line break, DEL, and the
// C1 controls in their UTF-8 form.
bool HasTerminalControls(const std::string& text) {
  static const std::regex controls("[\\x00-\\x09\\x0b-\\x1f\\x7f]|\\xc2[\\x80-\\x9f]");
  return std::regex_search(text, controls);
}

bool IsValidUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();  // the strict handler throws on invalid UTF-8
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

std::vector<std::string> At(const TestHttpServer& server, std::vector<std::string> args) {
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(server.Port())});
  return args;
}

}  // namespace

// 12,000 nested arrays once overflowed the stack of the argument reader.
TEST(HostileInput, DeeplyNestedArgumentIsAUsageError) {
  const std::string file = std::string(PELVANE_TEST_DATA) + "/hostile/deep_variant.json";
  for (const std::string& value : {"@" + file, std::string("@-")}) {
    SCOPED_TRACE(value);
    const CliRun run =
        runCli({"call", "IIPSModule.RequestAction", "--port",
                std::to_string(pelvane::test::UnusedLoopbackPort()), "Value=" + value},
               hostileInput("deep_variant.json"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("Parameter Value: nested deeper than 100 levels"), std::string::npos)
        << run.err.substr(0, 500);
    EXPECT_EQ(run.out, "");
  }
}

TEST(HostileInput, AnswerTextsArePrintedAsValidUtf8WithoutControls) {
  TestHttpServer server;
  server.Start();
  server.Enqueue({.body = hostileInput("settings_raw_bytes.xml")});
  server.Enqueue({.body = hostileInput("settings_raw_bytes.xml")});

  const CliRun run = runCli(At(server, {"call", kSettings, "--instance", "1"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(IsValidUtf8(run.out));
  EXPECT_FALSE(HasTerminalControls(run.out)) << run.out;
  const Json settings = Json::parse(run.out);
  // Control characters are escaped, not lost: JSON reads them back.
  EXPECT_EQ(settings["SMTPHost"],
            "\x1b]0;owned\x07\x1b[2J\xc2\x9b"
            "31m\x7f");
  EXPECT_EQ(settings["User"], "J\xc3\xb6rg");
  const std::string sender = settings["Sender"];
  // What did not decode is replaced, the rest kept.
  EXPECT_TRUE(sender.starts_with("a") && sender.ends_with("d")) << sender;
  EXPECT_NE(sender.find("\xef\xbf\xbd"), std::string::npos) << sender;

  const CliRun traced = runCli(At(server, {"call", kSettings, "--instance", "1", "--trace"}));
  ASSERT_EQ(traced.exitCode, 0) << traced.err;
  EXPECT_TRUE(IsValidUtf8(traced.err));
  EXPECT_FALSE(HasTerminalControls(traced.err)) << traced.err;
  EXPECT_NE(traced.err.find("<SMTPHost xsi:type=\"xsd:string\">\\x1b]0;owned\\x07\\x1b[2J"),
            std::string::npos)
      << traced.err;
}

TEST(HostileInput, ErrorTextsFromTheServerAreEscaped) {
  TestHttpServer server;
  server.Start();
  server.Enqueue(
      {.status = 500, .reason = "Internal Server Error", .body = hostileInput("fault_escape.xml")});
  const CliRun run = runCli(At(server, {"call", kSettings, "--instance", "1"}));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsValidUtf8(run.err));
  EXPECT_EQ(run.err, "\\x1b]0;owned\\x07\\x1b[2Jdenied\\x0a10.6.6.6:6666 \xef\xbf\xbd\n");
}

// A byte every 200 ms never looks stalled; only the deadline ends the call.
TEST(HostileInput, TheTimeoutEndsATricklingAnswer) {
  TestHttpServer server;
  server.Start();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) +
                          "/soap/IIPSQuillfern - SOAPAction:"
                          "urn:UIPSModuleTypes-IIPSQuillfern#GetSettings";
  for (const bool beforeVerb : {true, false}) {
    SCOPED_TRACE(beforeVerb ? "before the verb" : "after the verb");
    server.Enqueue({.kind = Reply::Kind::Trickle, .body = std::string(1000, ' ')});
    std::vector<std::string> args{"call", kSettings, "--instance", "1"};
    args.insert(beforeVerb ? args.begin() : args.end(), {"--timeout", "1.5"});
    const CliRun run = runCli(At(server, args));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "No complete answer within 1.5 s - URL:" + url + "\n");
  }
}

// A listener whose queue is full drops further connection requests unanswered,
// as a host that has gone away does.
TEST(HostileInput, TheConnectTimeoutEndsAnUnansweredConnect) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    ::connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), size);
  }
  const std::string port = std::to_string(ntohs(address.sin_port));
  for (const bool beforeVerb : {true, false}) {
    SCOPED_TRACE(beforeVerb ? "before the verb" : "after the verb");
    std::vector<std::string> args{
        "call", "IIPSSimpleKernel.GetKernelVersion", "--host", "127.0.0.1", "--port", port};
    args.insert(beforeVerb ? args.begin() : args.end(), {"--connect-timeout", "1"});
    const CliRun run = runCli(args);
    EXPECT_EQ(run.exitCode, 1);
    // libcurl names the time it waited; the default would be 60000 ms.
    std::smatch waited;
    ASSERT_TRUE(std::regex_search(run.err, waited, std::regex("after (\\d+) (ms|milliseconds)")))
        << run.err;
    EXPECT_LT(std::stoi(waited[1]), 10000) << run.err;
  }
  for (int fd : fillers) ::close(fd);
  ::close(listener);
}

// Answers that a lenient reader would turn into made-up values: a reference to
// nothing, and a character reference to half a surrogate pair.
TEST(HostileInput, UnreadableAnswersExitOneSayingWhy) {
  const std::string answers = std::string(PELVANE_TEST_DATA) + "/../api/soap/answers/";
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"getobject_dangling_href.xml",
       "Ungültige SOAP-Antwort: Verweis auf unbekannte id \"nowhere\""},
      {"getobject_surrogate_reference.xml",
       "Zeichenverweis &#xD83D; bezeichnet kein gültiges XML-Zeichen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TestHttpServer server;
    server.Start();
    std::ifstream in(answers + c.file, std::ios::binary);
    ASSERT_TRUE(in);
    server.Enqueue({.body = std::string(std::istreambuf_iterator<char>(in), {})});
    const CliRun run = runCli(At(server, {"call", "IIPSObjectManager.GetObject", "ID=10001"}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// One server text, as a result on standard output and as a fault on standard
// error: a huge one is cut after 64 KiB, before a character, saying how much
// is left out, and the JSON stays valid; bidirectional controls, which would
// reorder the line on the terminal, are escaped.
TEST(HostileInput, LongTextsAreCutAndBidiControlsEscaped) {
  std::string huge = "x";
  for (int i = 0; i < 5'000'000; ++i) huge += "\xc3\xa9";  // é: 64 KiB falls inside one
  std::string kept = "x";
  for (int i = 0; i < 32767; ++i) kept += "\xc3\xa9";
  const std::string cut =
      kept + "... (" + std::to_string(huge.size() - kept.size()) + " more bytes)";
  const std::string bidi = "a\u202eb\u2066c\u202ad\u2069";
  struct Case {
    const char* what;
    std::string text;
    std::string printed;   // as the JSON string holds it
    std::string onStderr;  // the fault's line
  };
  const Case cases[] = {
      {"10 MB", huge, cut, cut},
      {"bidi", bidi, bidi, "a\\u202eb\\u2066c\\u202ad\\u2069"},
  };
  const std::regex bidiBytes("\xe2\x80[\xaa-\xae]|\xe2\x81[\xa6-\xa9]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestHttpServer server;
    server.Start();
    server.Enqueue({.body = StartAnswerWithID(c.text)});
    server.Enqueue({.status = 500,
                    .reason = "Internal Server Error",
                    .body = kXmlDeclaration + kEnvelopeOpen +
                            "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                            "<faultstring>" +
                            c.text +
                            "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>"});
    const CliRun result = runCli(At(server, {"call", "IIPSSOAPServer.StartSession"}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Json::parse(result.out), c.printed);
    EXPECT_FALSE(std::regex_search(result.out, bidiBytes));
    const CliRun fault = runCli(At(server, {"call", "IIPSSOAPServer.StartSession"}));
    EXPECT_EQ(fault.exitCode, 1);
    EXPECT_EQ(fault.err, c.onStderr + "\n");
  }
}
