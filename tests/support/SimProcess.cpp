/*
 * Starts pelvane-sim, or a given binary, with fork and execv; its stdout and stderr share one
 * pipe, which a reader thread splits into lines. The constructor fills in default options, then
 * waits in waitForLine for the listening line and takes the port from it. lines_, outputClosed_
 * and changed_ are shared between the reader thread and callers under mutex_. stop signals and
 * reaps the child, joins the reader and caches the exit code, so the destructor's call after an
 * earlier stop returns at once.
 */
#include "tests/support/SimProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace pelvane::test {

namespace {

constexpr std::string_view kListening = "pelvane-sim listening on ";

bool has(const std::vector<std::string>& args, const std::string& option) {
  return std::find(args.begin(), args.end(), option) != args.end();
}

}  // namespace

SimProcess::SimProcess(std::vector<std::string> extraArgs)
    : SimProcess(std::move(extraArgs), PELVANE_SIM) {}

SimProcess::SimProcess(std::vector<std::string> extraArgs, std::string binary) {
  std::vector<std::string> args{binary};
  // Defaults are added only for options the caller did not pass; the caller's arguments come after
  // them.
  if (!has(extraArgs, "--port")) args.insert(args.end(), {"--port", "0"});
  if (!has(extraArgs, "--bind")) args.insert(args.end(), {"--bind", host_});
  if (!has(extraArgs, "--discovery-port") && !has(extraArgs, "--no-discovery"))
    args.emplace_back("--no-discovery");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  // host_ ends up as the value of the last --bind, so a caller's --bind replaces the default in
  // origin() and url(). A trailing --bind with no value is ignored.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--bind") host_ = args[i + 1];
  if (has(args, "--tls-cert")) scheme_ = "https";

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  // O_CLOEXEC keeps the original pipe ends out of the executed program; the dup2 copies in the
  // child do not carry the flag, so they survive execv.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; the child leaves with 127 without running the parent's exit
    // handlers.
    _exit(127);
  }
  // Once the parent's write end is closed, the reader sees end of file when the child and its
  // copies of the pipe are gone.
  close(out[1]);
  reader_ = std::thread([this, fd = out[0]] { readOutput(fd); });

  const auto line = waitForLine([](const std::string& l) { return l.starts_with(kListening); },
                                std::chrono::seconds(20));
  if (!line) {
    // A constructor that throws gets no destructor call, so the child is stopped and the reader
    // joined here before throwing.
    stop();
    std::string output;
    for (const std::string& l : lines()) output += "\n  " + l;
    throw std::runtime_error("pelvane-sim did not start:" + output);
  }
  // The port is the number after the last colon of the listening line.
  port_ = std::stoi(line->substr(line->rfind(':') + 1));
}

SimProcess::~SimProcess() {
  stop();
}

std::string SimProcess::origin() const {
  return scheme_ + "://" + host_ + ":" + std::to_string(port_);
}

std::string SimProcess::url(const std::string& service) const {
  return origin() + "/soap/" + service;
}

long SimProcess::statusKiB(std::string_view field) const {
  const std::string file = "/proc/" + std::to_string(pid_) + "/status";
  std::ifstream status(file);
  // The field name must be followed directly by ':', so "VmRSS" cannot match a longer name. stol
  // skips the spaces and stops before " kB".
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stol(line.substr(field.size() + 1));
  throw std::runtime_error("no " + std::string(field) + " in " + file);
}

long SimProcess::peakRssKiB() const {
  return statusKiB("VmHWM");
}

long SimProcess::rssKiB() const {
  return statusKiB("VmRSS");
}

void SimProcess::readOutput(int fd) {
  std::string pending;
  char buffer[4096];
  ssize_t n;
  // A read interrupted by a signal is retried; the loop ends at end of file or any other error.
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
    if (n < 0) continue;
    pending.append(buffer, std::size_t(n));
    std::size_t eol;
    while ((eol = pending.find('\n')) != std::string::npos) {
      // Each complete line is published under the lock, and waiters are woken to scan it.
      std::lock_guard lock(mutex_);
      lines_.push_back(pending.substr(0, eol));
      pending.erase(0, eol + 1);
      changed_.notify_all();
    }
  }
  close(fd);
  std::lock_guard lock(mutex_);
  // A final line without a newline is kept too, and outputClosed_ tells waiters that nothing more
  // will come.
  if (!pending.empty()) lines_.push_back(pending);
  outputClosed_ = true;
  changed_.notify_all();
}

std::vector<std::string> SimProcess::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::optional<std::string> SimProcess::waitForLine(
    const std::function<bool(const std::string&)>& match, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // `seen` makes each line tested once, even across spurious or repeated wakeups.
  std::size_t seen = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    for (; seen < lines_.size(); ++seen)
      if (match(lines_[seen])) return lines_[seen];
    // After the output has closed or the deadline has passed, one last scan catches lines added
    // during the wait before giving up.
    if (outputClosed_ || changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
      for (; seen < lines_.size(); ++seen)
        if (match(lines_[seen])) return lines_[seen];
      return std::nullopt;
    }
  }
}

int SimProcess::stop(int signal) {
  // The cached code makes repeated calls return the same value; pid_ <= 0 means no child was ever
  // started.
  if (exitCode_) return *exitCode_;
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls every 5 ms with WNOHANG. After 10 s it sends SIGKILL and waits without a limit.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Joined only after the child is reaped, because the reader ends only when the pipe reaches end
  // of file.
  if (reader_.joinable()) reader_.join();
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return *exitCode_;
}

int UnusedLoopbackPort() {
  // Binding to port 0 lets the kernel pick a free port, which is read back; the port is released
  // again when the socket closes.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace pelvane::test
