// Where an argument's JSON comes from: the command line itself, a file, or
// standard input. A big argument (thousands of IDs) does not fit into one
// command-line word, which Linux limits to 128 KiB.
#pragma once

#include <cstddef>
#include <string>

#include "api/soap/Transport.h"

namespace pelvane::cli {

class ArgumentSource {
 public:
  // The most a file or standard input may hold: as much as an answer may.
  static constexpr std::size_t kLargestArgument = THTTPTransport::kDefaultMaxAnswerSize;

  // The JSON text of `value`, given for `parameter`: "@FILE" is the content
  // of FILE, "@-" standard input, anything else the text itself (JSON never
  // starts with "@"). Throws UsageError when the file cannot be read, holds
  // more than kLargestArgument bytes, or standard input is asked for a
  // second time.
  std::string Text(const std::string& parameter, const std::string& value);

 private:
  bool stdinRead_ = false;
};

}  // namespace pelvane::cli
