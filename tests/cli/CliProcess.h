// Runs the built pelvane-cli as a child process and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace pelvane::test {

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

CliRun runCli(const std::vector<std::string>& args);

}  // namespace pelvane::test
