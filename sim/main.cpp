// pelvane-sim: a stand-in for the automation server on this machine.
#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <thread>

#include "api/CoreDumps.h"
#include "api/Defaults.h"
#include "api/SessionMessages.h"
#include "sim/DemoMessages.h"
#include "sim/DiscoveryResponder.h"
#include "sim/Dispatcher.h"
#include "sim/FaultInjection.h"
#include "sim/HttpServer.h"
#include "sim/StateStore.h"

using namespace pelvane::sim;

namespace {

// Every command-line setting, with defaults taken from the API and simulator constants, so that a
// run with no flags serves on the default SOAP port on loopback. Durations are held here as
// seconds in doubles, and main turns them into whole milliseconds by multiplying by 1000 and
// truncating; 0.25 becomes 250 ms.
struct Options {
  int port = pelvane::kDefaultSoapPort;
  std::string bind = "127.0.0.1";
  int discoveryPort = pelvane::kDiscoveryPort;
  bool noDiscovery = false;
  std::string stateFile;
  // Passed to the state store unchanged, together with the state file path.
  std::size_t objects = 0;
  bool log = false;
  bool demoMessages = false;
  double sessionExpiry = pelvane::kSessionIdleSeconds;
  std::size_t maxSessions = kDefaultMaxSessions;
  // The chrono constants are turned into seconds, so that the hidden options read and show seconds
  // like the other durations.
  double bodyDeadline = std::chrono::duration<double>(kBodyDeadline).count();
  double headerDeadline = std::chrono::duration<double>(kHeaderDeadline).count();
  std::string tlsCert;
  std::string tlsKey;
  std::string user;
  std::string passwordFile;
  double nonceLifetime = std::chrono::duration<double>(kNonceLifetime).count();
  FaultOptions faults;
};

// Registers every option on app and binds it to a field of o, so o must outlive app.parse. The
// Range and custom checks run during parsing, and a failing check makes parse throw, which main
// turns into exit code 2.
void addOptions(CLI::App& app, Options& o) {
  app.set_version_flag("--version", "pelvane-sim " PELVANE_VERSION);
  // 0 is allowed and asks the server for a free port. The port actually used is the one bind
  // returns, and that port is printed and announced by discovery.
  app.add_option("--port", o.port, "HTTP port of the SOAP endpoints; 0 picks a free one")
      ->check(CLI::Range(0, 65535))
      ->capture_default_str();
  app.add_option("--bind", o.bind,
                 "address the HTTP server binds to; server searches are answered only where "
                 "it can be reached")
      ->capture_default_str();
  // Unlike the HTTP port, 0 is rejected here, because the responder needs a fixed port to be
  // searched on.
  app.add_option("--discovery-port", o.discoveryPort, "UDP port of the discovery responder")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  app.add_flag("--no-discovery", o.noDiscovery, "do not answer server searches");
  auto* cert = app.add_option("--tls-cert", o.tlsCert,
                              "serve https instead of http with this PEM certificate (and its "
                              "chain)")
                   ->type_name("FILE");
  auto* key =
      app.add_option("--tls-key", o.tlsKey, "the PEM private key of --tls-cert")->type_name("FILE");
  // needs is set in both directions, so giving the certificate without the key, or the key without
  // the certificate, is a parse error rather than a failure at start.
  cert->needs(key);
  key->needs(cert);
  auto* user = app.add_option("--user", o.user,
                              "demand HTTP authentication (Basic or Digest) as this user on "
                              "every endpoint")
                   ->type_name("NAME")
                   ->check([](const std::string& name) {
                     return name.empty() ? std::string("the user name is empty") : std::string();
                   });
  auto* password = app.add_option("--password-file", o.passwordFile,
                                  "file whose first line is the password of --user")
                       ->type_name("FILE");
  // The user and the password file are required together, like the certificate and key.
  user->needs(password);
  password->needs(user);
  app.add_option("--state", o.stateFile,
                 "JSON file with the state: loaded at start when it exists, written after every "
                 "change");
  app.add_option("--objects", o.objects,
                 "grow the object tree to N objects (the demo objects included)")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--log", o.log, "print one line per call: <Service>.<Operation> <instance or none>");
  app.add_flag("--demo-messages", o.demoMessages,
               "write the demo variable 'Outdoor temperature' once a second, a message to the "
               "message sessions each time");
  // The lower bound of 1 keeps at least one message session possible.
  app.add_option("--max-sessions", o.maxSessions,
                 "most message sessions at a time; starting one more is a server fault")
      ->check(CLI::Range(std::size_t(1), std::size_t(100000)))
      ->capture_default_str();
  // For tests: sessions that end without waiting a minute.
  app.add_option("--session-expiry", o.sessionExpiry,
                 "seconds without a poll after which a message session ends")
      ->check(CLI::Range(0.001, 86400.0))
      ->group("");
  // For tests: a deadline that passes without waiting a minute.
  app.add_option("--body-deadline", o.bodyDeadline,
                 "seconds within which a request's body must have arrived")
      ->check(CLI::Range(0.001, 86400.0))
      ->group("");
  // group("") hides the option from --help, like the other test-only options.
  app.add_option("--header-deadline", o.headerDeadline,
                 "seconds within which a request's line and headers must have arrived")
      ->check(CLI::Range(0.001, 86400.0))
      ->group("");
  // For tests: nonces that go stale without waiting minutes.
  app.add_option("--nonce-lifetime", o.nonceLifetime,
                 "seconds after which a Digest nonce is answered as stale")
      ->check(CLI::Range(0.001, 86400.0))
      ->group("");

  // A named group makes the fault options appear under their own heading in --help.
  const char* faults = "Fault injection (for tests)";
  // Limited to the range of valid HTTP status codes.
  app.add_option("--inject-status", o.faults.status,
                 "answer with this HTTP status and a small text body")
      ->check(CLI::Range(100, 599))
      ->group(faults);
  app.add_option("--inject-content-type", o.faults.contentType, "answer with this Content-Type")
      ->group(faults);
  app.add_flag("--inject-malformed", o.faults.malformed, "answer with XML that is not well-formed")
      ->group(faults);
  app.add_flag("--inject-truncated", o.faults.truncated,
               "announce the whole answer, send half of it and close the connection")
      ->group(faults);
  // Capped at one hour, in milliseconds.
  app.add_option("--inject-delay", o.faults.delayMs, "wait MS milliseconds before answering")
      ->check(CLI::Range(0, 3600000))
      ->group(faults);
  app.add_flag("--inject-drop", o.faults.drop, "close the connection without answering")
      ->group(faults);
  // Without this option, every injected fault applies to every operation.
  app.add_option("--inject-op", o.faults.operation,
                 "apply the injected faults only to this operation (Operation or "
                 "Service.Operation)")
      ->group(faults);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs before the command line is parsed and before the password file is read.
  pelvane::KeepOutOfCoreDumps();
  CLI::App app(
      "pelvane-sim: a stand-in for the automation server. Serves every SOAP operation of the "
      "server API at http://<bind>:<port>/soap/<Service> (https with --tls-cert) and answers "
      "server searches on UDP. Starts with a demo object tree: a Quillfern instance (23456) "
      "with settings and online clients, scripts, variables, events, media. Prints "
      "\"pelvane-sim listening on <host>:<port>\" once it serves; stops on SIGTERM or SIGINT.");
  Options options;
  addOptions(app, options);
  try {
    // Parsing fills options through the references bound in addOptions.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // app.exit prints the help, the version or the error and returns CLI11's exit code. Here,
    // every nonzero code becomes 2.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // help and version exit 0; every bad command line exits 2
  }

  // Signals are taken by one thread with sigwait; every other thread, the
  // server's included, inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // The mask has to be set before the server, the discovery responder and the stopper thread
  // exist. With SIGTERM and SIGINT blocked in all threads, their default action of terminating the
  // process never fires, and only the sigwait below receives them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Without this, writing to a connection the peer has closed would kill the process with SIGPIPE.
  // With it, the write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);

  // Held in an optional so that construction can sit inside the try block and a failure can be
  // reported and exit with 1. An empty --state passes nullopt, so no file is used.
  std::optional<StateStore> state;
  try {
    // Loading an existing state file that is unreadable or invalid ends up in the catch below.
    state.emplace(options.stateFile.empty()
                      ? std::nullopt
                      : std::optional<std::filesystem::path>(options.stateFile),
                  options.objects);
  } catch (const std::exception& e) {
    std::cerr << "pelvane-sim: " << e.what() << std::endl;
    return 1;
  }
  // The dispatcher works on the state store, which lives until main returns.
  Dispatcher dispatcher(*state);
  // Seconds are turned into milliseconds by truncation, so 0.0015 gives 1 ms. The lower bound of
  // 0.001 keeps the result at 1 ms or more.
  dispatcher.sessions().setIdleLimit(
      std::chrono::milliseconds(static_cast<int64_t>(options.sessionExpiry * 1000)));
  dispatcher.sessions().setMaxSessions(options.maxSessions);
  std::optional<DemoMessages> demo;
  // Built only with --demo-messages. It feeds the same session registry that the dispatcher
  // serves.
  if (options.demoMessages) demo.emplace(dispatcher.sessions());
  FaultInjection faults(options.faults);
  std::optional<HttpServer> server;
  try {
    std::optional<HttpAuth> auth;
    // Authentication exists only when --user was given. ReadPasswordFile may throw, and that also
    // ends in the catch with exit code 1.
    if (!options.user.empty())
      auth.emplace(Credentials{options.user, ReadPasswordFile(options.passwordFile)},
                   std::chrono::milliseconds(static_cast<int64_t>(options.nonceLifetime * 1000)));
    // TLS is configured only when a certificate was given. The parser has already ensured that the
    // key comes with it.
    server.emplace(dispatcher, faults, options.log,
                   std::chrono::milliseconds(static_cast<int64_t>(options.bodyDeadline * 1000)),
                   options.tlsCert.empty()
                       ? std::nullopt
                       : std::optional(TlsFiles{options.tlsCert, options.tlsKey}),
                   std::move(auth),
                   std::chrono::milliseconds(static_cast<int64_t>(options.headerDeadline * 1000)));
  } catch (const std::exception& e) {
    std::cerr << "pelvane-sim: " << e.what() << std::endl;
    return 1;
  }

  // Returns the bound port, which is the chosen free port when --port is 0, or a negative number
  // on failure.
  const int port = server->bind(options.bind, options.port);
  if (port < 0) {
    std::cerr << "pelvane-sim: cannot listen on " << options.bind << ":" << options.port
              << std::endl;
    return 1;
  }
  DiscoveryResponder discovery;
  // A discovery failure only warns, and the server still runs. The responder announces the port
  // bind returned, not the requested one.
  if (!options.noDiscovery)
    if (auto failure =
            discovery.start(options.bind, uint16_t(options.discoveryPort), uint16_t(port)))
      std::cerr << "pelvane-sim: warning: no discovery responder: " << *failure << std::endl;

  // Captures locals by reference. This is sound only because the thread is joined before main
  // returns.
  std::thread stopper([&] {
    int signal = 0;
    // Blocks until SIGTERM or SIGINT arrives, or until pthread_kill below wakes it.
    sigwait(&stopSignals, &signal);
    // Pending injected delays are cut short first, so that a long --inject-delay does not hold up
    // the stop.
    faults.cancelDelays();
    // Makes server->run return in the main thread.
    server->stop();
  });

  // Printed only after bind has succeeded, and it shows the real port. The flush matters when
  // stdout is a pipe and therefore not line-buffered, because a reader waits for this line.
  std::printf("pelvane-sim listening on %s:%d\n", options.bind.c_str(), port);
  std::fflush(stdout);
  // Blocks until the server stops.
  server->run();

  // The server may also end on its own; wake the stopper then.
  pthread_kill(stopper.native_handle(), SIGTERM);
  // Must come before the locals the thread refers to are destroyed at the end of main.
  stopper.join();
  // Stopped after the server. The responder was started only if discovery was enabled.
  discovery.stop();
  return 0;
}
