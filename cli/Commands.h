// The verbs of pelvane-cli. Each adds its subcommand, options and action to
// the application.
#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "api/Defaults.h"
#include "cli/TerminalText.h"

namespace pelvane::cli {

// Which server the verbs talk to and what they show of the exchanges.
struct ConnectionOptions {
  std::string host = "localhost";
  int32_t port = kDefaultSoapPort;
  std::string server;  // a URL or HOST:PORT instead of --host and --port
  std::string caFile;  // trust anchors instead of the system's
  std::string pin;     // "sha256//BASE64": the server's public key
  std::string user;    // answers an authentication demand
  std::string passwordFile;
  uint16_t instance = 0;
  bool trace = false;
  bool showSecrets = false;  // passwords in the trace as sent, not masked
  // Limits of one call: connecting, and the whole call until the answer is in.
  double connectTimeoutSeconds = std::chrono::duration<double>(kDefaultConnectTimeout).count();
  double timeoutSeconds = std::chrono::duration<double>(kDefaultCallTimeout).count();
};

// Declares the connection options once, on the application, so that they
// can stand before the verb; a verb that uses them lets the options it does
// not know itself fall through to the application, so they can follow it too.
std::shared_ptr<const ConnectionOptions> addConnectionOptions(CLI::App& app);

void addListCommand(CLI::App& app);
void addTypesCommand(CLI::App& app);
void addCallCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection);
void addDiscoverCommand(CLI::App& app);
void addMessagesCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection);
void addWsdlCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection);

// A bad command line detected after parsing (unknown service, bad argument):
// reported like CLI11's own errors, with the usage exit code.
// Its text may quote a file or a server, so it is made safe to print.
class UsageError : public CLI::ParseError {
 public:
  explicit UsageError(const std::string& message)
      : ParseError("UsageError", TerminalText(message), 2) {}
};

}  // namespace pelvane::cli
