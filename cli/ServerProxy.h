// Proxies as every verb that talks to the server makes them: on the target of
// the connection options, with their two time-outs, and with --trace every
// exchange printed on stderr.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/UIPSRio.h"
#include "api/soap/Errors.h"
#include "cli/Commands.h"

namespace pelvane::cli {

// Points every proxy made from now on at the server the options name, with
// the certificate trust and credentials they give. The password is read
// (or asked for) once.
void useTarget(const ConnectionOptions& connection);

// What to tell the user of a failed call, made safe for the terminal: the
// error's text, and for a certificate or a password the server would not
// take, what was presented and what to do about it.
std::string failureText(const Exception& error, const ConnectionOptions& connection);

// A proxy for `service`, not yet bound, on the options' target and with their
// time-outs.
std::shared_ptr<TIPSRio> makeProxy(const ConnectionOptions& connection, const std::string& service,
                                   uint16_t instance);

}  // namespace pelvane::cli
