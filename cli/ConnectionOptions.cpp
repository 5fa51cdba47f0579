// The connection options, shared by the application and the verbs that use them.
#include "cli/Commands.h"

namespace pelvane::cli {

std::shared_ptr<const ConnectionOptions> addConnectionOptions(CLI::App& app) {
  auto options = std::make_shared<ConnectionOptions>();
  const char* group = "Connection (before or after the verb)";
  // Time-outs: a millisecond at least, a day at most. Written as "within"
  // rather than as a range, whose "not below, not above" lets NaN through.
  const CLI::Validator kSeconds(
      [](const std::string& text) {
        double seconds = 0;
        const bool read = CLI::detail::lexical_cast(text, seconds);
        return read && seconds >= 0.001 && seconds <= 86400.0
                   ? std::string()
                   : text + " is not a number of seconds from 0.001 to 86400";
      },
      "SECONDS");
  app.add_option("--host", options->host, "Server host")->capture_default_str()->group(group);
  app.add_option("--port", options->port, "Server SOAP port")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str()
      ->group(group);
  app.add_option("--instance", options->instance,
                 "Module instance ID sent in the instance header (module services)")
      ->check(CLI::Range(0, 65535))
      ->group(group);
  app.add_option("--connect-timeout", options->connectTimeoutSeconds,
                 "Seconds a call may take to connect")
      ->check(kSeconds)
      ->capture_default_str()
      ->group(group);
  app.add_option("--timeout", options->timeoutSeconds,
                 "Seconds a call may take in all, until its answer is complete")
      ->check(kSeconds)
      ->capture_default_str()
      ->group(group);
  app.add_flag("--trace", options->trace,
               "Print the SOAP request and answer on stderr, passwords masked")
      ->group(group);
  app.add_flag("--show-secrets", options->showSecrets, "Show passwords in the trace as sent")
      ->group(group);
  return options;
}

}  // namespace pelvane::cli
