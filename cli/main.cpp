// pelvane-cli: the server API from the command line.
#include <iostream>

#include "api/CoreDumps.h"
#include "cli/Commands.h"

int main(int argc, char** argv) {
  pelvane::KeepOutOfCoreDumps();
  CLI::App app{"Command-line client of the server's SOAP API."};
  app.set_version_flag("--version", "pelvane-cli " PELVANE_VERSION);

  const auto connection = pelvane::cli::addConnectionOptions(app);
  pelvane::cli::addListCommand(app);
  pelvane::cli::addTypesCommand(app);
  pelvane::cli::addCallCommand(app, connection);
  pelvane::cli::addDiscoverCommand(app);
  pelvane::cli::addMessagesCommand(app, connection);
  pelvane::cli::addWsdlCommand(app, connection);

  try {
    // Verbs stay optional for CLI11 so that an unknown one is named as such.
    app.parse(argc, argv);
    if (app.get_subcommands().empty()) throw pelvane::cli::UsageError("A verb is required");
  } catch (const CLI::RuntimeError& e) {
    return e.get_exit_code();  // the verb has already said what failed
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // help exits 0; every bad command line exits 2
  } catch (const std::exception& e) {
    std::cerr << pelvane::cli::TerminalText(e.what()) << "\n";
    return 1;
  }
  return 0;
}
