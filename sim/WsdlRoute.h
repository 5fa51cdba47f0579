// GET /wsdl: an index of the services' WSDL documents; GET /wsdl/<Service>:
// one document, its port at the address (and scheme) the request reached
// this server by; GET /wsdl/soap-encoding.xsd: the encoding's schema that
// the documents import from beside them.
#pragma once

#include <httplib.h>

namespace pelvane::sim {

void addWsdlRoutes(httplib::Server& server);

}  // namespace pelvane::sim
