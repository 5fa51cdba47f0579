/*
 * Returns the JSON text of one parameter's value: a plain value as it stands, "@PATH" as the
 * file's bytes and "@-" as standard input. Both sources go through one chunked reader that stops
 * at kLargestArgument. Each ArgumentSource remembers whether standard input was already used.
 */
#include "cli/ArgumentSource.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "cli/Commands.h"

namespace pelvane::cli {

namespace {

// Read in chunks, so that an endless source (/dev/zero, a pipe that never
// ends) stops at the limit instead of growing the text without bound.
std::string readAll(std::istream& in, const std::string& parameter, const std::string& source) {
  constexpr std::size_t kLimit = ArgumentSource::kLargestArgument;
  std::string text;
  char chunk[64 * 1024];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    // The limit is checked before appending, so text never grows past kLimit; a source of exactly
    // kLimit bytes is still accepted.
    if (text.size() + std::size_t(in.gcount()) > kLimit)
      throw UsageError("Parameter " + parameter + ": " + source + " is larger than " +
                       std::to_string(kLimit >> 20) + " MiB, the most an argument may have");
    text.append(chunk, std::size_t(in.gcount()));
  }
  // End of input only sets eofbit and failbit, which end the loop normally; badbit alone marks a
  // read that failed.
  if (in.bad())
    throw UsageError("Parameter " + parameter + ": cannot read " + source + ": " +
                     std::strerror(errno));
  return text;
}

}  // namespace

std::string ArgumentSource::Text(const std::string& parameter, const std::string& value) {
  if (!value.starts_with('@')) return value;
  const std::string path = value.substr(1);
  if (path == "-") {
    // Standard input can be drained only once, so a second "@-" through the same ArgumentSource is
    // refused rather than read as empty.
    if (stdinRead_)
      throw UsageError("Parameter " + parameter +
                       ": standard input is already read for another parameter");
    stdinRead_ = true;
    return readAll(std::cin, parameter, "standard input");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw UsageError("Parameter " + parameter + ": cannot read " + path + ": " +
                     std::strerror(errno));
  return readAll(file, parameter, path);
}

}  // namespace pelvane::cli
