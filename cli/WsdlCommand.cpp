// `wsdl`: the WSDL document of one service on standard output, or of every
// service as files, for SOAP toolkits of other languages.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "api/UIPSKernel.h"
#include "api/soap/Registry.h"
#include "api/soap/Wsdl.h"
#include "cli/Commands.h"
#include "cli/ServerProxy.h"

namespace pelvane::cli {

namespace {

struct WsdlOptions {
  std::string service;
  std::string location;
  std::string directory;
};

void writeFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::cerr << TerminalText("Cannot write " + file.string()) << "\n";
    throw CLI::RuntimeError(1);
  }
  std::cout << TerminalText(file.string()) << "\n";
}

// The documents import the encoding's schema from beside them.
void writeAll(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) throw UsageError("Cannot create " + directory.string() + ": " + error.message());
  for (const ServiceRegistration* s : Registry::instance().services())
    writeFile(directory / (std::string(s->service->name) + ".wsdl"),
              BuildWsdl(*s, EndpointURL(s->service->name)));
  writeFile(directory / kEncodingSchemaFile, BuildEncodingSchema());
}

void run(const WsdlOptions& options, const ConnectionOptions& connection) {
  if (options.service.empty() == options.directory.empty())
    throw UsageError("Name either a SERVICE or --all DIR");
  if (!options.location.empty() && !options.directory.empty())
    throw UsageError("--location names one service's address; --all takes --host and --port");
  useTarget(connection);
  if (!options.directory.empty()) return writeAll(options.directory);

  const ServiceRegistration* s = Registry::instance().serviceByName(options.service);
  if (!s) throw UsageError("Unknown service \"" + options.service + "\" (see pelvane-cli list)");
  std::cout << BuildWsdl(
      *s, options.location.empty() ? EndpointURL(options.service) : options.location);
}

}  // namespace

void addWsdlCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection) {
  CLI::App* cmd = app.add_subcommand(
      "wsdl",
      "Print the WSDL 1.1 document of one service (RPC style, SOAP-encoded), made from the\n"
      "same declarations the calls use; or write one file SERVICE.wsdl per service into DIR,\n"
      "with soap-encoding.xsd, the encoding's schema that they import, beside them.\n"
      "The port's address is http://HOST:PORT/soap/SERVICE unless --location names another.");
  auto options = std::make_shared<WsdlOptions>();
  cmd->add_option("service", options->service, "SERVICE, as `list` shows them")
      ->type_name("SERVICE");
  cmd->add_option("--location", options->location, "Address of the service in the document")
      ->type_name("URL");
  cmd->add_option("--all", options->directory, "Write every service's document into DIR")
      ->type_name("DIR");
  // The connection options are the application's.
  cmd->fallthrough();
  cmd->footer("Connection options (--host, --port): see pelvane-cli --help.");
  cmd->callback([options, connection] { run(*options, *connection); });
}

}  // namespace pelvane::cli
