// Runs the built pelvane-cli (or another program) as a child process and
// collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace pelvane::test {

// A temporary file, removed again with the object.
class TempFile {
 public:
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Writes `text` and rewinds, for a child to read.
  void fill(const std::string& text) const;
  std::string read() const;

 private:
  int fd_;
  std::string path_;
};

struct CliRun {
  int exitCode = -1;
  std::string out;
  std::string err;
  // The most memory the program held at once (its peak resident set).
  long peakRssKiB = 0;
};

// Runs `binary` with `args`, `input` being all there is on its standard input.
CliRun runProgram(const std::string& binary, const std::vector<std::string>& args,
                  const std::string& input = {});

// Runs the built pelvane-cli.
CliRun runCli(const std::vector<std::string>& args, const std::string& input = {});

}  // namespace pelvane::test
