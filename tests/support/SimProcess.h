// Runs pelvane-sim as a child process for a test: started on a free loopback
// port, its output lines collected, stopped with SIGTERM when the object
// dies. Independent of any test framework.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pelvane::test {

// The instance ID of the Quillfern module the stand-in starts with.
constexpr uint16_t kSimQuillfernInstance = 23456;

class SimProcess {
 public:
  // Starts the stand-in with `extraArgs` and waits for its listening line.
  // Unless the arguments say otherwise it gets "--port 0", "--bind 127.0.0.1"
  // and "--no-discovery" (so that tests running side by side do not answer
  // each other's searches). Fails with std::runtime_error when it does not
  // come up. Its line is the sign of readiness, not a request, so a stand-in
  // with --tls-cert or --user is waited for alike.
  explicit SimProcess(std::vector<std::string> extraArgs = {});
  // The same with another program in place of the built pelvane-sim, such as
  // a wrapper that runs it.
  SimProcess(std::vector<std::string> extraArgs, std::string binary);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  int port() const { return port_; }
  const std::string& host() const { return host_; }
  // "http://<host>:<port>", or https when started with --tls-cert.
  std::string origin() const;
  // origin() + "/soap/<service>"
  std::string url(const std::string& service) const;
  pid_t pid() const { return pid_; }

  // The most memory the process has held resident so far, and what it holds
  // now, in KiB (VmHWM and VmRSS of /proc/<pid>/status). Fail with
  // std::runtime_error when they cannot be read, e.g. after it ended.
  long peakRssKiB() const;
  long rssKiB() const;

  // Every line the process printed so far (stdout and stderr), in order.
  std::vector<std::string> lines() const;
  // Waits until a printed line satisfies `match` and returns it; empty after
  // `timeout`.
  std::optional<std::string> waitForLine(
      const std::function<bool(const std::string&)>& match,
      std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Sends `signal` (SIGTERM by default) and waits for the process to end;
  // kills it when it does not end within 10 s. Returns its exit code, or 128
  // plus the signal that ended it. Further calls return the same value.
  int stop(int signal = SIGTERM);

 private:
  void readOutput(int fd);
  long statusKiB(std::string_view field) const;

  std::string host_ = "127.0.0.1";
  std::string scheme_ = "http";
  int port_ = 0;
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool outputClosed_ = false;
};

// A loopback TCP port where nothing listens (bound once, then given up).
int UnusedLoopbackPort();

}  // namespace pelvane::test
