// The connection options, shared by the application and the verbs that use them.
#include "cli/Commands.h"

#include "api/ServerTarget.h"
#include "api/soap/Errors.h"

namespace pelvane::cli {

// The returned object is filled by CLI11 when the application parses, so its fields hold defaults
// until then.
std::shared_ptr<const ConnectionOptions> addConnectionOptions(CLI::App& app) {
  auto options = std::make_shared<ConnectionOptions>();
  const char* group = "Connection (before or after the verb)";
  // Time-outs: a millisecond at least, a day at most. Written as "within"
  // rather than as a range, whose "not below, not above" lets NaN through.
  const CLI::Validator kSeconds(
      [](const std::string& text) {
        double seconds = 0;
        // A value that does not parse fails, and so does NaN, because every comparison with NaN is
        // false: "0.0005" and "nan" are rejected, "2.5" is accepted.
        const bool read = CLI::detail::lexical_cast(text, seconds);
        return read && seconds >= 0.001 && seconds <= 86400.0
                   ? std::string()
                   : text + " is not a number of seconds from 0.001 to 86400";
      },
      "SECONDS");
  const CLI::Validator kServer(
      [](const std::string& text) {
        try {
          // Used only to validate; the parsed target is discarded and options->server keeps the
          // text as given.
          ParseServerTarget(text);
          return std::string();
        } catch (const EConvertError& e) {
          return std::string(e.what());
        }
      },
      "URL");
  const CLI::Validator kPin(
      [](const std::string& text) {
        // 52 is the 8 characters of "sha256//" plus 44 base64 characters, the length of a 32-byte
        // digest with one '=' of padding; only length, prefix and last character are checked.
        return text.size() == 52 && text.starts_with("sha256//") && text.ends_with('=')
                   ? std::string()
                   : text + " is not a public key pin: sha256// and 44 base64 digits";
      },
      "PIN");
  CLI::Option* host =
      app.add_option("--host", options->host, "Server host")->capture_default_str()->group(group);
  CLI::Option* port = app.add_option("--port", options->port, "Server SOAP port")
                          ->check(CLI::Range(1, 65535))
                          ->capture_default_str()
                          ->group(group);
  // Giving --server together with --host or --port is a parse error.
  app.add_option("--server", options->server,
                 "The server as a URL, https://HOST[:PORT] or http://HOST[:PORT], or HOST:PORT; "
                 "instead of --host and --port")
      ->check(kServer)
      ->excludes(host)
      ->excludes(port)
      ->group(group);
  app.add_option("--cacert", options->caFile,
                 "Trust the certificates in this PEM file instead of the system's")
      ->check(CLI::ExistingFile)
      ->group(group);
  app.add_option("--pin", options->pin,
                 "Accept exactly this public key of the server (sha256//BASE64); without it a "
                 "key trusted in the console is honoured")
      ->check(kPin)
      ->group(group);
  CLI::Option* user =
      app.add_option("--user", options->user,
                     "User name for a server that asks for one; the password comes from "
                     "PELVANE_PASSWORD, --password-file or the terminal")
          ->group(group);
  // Without --user a password file is rejected at parse time.
  app.add_option("--password-file", options->passwordFile,
                 "Read the password from the first line of this file")
      ->check(CLI::ExistingFile)
      ->needs(user)
      ->group(group);
  // The range matches the uint16_t field, so every accepted value fits.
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
