// Runs another SOAP stack's server for a test: a child process that binds a
// free loopback port and names it in a line of its output with
// "http://127.0.0.1:PORT"; stopped with SIGTERM when the object dies.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/CliProcess.h"

namespace pelvane::test {

class PeerServer {
 public:
  // Starts `argv` and waits for that line; fails with std::runtime_error,
  // quoting what the process printed, when it ends or prints none.
  explicit PeerServer(std::vector<std::string> argv);
  ~PeerServer();
  PeerServer(const PeerServer&) = delete;
  PeerServer& operator=(const PeerServer&) = delete;

  int port() const { return port_; }
  // Everything the process printed so far (standard output and error).
  std::string output() const { return output_.read(); }

 private:
  TempFile output_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace pelvane::test
