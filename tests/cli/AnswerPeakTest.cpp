// Answers shaped to build far more than their bytes: a variant or a record
// per few bytes, an array shared by many references, a line per byte, a long
// text. Whatever their shape, reading one of N bytes keeps pelvane-cli's peak
// within 8 N + 1 MiB over what an ordinary call takes, printing included;
// those that would need more are refused before they are built.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/soap/BuildBudget.h"
#include "tests/support/AmplifyingAnswers.h"
#include "tests/support/CliProcess.h"
#include "tests/support/PeakMeasured.h"
#include "tests/support/TestHttpServer.h"

namespace pelvane::test {
namespace {

CliRun callAnswered(const std::vector<std::string>& call, const std::string& answer) {
  TestHttpServer server;
  server.Start();
  server.Enqueue({.body = answer});
  std::vector<std::string> args = {"call"};
  args.insert(args.end(), call.begin(), call.end());
  args.insert(args.end(), {"--host", "127.0.0.1", "--port", std::to_string(server.Port())});
  return runCli(args);
}

TEST(AnswerPeak, AnyShapeStaysWithinEightTimesItsBytes) {
  const std::vector<std::string> objects = {"IIPSObjectManager.GetObjects", "IDs=[1]"};
  const std::vector<std::string> variable = {"IIPSVariableManager.GetVariable", "VariableID=1"};
  const std::vector<std::string> kernelDir = {"IIPSSimpleKernel.GetKernelDir"};
  struct Case {
    const char* name;
    std::vector<std::string> call;
    std::string answer;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"one variant of 1 M empty items", variable, FlatVariantAnswer(1000000), false},
      {"one variant of 200,000 texts of 30 characters", variable, FlatVariantAnswer(200000, 30),
       true},
      {"500,000 records of one unknown child", objects, TinyRecordsAnswer(500000), false},
      {"100,000 references to an array of 1,000", variable, SharedArrayAnswer(100000, 1000), false},
      {"16.8 M line breaks", objects, BlankLinesAnswer(16800000), false},
      {"a text of 20 MB", kernelDir, LongTextAnswer(20000000, 0), true},
      {"a text of 20 MB in pieces of 1,000", kernelDir, LongTextAnswer(20000000, 1000), true},
  };
  const CliRun idle = callAnswered(objects, BlankLinesAnswer(0));
  ASSERT_EQ(idle.exitCode, 0) << idle.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = callAnswered(c.call, c.answer);
    if (c.accepted) {
      EXPECT_EQ(run.exitCode, 0) << run.err.substr(0, 300);
    } else {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.starts_with(
          "Ungültige SOAP-Antwort: zu viele Werte durch Mehrfachverweise (mehr als "))
          << run.err.substr(0, 300);
    }
    const long boundKiB =
        long((c.answer.size() * BuildBudget::kPerDocumentByte + BuildBudget::kAllowance) / 1024);
    if (kPeakMeasured) {
      EXPECT_LE(run.peakRssKiB - idle.peakRssKiB, boundKiB)
          << "peak " << run.peakRssKiB << " KiB, idle " << idle.peakRssKiB << " KiB, answer "
          << c.answer.size() << " bytes";
    }
  }
}

}  // namespace
}  // namespace pelvane::test
