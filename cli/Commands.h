// The verbs of pelvane-cli. Each adds its subcommand, options and action to
// the application.
#pragma once

#include <CLI/CLI.hpp>

namespace pelvane::cli {

void addListCommand(CLI::App& app);
void addTypesCommand(CLI::App& app);
void addCallCommand(CLI::App& app);
void addDiscoverCommand(CLI::App& app);

// A bad command line detected after parsing (unknown service, bad argument):
// reported like CLI11's own errors, with the usage exit code.
class UsageError : public CLI::ParseError {
 public:
  explicit UsageError(const std::string& message) : ParseError("UsageError", message, 2) {}
};

}  // namespace pelvane::cli
