/*
 * Runs a program as a child process whose standard input, output and error are temporary files,
 * then reports its exit code, both outputs and its peak memory. TempFile creates a unique file and
 * removes it when the object is destroyed. runProgram writes the input and rewinds it before
 * spawning, so the child reads from the start. It reads the output files back only after the child
 * has been reaped.
 */
#include "tests/support/CliProcess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pelvane::test {

TempFile::TempFile() {
  // mkstemp replaces the XXXXXX in place, so `name` then holds the path that was actually created.
  char name[] = "/tmp/pelvane-cli-test-XXXXXX";
  fd_ = mkstemp(name);
  if (fd_ < 0) throw std::runtime_error("mkstemp failed");
  path_ = name;
}

TempFile::~TempFile() {
  close(fd_);
  unlink(path_.c_str());
}

void TempFile::fill(const std::string& text) const {
  // The child inherits this open file description through dup2 and shares its offset; without the
  // rewind it would start reading at the end and see no input.
  if (write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      lseek(fd_, 0, SEEK_SET) != 0)
    throw std::runtime_error("cannot write " + path_);
}

std::string TempFile::read() const {
  // Reads by path through a fresh stream, so the offset of fd_ does not matter here.
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CliRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& input) {
  std::vector<std::string> all{binary};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, which must stay alive and unchanged until posix_spawn
  // returns.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  TempFile in, out, err;
  in.fill(input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.fd(), STDERR_FILENO);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so `binary` must be a path to the program.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + binary);

  int status = 0;
  rusage usage{};
  // Blocks with no timeout. ru_maxrss is in kilobytes on Linux.
  wait4(pid, &status, 0, &usage);
  CliRun run;
  run.peakRssKiB = usage.ru_maxrss;
  // A child ended by a signal reports 128 plus its number, e.g. SIGKILL (9) gives 137.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = out.read();
  run.err = err.read();
  return run;
}

CliRun runCli(const std::vector<std::string>& args, const std::string& input) {
  return runProgram(PELVANE_CLI, args, input);
}

}  // namespace pelvane::test
