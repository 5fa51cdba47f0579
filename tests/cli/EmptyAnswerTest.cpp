// A server that answers a call with a success and no body (KDSoap's answers
// an operation without result so): pelvane-cli takes it for the call's end
// when the operation has nothing to send back, and for a broken answer
// otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/CliProcess.h"
#include "tests/support/TestHttpServer.h"

using namespace pelvane::test;

namespace {

using Reply = TestHttpServer::Reply;

// A case sends one answer with the given status line and an empty body for the call, and names the
// exit code the CLI must end with.
struct Case {
  const char* name;
  std::vector<std::string> call;  // after "call"
  int status;
  const char* reason;
  int exitCode;
};

// Failure messages and parameter listings then show the case name rather than the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// kVoid calls an operation without result, kResult one with a result, and kVarParameter one that
// returns nothing but must send its ExecuteInfo back.
const std::vector<std::string> kVoid = {"IIPSObjectManager.SetName", "ID=12", "Name_=\"x\""};
const std::vector<std::string> kResult = {"IIPSSimpleKernel.GetKernelVersion"};
const std::vector<std::string> kVarParameter = {"IIPSScriptEngine.ExecuteScriptEx", "ScriptID=12",
                                                "Sender=\"x\"", "DoWait=true", "ExecuteInfo=null"};

class EmptyAnswer : public ::testing::TestWithParam<Case> {};

TEST_P(EmptyAnswer, EndsTheCallOnlyWhenThereIsNothingToSendBack) {
  const Case& c = GetParam();
  TestHttpServer server;
  Reply reply{.status = c.status, .reason = c.reason, .headers = {}, .body = ""};
  server.Enqueue(reply);
  server.Start();
  std::vector<std::string> args{"call"};
  args.insert(args.end(), c.call.begin(), c.call.end());
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(server.Port())});
  const CliRun run = runCli(args);
  EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
  // Exactly one request must reach the server, whatever the outcome.
  ASSERT_EQ(server.Requests().size(), 1u);
  if (c.exitCode == 0) {
    // A void call ended by an empty success prints JSON null and nothing on standard error.
    EXPECT_EQ(run.out, "null\n");
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err, "");
  }
}

// Statuses 204, 200 and 202 end a void call; 500 fails even for one, and an empty body fails
// wherever a result or an out value is expected. The last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Answers, EmptyAnswer,
    ::testing::Values(Case{"NoContentForAVoidOperation", kVoid, 204, "No Content", 0},
                      Case{"EmptyOkForAVoidOperation", kVoid, 200, "OK", 0},
                      Case{"EmptyAcceptedForAVoidOperation", kVoid, 202, "Accepted", 0},
                      Case{"EmptyServerErrorForAVoidOperation", kVoid, 500, "Error", 1},
                      Case{"NoContentForAResult", kResult, 204, "No Content", 1},
                      Case{"EmptyOkForAResult", kResult, 200, "OK", 1},
                      Case{"NoContentForAVarParameter", kVarParameter, 204, "No Content", 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
