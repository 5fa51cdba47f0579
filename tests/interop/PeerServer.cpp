#include "tests/interop/PeerServer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <stdexcept>
#include <thread>

namespace pelvane::test {

PeerServer::PeerServer(std::vector<std::string> args) {
  std::vector<char*> argv;
  // These pointers point into `args`, which stays alive through execv and is also used for the
  // error text.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // output_ exists before the fork, so the child writes to the same file that the parent reads.
    dup2(output_.fd(), STDOUT_FILENO);
    dup2(output_.fd(), STDERR_FILENO);
    execv(argv[0], argv.data());
    // This exit is reached only if execv fails; the polling loop then sees the child exit.
    _exit(127);
  }

  static const std::regex listening(R"(http://127\.0\.0\.1:(\d+))");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The match points into `printed`, which must outlive it.
  std::string printed;
  std::smatch m;
  while (printed = output(), !std::regex_search(printed, m, listening)) {
    int status = 0;
    // Gives up when the child has exited or 20 seconds have passed, whichever comes first.
    if (waitpid(pid_, &status, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
      if (kill(pid_, SIGKILL) == 0) waitpid(pid_, &status, 0);
      pid_ = -1;
      throw std::runtime_error(args[0] + " did not start serving:\n" + output());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  port_ = std::stoi(m[1]);
}

PeerServer::~PeerServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

}  // namespace pelvane::test
