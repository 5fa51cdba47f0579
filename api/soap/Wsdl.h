// WSDL 1.1 descriptions of the services, made from the registration table:
// the namespaces, SOAP actions, XML names and header the encoder uses, so
// that any SOAP toolkit can make a client of the server API from them.
#pragma once

#include <string>
#include <string_view>

#include "api/soap/Registry.h"

namespace pelvane {

// The name of the answer's element that carries an operation's result.
inline constexpr const char* kResultPartName = "return";

// The WSDL document of `service`: RPC style, SOAP-encoded, with an XML Schema
// of every type the service uses and its port at `location`. Fails with
// std::logic_error when one of those types is not registered.
std::string BuildWsdl(const ServiceRegistration& service, std::string_view location);

}  // namespace pelvane
