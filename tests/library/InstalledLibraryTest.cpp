// The library as a user outside this tree gets it: installed into a prefix
// of its own (`cmake --install --component dev`), its headers complete and
// free of the parser inside, found by pkg-config, and the example in
// examples/consumer built against that prefix alone and run against two
// stand-ins at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/Connection.h"
#include "tests/support/CliProcess.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using namespace pelvane::test;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so the
// searches that follow fail instead of throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a step of the set-up; what went wrong, or nothing.
std::string step(const std::vector<std::string>& args) {
  const CliRun run = runProgram(args.front(), {args.begin() + 1, args.end()});
  if (run.exitCode == 0) return {};
  // Every step here runs cmake, so args[1] names the subcommand, as in "cmake --install failed:".
  return "cmake " + args[1] + " failed:\n" + run.out + run.err;
}

class InstalledLibrary : public ::testing::Test {
 protected:
  // One install and one build of the example for all the cases: both take a
  // while.
  static void SetUpTestSuite() {
    // The process ID in the name keeps concurrent runs apart; remove_all clears anything left
    // under the same name.
    root_ = fs::temp_directory_path() / ("pelvane-installed-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // First installs the dev component into the prefix. Then it configures the example with only
    // that prefix on CMAKE_PREFIX_PATH, exporting the compile commands that a later case reads,
    // and finally builds it.
    const std::vector<std::vector<std::string>> steps = {
        {PELVANE_CMAKE, "--install", PELVANE_BUILD_DIR, "--component", "dev", "--prefix",
         prefix().string()},
        {PELVANE_CMAKE, "-S", PELVANE_SOURCE_DIR "/examples/consumer", "-B",
         (root_ / "consumer").string(), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_CXX_COMPILER=" PELVANE_CXX, "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON",
         "-DCMAKE_PREFIX_PATH=" + prefix().string()},
        {PELVANE_CMAKE, "--build", (root_ / "consumer").string()}};
    // Each step needs the ones before it, so the first error stops the set-up. The error is kept
    // so that SetUp fails every case with its text.
    for (const auto& args : steps)
      if (setUpError_ = step(args); !setUpError_.empty()) return;
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  // Fails each case with the set-up error text when any step of the suite's set-up failed.
  void SetUp() override { ASSERT_EQ(setUpError_, ""); }

  static fs::path prefix() { return root_ / "prefix"; }
  static fs::path includes() { return prefix() / "include" / "pelvane"; }

  static inline fs::path root_;
  static inline std::string setUpError_;
};

}  // namespace

TEST_F(InstalledLibrary, PublicHeadersAreThereAndIncludeOnlyEachOther) {
  for (const char* header : {"api/Connection.h", "api/UIPSKernel.h", "api/UIPSRio.h",
                             "api/UIPSQuillfern.h", "api/soap/Errors.h", "api/soap/Trace.h",
                             "api/MessageSessionClient.h", "api/Defaults.h", "api/Version.h"})
    EXPECT_TRUE(fs::is_regular_file(includes() / header)) << header;
  for (const char* internal : {"api/soap/Decoder.h", "api/soap/Encoder.h", "api/soap/XmlNames.h"})
    EXPECT_FALSE(fs::exists(includes() / internal)) << internal;

  // Captures the path of each quoted include; angle-bracket includes of other libraries are not
  // checked.
  const std::regex quoted(R"re(^\s*#\s*include\s*"([^"]+)")re");
  int headers = 0;
  for (const auto& entry : fs::recursive_directory_iterator(prefix() / "include")) {
    if (!entry.is_regular_file()) continue;
    ++headers;
    std::istringstream lines(readFile(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch include;
      if (std::regex_search(line, include, quoted)) {
        // Each quoted include is resolved against include/pelvane, not against the including
        // file's own directory.
        EXPECT_TRUE(fs::is_regular_file(includes() / include[1].str()))
            << entry.path() << " includes " << include[1] << ", which is not installed";
      }
      // No installed line may mention the XML parser, so that users need none of its headers.
      EXPECT_EQ(line.find("pugi"), std::string::npos) << entry.path() << ": " << line;
    }
  }
  // Guards against an empty or partial install, in which the loop above would pass with nothing
  // checked.
  EXPECT_GT(headers, 30);
}

TEST_F(InstalledLibrary, PackageFilesNameThePrefixAndNothingOfTheBuildTree) {
  const fs::path cmakeDir = prefix() / "lib" / "cmake" / "Pelvane";
  for (const char* file :
       {"PelvaneConfig.cmake", "PelvaneConfigVersion.cmake", "PelvaneTargets.cmake"})
    ASSERT_TRUE(fs::is_regular_file(cmakeDir / file)) << file;
  const std::string targets = readFile(cmakeDir / "PelvaneTargets.cmake");
  EXPECT_NE(targets.find("Pelvane::api"), std::string::npos);
  // The exported targets must carry no setting of the internal XML parser.
  EXPECT_EQ(targets.find("PUGIXML"), std::string::npos) << "the parser's settings are exported";
  EXPECT_EQ(targets.find(PELVANE_SOURCE_DIR), std::string::npos);

  ::setenv("PKG_CONFIG_PATH", (prefix() / "lib" / "pkgconfig").c_str(), 1);
  const CliRun flags = runProgram(PELVANE_PKG_CONFIG, {"--cflags", "--libs", "pelvane"});
  ASSERT_EQ(flags.exitCode, 0) << flags.err;
  // The file finds the prefix from where it lies ("<prefix>/lib/pkgconfig/../..").
  std::istringstream words(flags.out);
  std::vector<fs::path> paths;
  for (std::string word; words >> word;)
    if (word.starts_with("-I") && word.ends_with("include/pelvane"))
      paths.push_back(fs::canonical(word.substr(2)));
  // Exactly one such include path must be present, and it must be the installed one.
  EXPECT_EQ(paths, std::vector<fs::path>{fs::canonical(includes())}) << flags.out;
  EXPECT_NE(flags.out.find("-lpelvane_api"), std::string::npos) << flags.out;
  const CliRun version = runProgram(PELVANE_PKG_CONFIG, {"--modversion", "pelvane"});
  EXPECT_EQ(version.out, PELVANE_VERSION "\n");
}

TEST_F(InstalledLibrary, ExampleIsCompiledWithNoPathIntoThisTree) {
  // This file exists only because the configure step set CMAKE_EXPORT_COMPILE_COMMANDS=ON.
  const std::string commands = readFile(root_ / "consumer" / "compile_commands.json");
  ASSERT_NE(commands.find("main.cpp"), std::string::npos);
  EXPECT_NE(commands.find(includes().string()), std::string::npos) << commands;
  EXPECT_EQ(commands.find(PELVANE_BUILD_DIR), std::string::npos) << commands;
  // The example's own source lies in the tree; no include path may.
  EXPECT_EQ(commands.find("-I" PELVANE_SOURCE_DIR), std::string::npos) << commands;
  EXPECT_EQ(commands.find("-isystem " PELVANE_SOURCE_DIR), std::string::npos) << commands;
}

TEST_F(InstalledLibrary, ExampleAsksTwoStandInsAndPrintsALineForEach) {
  SimProcess small;
  // With 300 objects, the second server's line differs from the first's.
  SimProcess large({"--objects", "300"});
  std::vector<std::string> arguments;
  std::string expected;
  for (const SimProcess* sim : {&small, &large}) {
    const TConnection server(TServerTarget{.host = sim->host(), .port = sim->port()});
    const std::shared_ptr<IIPSKernel> kernel = server.Kernel();
    arguments.push_back(server.Target().HostPort());
    // The expected line is "HOST:PORT: kernel version V, N objects", computed here through the
    // library in this process.
    expected += server.Target().HostPort() + ": kernel version " +
                std::to_string(kernel->GetSimpleKernel()->GetKernelVersion()) + ", " +
                std::to_string(kernel->GetObjectManager()->GetObjectList().size()) + " objects\n";
  }
  const CliRun run = runProgram((root_ / "consumer" / "consumer").string(), arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, expected);

  // A server that is gone is named with its failure; the other still answers.
  large.stop();
  const CliRun half = runProgram((root_ / "consumer" / "consumer").string(), arguments);
  EXPECT_EQ(half.exitCode, 1);
  // Only the first server's line remains on standard output.
  EXPECT_EQ(half.out, expected.substr(0, expected.find('\n') + 1));
  // rfind with start 0 tests for a prefix: the error text must begin with the stopped server's
  // "HOST:PORT: ".
  EXPECT_EQ(half.err.rfind(arguments[1] + ": ", 0), 0u) << half.err;
}
