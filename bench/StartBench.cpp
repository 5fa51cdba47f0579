// How long the console takes from process start to the settings shown in its
// window (TfrmMain::OpeningEnded), against a local pelvane-sim, set against
// the first paint of an empty QMainWindow in a bare Qt Widgets program
// (bare_window, beside this program). A second row shows what one line of text
// alone adds to that bare window. All run as child processes, in turn; each
// prints the time of its moment, the parent took the time of the spawn.
// The console child is this program run with --console: it loads the same
// libraries as `pelvane` and has as many symbols to bind at start (the test
// helpers it links add none), and it runs the same opening, so it starts as
// the console does without a hook in the product.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "bench/Measure.h"
#include "console/Application.h"
#include "console/FMain.h"
#include "tests/support/SimProcess.h"

extern char** environ;

using namespace pelvane::bench;

namespace {

constexpr int kRounds = 7;

int Console(int argc, char** argv) {
  pelvane::ServerHost = argv[2];
  pelvane::ServerPort = std::atoi(argv[3]);
  pelvane::TApplication app(argc, argv);
  pelvane::TfrmMain frm;
  QObject::connect(&frm, &pelvane::TfrmMain::OpeningEnded, &frm, [&] {
    std::printf("%.9f\n", Now());
    std::fflush(stdout);
    frm.close();
  });
  frm.show();
  return app.exec();
}

// Seconds from the spawn of `args` to the time it prints; ends the run when
// the child fails.
double Sample(std::vector<std::string> args) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const double spawned = Now();
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  char line[64] = {};
  const ssize_t n = failed ? -1 : read(out[0], line, sizeof line - 1);
  close(out[0]);
  int status = 0;
  if (!failed) waitpid(pid, &status, 0);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not get to its moment\n", argv[0]);
    std::exit(1);
  }
  return std::atof(line) - spawned;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--console") return Console(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string bare = std::filesystem::path(self).replace_filename("bare_window");
  const pelvane::test::SimProcess sim;
  const std::string port = std::to_string(sim.port());
  std::vector<double> console, window, labelled;
  for (int i = 0; i <= kRounds; ++i) {
    const double c = Sample({self, "--console", sim.host(), port});
    const double b = Sample({bare});
    const double l = Sample({bare, "--label"});
    if (i == 0) continue;  // warms the file cache
    console.push_back(c);
    window.push_back(b);
    labelled.push_back(l);
  }
  const double c = Median(console), b = Median(window), l = Median(labelled);
  const auto ms = [](double seconds) { return Format("%.1f ms", seconds * 1e3); };
  Print({"Console start to settings shown vs bare QMainWindow first paint", ms(c), ms(b), c / b,
         1.5, "wall median"});
  Print({"Bare QMainWindow with one text label vs the empty one, first paint", ms(l), ms(b), l / b,
         std::nullopt, "wall median"});
  return 0;
}
