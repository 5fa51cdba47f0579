#include "console/ConnectionTarget.h"

#include "api/UIPSKernel.h"

namespace pelvane {

bool ChooseConnectionTarget(const QStringList& arguments,
                            const std::function<bool()>& chooseServer) {
  if (arguments.size() > 1 && arguments[1] == QLatin1String("/localhost")) {
    ServerHost = "localhost";
    ServerPort = 3774;
    return true;
  }
  return chooseServer();
}

}  // namespace pelvane
