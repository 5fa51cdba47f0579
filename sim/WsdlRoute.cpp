/*
 * Serves the WSDL routes over HTTP. The index page links each registered service. A document
 * request is matched first against the encoding schema's file name and then against the service
 * names. A service's WSDL is built on every request, with its port pointing at the host and scheme
 * that reached this server.
 */
#include "sim/WsdlRoute.h"

#include <string>

#include "api/soap/Registry.h"
#include "api/soap/Wsdl.h"
#include "sim/FaultInjection.h"

namespace pelvane::sim {

namespace {

// The address the client used; without a Host header, the socket's own.
std::string reachedAt(const httplib::Request& request) {
  // The Host header carries the name and port the client wrote, so the address in the WSDL is one
  // the client can reach again.
  if (request.has_header("Host")) return request.get_header_value("Host");
  return request.local_addr + ":" + std::to_string(request.local_port);
}

void index(httplib::Response& response) {
  // Service names are identifiers: nothing in them needs escaping.
  std::string page =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>WSDL documents</title>"
      "</head>\n<body><h1>WSDL documents</h1>\n<ul>\n";
  // Every registered service gets one link, in the order the registry lists them.
  for (const ServiceRegistration* s : Registry::instance().services()) {
    const std::string name = s->service->name;
    page += "<li><a href=\"/wsdl/" + name + "\">" + name + "</a></li>\n";
  }
  page += "</ul>\n</body></html>\n";
  setBody(response, std::move(page), "text/html; charset=utf-8");
}

void document(const httplib::Request& request, httplib::Response& response) {
  // The schema file name is checked before the service lookup, so it never resolves as a service.
  // The schema is built once and reused by later requests.
  if (request.matches[1].str() == kEncodingSchemaFile) {
    static const std::string schema = BuildEncodingSchema();
    return setBody(response, schema, "text/xml; charset=utf-8");
  }
  const ServiceRegistration* s = Registry::instance().serviceByName(request.matches[1].str());
  if (!s) {
    response.status = 404;
    setBody(response, "No such service\n", "text/plain");
    return;
  }
  const std::string scheme = request.ssl ? "https://" : "http://";
  // A request over TLS gets an https address, so the client keeps calling by the same scheme.
  const std::string location = scheme + reachedAt(request) + "/soap/" + s->service->name;
  setBody(response, BuildWsdl(*s, location), "text/xml; charset=utf-8");
}

}  // namespace

void addWsdlRoutes(httplib::Server& server) {
  // The pattern takes both "/wsdl" and "/wsdl/".
  server.Get("/wsdl/?",
             [](const httplib::Request&, httplib::Response& response) { index(response); });
  // Only one path segment is captured, and it is what document() reads as matches[1].
  server.Get(R"(/wsdl/([^/]+))", document);
}

}  // namespace pelvane::sim
