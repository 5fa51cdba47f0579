// How long the console takes from process start to its first paint and to
// the settings shown in its window (TfrmMain::OpeningEnded), against a local
// pelvane-sim, set against the first paint of the same form in a bare Qt
// Widgets program (bare_window --form, beside this program). A row for the
// first paint of an empty QMainWindow shows what the form itself costs. All
// run as child processes, in turn; each prints the times of its moments, the
// parent took the time of the spawn.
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
#include <sstream>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "bench/FirstPaint.h"
#include "bench/Measure.h"
#include "console/Application.h"
#include "console/FMain.h"
#include "tests/support/SimProcess.h"

extern char** environ;

using namespace pelvane::bench;

namespace {

constexpr int kRounds = 11;

// Prints the time of the first paint, then that of the settings shown, once
// both have come (in whichever order).
int Console(int argc, char** argv) {
  pelvane::ServerHost = argv[2];
  pelvane::ServerPort = std::atoi(argv[3]);
  pelvane::TApplication app(argc, argv);
  pelvane::TfrmMain frm;
  double painted = 0, shown = 0;
  const auto endWhenBoth = [&] {
    if (painted == 0 || shown == 0) return;
    std::printf("%.9f\n%.9f\n", painted, shown);
    std::fflush(stdout);
    frm.close();
  };
  const FirstPaint paint(frm, [&](double time) {
    painted = time;
    endWhenBoth();
  });
  QObject::connect(&frm, &pelvane::TfrmMain::OpeningEnded, &frm, [&] {
    if (shown != 0) return;
    shown = Now();
    endWhenBoth();
  });
  frm.show();
  return app.exec();
}

// Seconds from the spawn of `args` to each time it prints; ends the run when
// the child fails or prints fewer than `moments` times.
std::vector<double> Sample(std::vector<std::string> args, std::size_t moments) {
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
  std::string text;
  char chunk[256];
  for (ssize_t n; !failed && (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, n);
  close(out[0]);
  int status = 0;
  if (!failed) waitpid(pid, &status, 0);
  std::vector<double> seconds;
  std::istringstream lines(text);
  for (double time; lines >> time;) seconds.push_back(time - spawned);
  if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || seconds.size() != moments) {
    std::fprintf(stderr, "%s did not get to its moments\n", argv[0]);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--console") return Console(argc, argv);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string bare = std::filesystem::path(self).replace_filename("bare_window");
  const pelvane::test::SimProcess sim;
  const std::string port = std::to_string(sim.port());
  std::vector<double> painted, shown, form, empty;
  for (int i = 0; i <= kRounds; ++i) {
    const std::vector<double> console = Sample({self, "--console", sim.host(), port}, 2);
    const double f = Sample({bare, "--form"}, 1)[0];
    const double e = Sample({bare}, 1)[0];
    if (i == 0) continue;  // warms the file cache
    painted.push_back(console[0]);
    shown.push_back(console[1]);
    form.push_back(f);
    empty.push_back(e);
  }
  const double p = Median(painted), s = Median(shown), f = Median(form), e = Median(empty);
  const auto ms = [](double seconds) { return Format("%.1f ms", seconds * 1e3); };
  Print({"Console start to first paint vs its form in a bare program, first paint", ms(p), ms(f),
         p / f, 1.3, "wall median"});
  Print({"Console start to settings shown vs its form in a bare program, first paint", ms(s), ms(f),
         s / f, 1.8, "wall median"});
  Print({"The form in a bare program vs an empty QMainWindow, first paint", ms(f), ms(e), f / e,
         std::nullopt, "wall median"});
  return 0;
}
