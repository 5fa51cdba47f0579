// Where pelvane-cli takes a password from: never from its arguments, which
// any user of the machine can read.
#pragma once

#include <optional>
#include <string>

namespace pelvane::cli {

// The first line of `passwordFile` when one is named, else PELVANE_PASSWORD,
// else asked on the terminal without echo when standard input is one.
// None when there is no source. Throws UsageError for a file that cannot be
// read or holds an empty first line.
std::optional<std::string> readPassword(const std::string& passwordFile, const std::string& user,
                                        const std::string& server);

}  // namespace pelvane::cli
