// Fixing the server the console talks to, from the command line.
#pragma once

#include <QStringList>

#include <functional>

namespace pelvane {

// With "/localhost" as the first argument (exactly, letter case included) the
// target is this machine's server at port 3774 and nothing is asked or
// proved. Otherwise `chooseServer` lets the user pick one; it sets and proves
// the target itself and answers false when the user gave up.
// `arguments` starts with the program, as QCoreApplication::arguments() does.
bool ChooseConnectionTarget(const QStringList& arguments,
                            const std::function<bool()>& chooseServer);

}  // namespace pelvane
