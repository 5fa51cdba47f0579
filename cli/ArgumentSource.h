// Where an argument's JSON comes from: the command line itself, a file, or
// standard input. A big argument (thousands of IDs) does not fit into one
// command-line word, which Linux limits to 128 KiB.
#pragma once

#include <string>

namespace pelvane::cli {

class ArgumentSource {
 public:
  // The JSON text of `value`, given for `parameter`: "@FILE" is the content
  // of FILE, "@-" standard input, anything else the text itself (JSON never
  // starts with "@"). Throws UsageError when the file cannot be read or
  // standard input is asked for a second time.
  std::string Text(const std::string& parameter, const std::string& value);

 private:
  bool stdinRead_ = false;
};

}  // namespace pelvane::cli
