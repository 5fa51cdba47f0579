// Answers of a few hundred kilobytes whose list items all refer to one long
// shared value once made pelvane-cli build gigabytes. They end in a clear
// error while the program stays small.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/AmplifyingAnswers.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestHttpServer.h"

namespace pelvane::test {
namespace {

constexpr long kPeakLimitKiB = 300 * 1024;

TEST(SharedReferences, AmplifyingAnswersFailClearlyAndStaySmall) {
  struct Case {
    const char* name;
    std::string operation;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"records, 150 KB", "IIPSObjectManager.GetObjects", SharedRecordAnswer(5000, 65536)},
      {"strings, 270 KB", "IIPSModuleLoader.GetLibraryList", SharedStringAnswer(10000, 100000)},
      {"two levels, 1.25 MB", "IIPSObjectManager.GetObjects",
       SharedRecordOfSharedTextsAnswer(70000, 65536)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server;
    server.Start();
    server.Enqueue({.body = c.answer});
    const CliRun run = runCli(
        {"call", c.operation, "--host", "127.0.0.1", "--port", std::to_string(server.Port())});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes printed";
    EXPECT_TRUE(run.err.starts_with(
        "Ungültige SOAP-Antwort: zu viele Werte durch Mehrfachverweise (mehr als "))
        << run.err.substr(0, 300);
    EXPECT_LT(run.peakRssKiB, kPeakLimitKiB);
  }
}

}  // namespace
}  // namespace pelvane::test
