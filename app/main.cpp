// The console's entry: the application title, the server to talk to, the
// main window and the event loop.
#include <cstdio>
#include <cstring>
#include <memory>

#include "api/CoreDumps.h"
#include "api/soap/Errors.h"
#include "console/Application.h"
#include "console/ConnectionTarget.h"
#include "console/ErrorBox.h"
#include "console/FConnectionWizard.h"
#include "console/FMain.h"

namespace {

// Lets the user choose a server and proves it; false when none was chosen.
bool RunConnectionWizard() {
  return pelvane::TfrmConnectionWizard().exec() == QDialog::Accepted;
}

constexpr char kHelp[] =
    "Usage: pelvane [/localhost | --server TARGET]\n"
    "The desktop console for the Quillfern module of an automation server.\n"
    "\n"
    "Without an argument the connection wizard searches the LAN for servers, lets\n"
    "you pick one or add one by hand, and proves it with a call before the main\n"
    "window opens.\n"
    "\n"
    "Options:\n"
    "  /localhost        talk to the server on this machine (port 3774), without\n"
    "                    the wizard\n"
    "  --server TARGET   talk to the server TARGET, without the wizard: HOST:PORT\n"
    "                    (plain http) or a URL, http://HOST[:PORT] or\n"
    "                    https://HOST[:PORT]\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "\n"
    "Over https a certificate that no authority this computer knows vouches for\n"
    "is shown for you to trust; a trusted server's key is kept in\n"
    "$XDG_CONFIG_HOME/pelvane/trusted-servers, and a server whose key changed is\n"
    "refused until its line is removed there. A server that asks for a password\n"
    "is asked once per run; \"Remember password\" keeps it in the desktop keyring.\n"
    "\n"
    "Exit codes: 0 when the window was closed or the wizard cancelled, 2 for a\n"
    "TARGET that cannot be read.\n";

}  // namespace

int main(int argc, char* argv[]) {
  pelvane::KeepOutOfCoreDumps();
  // Answered before the toolkit starts, so they work without a display.
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("pelvane %s\n", PELVANE_VERSION);
    return 0;
  }
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // A server that cannot be read is told before the toolkit starts, so
  // also without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  try {
    pelvane::CommandLineTarget(arguments);
  } catch (const pelvane::EConvertError& e) {
    std::fprintf(stderr, "pelvane: %s\n", e.what());
    return 2;
  }
  pelvane::TApplication app(argc, argv);
  if (!pelvane::ChooseConnectionTarget(QApplication::arguments(), RunConnectionWizard)) return 0;

  // Only a host text that no URL can carry stops the window; it is shown.
  std::unique_ptr<pelvane::TfrmMain> frmMain;
  pelvane::Guarded([&] { frmMain = std::make_unique<pelvane::TfrmMain>(); });
  if (!frmMain) return 0;
  frmMain->show();
  app.exec();
  return 0;
}
