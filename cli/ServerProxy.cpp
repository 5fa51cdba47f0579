#include "cli/ServerProxy.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <string_view>

#include "api/TrustedServers.h"
#include "api/UIPSKernel.h"
#include "api/soap/Certificate.h"
#include "api/soap/Registry.h"
#include "api/soap/SecretMask.h"
#include "api/soap/Trace.h"
#include "cli/Password.h"
#include "cli/TerminalText.h"

namespace pelvane::cli {

namespace {

// Whole milliseconds, rounded up: never shorter than asked, and never the 0
// that turns a check off.
std::chrono::milliseconds milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000)));
}

void show(std::string_view text, bool showSecrets) {
  const std::string shown = TerminalDocument(showSecrets ? text : MaskSecrets(text));
  std::cerr << shown << (shown.ends_with('\n') ? "" : "\n");
}

// Shows an exchange exactly as it went over the wire, but for its passwords
// unless `showSecrets`. Every proxy of the program was made on the one
// target, so the service names its address.
void printExchange(const TTraceRecord& exchange, bool showSecrets) {
  const ServiceRegistration& service = *Registry::instance().serviceByName(exchange.service);
  std::cerr << "--- request to " << EndpointURL(exchange.service) << " (SOAPAction "
            << Registry::soapAction(service, exchange.operation) << ")\n";
  show(exchange.request, showSecrets);
  if (exchange.outcome == TTraceRecord::Outcome::TransportError) {
    std::cerr << "--- no answer\n";
  } else {
    std::cerr << "--- answer\n";
    show(exchange.answer, showSecrets);
  }
}

}  // namespace

void useTarget(const ConnectionOptions& connection) {
  const TServerTarget target =
      connection.server.empty()
          ? TServerTarget{.scheme = "http", .host = connection.host, .port = connection.port}
          : ParseServerTarget(connection.server);
  SetServerTarget(target);
  TServerAccess& access = *ServerAccessFor(target);
  if (!connection.caFile.empty()) access.SetCAFile(connection.caFile);
  if (!connection.pin.empty())
    access.SetPinnedKey(connection.pin);
  else
    UseTrustedPin(access);
  if (connection.user.empty() || access.Get().server) return;
  if (auto password = readPassword(connection.passwordFile, connection.user, target.HostPort()))
    access.SetCredentials(TCredentials{connection.user, std::move(*password)});
}

namespace {

// Several lines of our own wording: each piece the server chose (the
// certificate's names, the error text) is made safe on its own, so that none
// can forge a line.
std::string certificateLines(const TCertificateInfo& c) {
  return "  subject:    " + TerminalText(c.subject) + "\n  issuer:     " + TerminalText(c.issuer) +
         "\n  valid:      " + c.notBefore + " to " + c.notAfter +
         (c.expired ? " (not valid now)" : "") + "\n  public key: " + c.pin + "\n";
}

std::string certificateFailure(const ECertificateError& error,
                               const ConnectionOptions& connection) {
  const TServerTarget target = CurrentTarget();
  const std::string pinned = ServerAccessFor(target)->Get().pinnedKey;
  std::optional<TCertificateInfo> presented;
  std::string unreadable;
  try {
    presented = ProbeCertificate(target, milliseconds(connection.connectTimeoutSeconds));
  } catch (const Exception& e) {
    unreadable = e.what();
  }
  const std::string shown = presented ? presented->pin : "(" + TerminalText(unreadable) + ")";
  if (error.Kind == ECertificateError::TKind::KeyChanged)
    return connection.pin.empty()
               ? KeyChangedWarning(target.HostPort(), pinned, shown, TrustedServersPath())
               : target.HostPort() +
                     " presents another public key than --pin names.\n"
                     "Pinned:    " +
                     pinned + "\nPresented: " + shown;
  std::string text =
      TerminalText("The certificate of " + target.HostPort() + " is not trusted: " + error.what()) +
      "\n";
  if (presented) text += certificateLines(*presented);
  return text + "Trust its issuer with --cacert FILE, or this server's key with --pin " +
         (presented ? presented->pin : "sha256//...") + " once you have checked it.";
}

}  // namespace

std::string failureText(const Exception& error, const ConnectionOptions& connection) {
  if (const auto* certificate = dynamic_cast<const ECertificateError*>(&error))
    return certificateFailure(*certificate, connection);
  std::string text = error.what();
  if (const auto* auth = dynamic_cast<const EAuthenticationRequired*>(&error)) {
    const std::string realm = auth->Realm.empty() ? "" : " (realm \"" + auth->Realm + "\")";
    // A proxy's credentials travel in the proxy variable libcurl reads, as
    // for every other program on the machine.
    const std::string who = auth->ByProxy() ? "The HTTP proxy" : CurrentTarget().HostPort();
    const std::string how = auth->ByProxy()
                                ? "give them in the proxy variable "
                                  "(https_proxy=http://USER:PASSWORD@PROXY:PORT)"
                                : "give --user NAME, and the password in PELVANE_PASSWORD, in "
                                  "--password-file FILE or at the terminal";
    text = auth->Refused ? who + " refused the user name and password (HTTP " +
                               std::to_string(auth->StatusCode) + ")" + realm
                         : who + " asks for a user name and password" + realm + ": " + how;
  }
  return TerminalText(text);
}

std::shared_ptr<TIPSRio> makeProxy(const ConnectionOptions& connection, const std::string& service,
                                   uint16_t instance) {
  useTarget(connection);
  if (connection.trace)
    SetTraceSink([showSecrets = connection.showSecrets](TTraceRecord&& exchange) {
      printExchange(exchange, showSecrets);
    });
  std::shared_ptr<TIPSRio> rio = CreateServiceProxy(service, instance);
  rio->Transport().SetConnectTimeout(milliseconds(connection.connectTimeoutSeconds));
  rio->Transport().SetCallTimeout(milliseconds(connection.timeoutSeconds));
  return rio;
}

}  // namespace pelvane::cli
