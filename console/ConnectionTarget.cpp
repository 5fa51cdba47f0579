/*
 * Reads the server to talk to from the command line and makes it the current target, or leaves the
 * choice to the user when none is named. ServerArgument is looked at before "/localhost", so
 * "--server" wins when both are given. Once a target is set, any pinned key trusted for it is
 * applied.
 */
#include "console/ConnectionTarget.h"

#include "api/Defaults.h"
#include "api/TrustedServers.h"
#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "console/ErrorBox.h"

namespace pelvane {

namespace {

constexpr QLatin1StringView kServer("--server");

// The TARGET of "--server TARGET" or "--server=TARGET"; none without one.
std::optional<QString> ServerArgument(const QStringList& arguments) {
  // Starts at 1 to skip the program; the first "--server" found is the one used.
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == kServer) {
      if (i + 1 == arguments.size())
        throw EConvertError(
            "--server needs a server: HOST:PORT or a URL such as https://HOST:PORT");
      return arguments[i + 1];
    }
    // Everything after the equals sign is taken as the target, even an empty rest.
    if (argument.startsWith(kServer + u'=')) return argument.mid(kServer.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TServerTarget> CommandLineTarget(const QStringList& arguments) {
  if (const std::optional<QString> server = ServerArgument(arguments))
    return ParseServerTarget(server->toStdString());
  if (arguments.size() > 1 && arguments[1] == QLatin1String("/localhost"))
    return TServerTarget{.scheme = "http", .host = "localhost", .port = kDefaultSoapPort};
  return std::nullopt;
}

bool ChooseConnectionTarget(const QStringList& arguments,
                            const std::function<bool()>& chooseServer) {
  const std::optional<TServerTarget> target = CommandLineTarget(arguments);
  // The chooser sets and proves its own target, so nothing more is done here.
  if (!target) return chooseServer();
  SetServerTarget(*target);
  UseTrustedServer();
  return true;
}

void UseTrustedServer(QWidget* parent) {
  Guarded(parent, [] { UseTrustedPin(*ServerAccessFor(CurrentTarget())); });
}

}  // namespace pelvane
