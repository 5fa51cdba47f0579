// Fixing the server the console talks to, from the command line.
#pragma once

#include <QStringList>

#include <functional>
#include <optional>

#include "api/ServerTarget.h"

class QWidget;

namespace pelvane {

// The server the command line names: with "/localhost" as the first
// argument (exactly, letter case included) this machine's server at port
// kDefaultSoapPort; with "--server TARGET" or "--server=TARGET" anywhere (first) the
// server TARGET names, "HOST:PORT" or a URL such as "https://HOST:PORT" (see
// ParseServerTarget). None otherwise. Throws EConvertError for a TARGET that
// cannot be read or is missing. `arguments` starts with the program, as
// QCoreApplication::arguments() does.
std::optional<TServerTarget> CommandLineTarget(const QStringList& arguments);

// Sets the target the command line names, and then nothing is asked or
// proved. Otherwise `chooseServer` lets the user pick one; it sets and
// proves the target itself and answers false when the user gave up. Throws
// EConvertError as CommandLineTarget does.
bool ChooseConnectionTarget(const QStringList& arguments,
                            const std::function<bool()>& chooseServer);

// Sets the current target's pinned key to the one the user trusted for it,
// if any; a trust file that cannot be read is shown in the error box over
// `parent`.
void UseTrustedServer(QWidget* parent = nullptr);

}  // namespace pelvane
