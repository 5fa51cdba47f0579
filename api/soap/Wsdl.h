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

// The file name of the SOAP encoding's schema that every document imports,
// relative to the document: serve or write it beside them.
inline constexpr const char* kEncodingSchemaFile = "soap-encoding.xsd";

// The WSDL document of `service`: RPC style, SOAP-encoded, with an XML Schema
// of every type the service uses and its port at `location`. Fails with
// std::logic_error when one of those types is not registered.
std::string BuildWsdl(const ServiceRegistration& service, std::string_view location);

// The XML Schema of the SOAP 1.1 encoding's types (Array and its attributes,
// Struct, base64, the simple types as values that may carry id and href),
// for toolkits that would otherwise download it. It imports nothing and names
// no location, so that none of them fetches anything more.
std::string BuildEncodingSchema();

}  // namespace pelvane
