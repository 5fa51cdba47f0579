// `list`: every service with its XML vocabulary and every operation's
// signature, read from the registration table.
#include <iostream>
#include <memory>

#include "api/json/JsonValues.h"
#include "api/soap/Registry.h"
#include "cli/Commands.h"
#include "cli/Signatures.h"

namespace pelvane::cli {

using namespace json;

namespace {

// Both the text and the --json output come from this object, so the two always list the same data.
Json serviceJson(const ServiceRegistration& s) {
  Json headers = Json::array();
  for (const HeaderRegistration& h : s.headers)
    headers.push_back({{"class", h.type->name}, {"xmlName", h.xml.name}, {"namespace", h.xml.ns}});
  Json operations = Json::array();
  for (const OperationInfo& op : s.service->operations) operations.push_back(operationJson(s, op));
  return {{"service", s.service->name},    {"namespace", s.ns},
          {"soapAction", s.soapAction},    {"returnNames", Registry::returnNames(s)},
          {"headers", std::move(headers)}, {"operations", std::move(operations)}};
}

// Reads back the keys that serviceJson sets; renaming a key there means renaming it here too.
void printServices(const Json& services) {
  for (const Json& s : services) {
    std::cout << s["service"].get<std::string>() << " (" << s["namespace"].get<std::string>()
              << ")\n";
    std::cout << "  SOAPAction " << s["soapAction"].get<std::string>() << "\n";
    std::cout << "  return names " << s["returnNames"].get<std::string>() << "\n";
    for (const Json& h : s["headers"])
      std::cout << "  header " << h["class"].get<std::string>() << " as "
                << h["xmlName"].get<std::string>() << " (" << h["namespace"].get<std::string>()
                << ")\n";
    for (const Json& op : s["operations"]) std::cout << "  " << signatureText(op) << "\n";
    std::cout << "\n";
  }
}

}  // namespace

void addListCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "list", "List every service in registration order with its operations' signatures.");
  // Held in a shared pointer because CLI11 writes the flag during parsing and the callback reads
  // it later, after this function has returned.
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print the listing as JSON");
  cmd->callback([json] {
    Json services = Json::array();
    // Services come in the registry's order, which is the order the listing promises.
    for (const ServiceRegistration* s : Registry::instance().services())
      services.push_back(serviceJson(*s));
    if (*json)
      std::cout << dumpJson(services) << "\n";
    else
      printServices(services);
  });
}

}  // namespace pelvane::cli
