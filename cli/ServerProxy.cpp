#include "cli/ServerProxy.h"

#include <chrono>
#include <cmath>
#include <iostream>
#include <string_view>

#include "api/UIPSKernel.h"
#include "api/soap/Registry.h"
#include "api/soap/SecretMask.h"
#include "api/soap/Trace.h"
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
  ServerHost = connection.host;
  ServerPort = connection.port;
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
