// Arguments too big for one command-line word, which Linux limits to
// 128 KiB: every ID of a stand-in with 65,535 objects in one GetObjects, read
// from a file and from standard input.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"

using Json = nlohmann::ordered_json;
using pelvane::test::CliRun;
using pelvane::test::runCli;
using pelvane::test::SimProcess;
using pelvane::test::TempFile;

namespace {

// The suite shares one SimProcess started with 65,535 objects, created once in SetUpTestSuite and
// deleted in TearDownTestSuite, so every test here talks to the same server.
class ArgumentFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sim_ = new SimProcess({"--objects", "65535"}); }
  static void TearDownTestSuite() {
    delete sim_;
    sim_ = nullptr;
  }

  // The connection options and the verb go in front, so the given arguments follow "call"; input
  // is handed on to runCli for the "@-" case.
  static CliRun call(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(),
                {"--host", sim_->host(), "--port", std::to_string(sim_->port()), "call"});
    return runCli(args, input);
  }

  static SimProcess* sim_;
};

SimProcess* ArgumentFile::sim_ = nullptr;

}  // namespace

TEST_F(ArgumentFile, EveryIdFromAFileOrStandardInput) {
  const CliRun list = call({"IIPSObjectManager.GetObjectList"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  const Json ids = Json::parse(list.out);
  ASSERT_EQ(ids.size(), 65535u);
  const std::string text = ids.dump();
  // The JSON of all IDs must exceed the 128 KiB a single word may hold, or the test would not show
  // that reading from a file or standard input is needed.
  ASSERT_GT(text.size(), 128u * 1024);
  const TempFile file;
  file.fill(text);

  struct Case {
    std::string argument;
    std::string input;
  };
  // "@" plus a path reads the value from that file, "@-" from standard input; both carry the same
  // array.
  const Case cases[] = {{"IDs=@" + file.path(), ""}, {"IDs=@-", text}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const CliRun run = call({"IIPSObjectManager.GetObjects", c.argument}, c.input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json objects = Json::parse(run.out);
    ASSERT_EQ(objects.size(), ids.size());
    // Records must come back in the order of the IDs sent.
    for (std::size_t i = 0; i < ids.size(); ++i)
      ASSERT_EQ(objects[i]["ObjectID"], ids[i]) << "object " << i;
  }
}
