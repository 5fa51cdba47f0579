// How long the console takes to end when it is closed while a call hangs:
// from the close request to the end of the process. Goal: under a second.
//
// Each sample runs the console in a child process (this program again, with
// --child) against a stand-in that never answers GetClients. The child opens
// the window, starts a clients refresh, and once that call is in flight
// prints the time and closes the window; the parent takes the time at which
// the child has ended.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "bench/Measure.h"
#include "console/Application.h"
#include "console/FMain.h"
#include "tests/support/SimProcess.h"

extern char** environ;

namespace {

constexpr int kSamples = 7;
constexpr double kGoalSeconds = 1.0;

int Child(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  pelvane::ServerHost = argv[2];
  pelvane::ServerPort = std::atoi(argv[3]);
  pelvane::TApplication app(argc, argv);
  pelvane::TfrmMain frm;
  QObject::connect(&frm, &pelvane::TfrmMain::OpeningEnded, &frm, [&] {
    QMetaObject::invokeMethod(&frm, "ClientlistUpdateTimer", Qt::QueuedConnection);
    QTimer::singleShot(300, &frm, [&] {
      std::printf("%.9f\n", pelvane::bench::Now());
      std::fflush(stdout);
      frm.close();
    });
  });
  frm.show();
  app.exec();
  return 0;
}

// One sample: seconds from the child's close request to its end, or a
// negative value when the child did not get that far.
double Sample(const std::string& self, const pelvane::test::SimProcess& sim) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string port = std::to_string(sim.port());
  std::vector<char*> args{const_cast<char*>(self.c_str()), const_cast<char*>("--child"),
                          const_cast<char*>(sim.host().c_str()), const_cast<char*>(port.c_str()),
                          nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return -1;
  }
  char line[64] = {};
  const ssize_t n = read(out[0], line, sizeof line - 1);
  int status = 0;
  waitpid(pid, &status, 0);
  const double ended = pelvane::bench::Now();
  close(out[0]);
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return ended - std::atof(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--child") return Child(argc, argv);

  const pelvane::test::SimProcess sim({"--inject-delay", "3600000", "--inject-op", "GetClients"});
  std::vector<double> seconds;
  for (int i = 0; i < kSamples; ++i) {
    const double s = Sample("/proc/self/exe", sim);
    if (s < 0) {
      std::fprintf(stderr, "sample %d: the console did not run to its end\n", i);
      return 1;
    }
    seconds.push_back(s);
  }
  const double median = pelvane::bench::Median(seconds);
  pelvane::bench::Print({"Close during a stalled call to the console's end",
                         pelvane::bench::Format("%.3f s", median), "-", median, kGoalSeconds,
                         "wall median"});
  return 0;
}
