/*
 * Starts the pelvane-cli binary named by PELVANE_CLI with posix_spawn, sends its standard output
 * and standard error each to its own temporary file, waits for it to end, then reads both files
 * back into a CliRun. The parent reads nothing until waitpid returns, so files rather than pipes
 * keep a child with much output from blocking on a full pipe. Each Capture removes its file when
 * runCli returns.
 */
#include "CliProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pelvane::test {

namespace {

// A temporary file that the child writes one of its streams to.
class Capture {
 public:
  // mkstemp replaces the XXXXXX in place, so the name must be a writable array; a failure throws
  // before any file exists.
  Capture() {
    char name[] = "/tmp/pelvane-cli-test-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    path_ = name;
  }
  ~Capture() {
    close(fd_);
    unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

CliRun runCli(const std::vector<std::string>& args) {
  std::vector<std::string> all{PELVANE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must stay alive and unmodified until posix_spawn
  // has copied them.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  Capture out, err;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error(std::string("cannot start ") + PELVANE_CLI);

  int status = 0;
  waitpid(pid, &status, 0);
  CliRun run;
  // A child ended by a signal reports 128 plus the signal number, as shells do, so a crash never
  // reads as exit code 0, 1 or 2.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // read opens the file anew by path after the child has ended, so everything the child wrote
  // through its duplicated descriptor is seen.
  run.out = out.read();
  run.err = err.read();
  return run;
}

}  // namespace pelvane::test
