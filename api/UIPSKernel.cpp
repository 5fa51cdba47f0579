#include "api/UIPSKernel.h"

#include "api/Connection.h"

namespace pelvane {

std::string ServerScheme = "http";
std::string ServerHost;
int32_t ServerPort = 0;

TServerTarget CurrentTarget() {
  return TServerTarget{.scheme = ServerScheme, .host = ServerHost, .port = ServerPort};
}

void SetServerTarget(const TServerTarget& target) {
  ServerScheme = target.scheme;
  ServerHost = target.host;
  ServerPort = target.port;
}

std::string EndpointURL(const std::string& serviceName) {
  return DefaultConnection().EndpointURL(serviceName);
}

std::shared_ptr<TIPSRio> CreateServiceProxy(const std::string& serviceName, uint16_t instanceID) {
  return DefaultConnection().CreateServiceProxy(serviceName, instanceID);
}

TIPSKernel::TIPSKernel() : TIPSKernel(DefaultConnection()) {}

TIPSKernel::TIPSKernel(const TConnection& connection)
    : simpleKernel_(connection.Proxy<IIPSSimpleKernel>()),
      moduleLoader_(connection.Proxy<IIPSModuleLoader>()),
      objectManager_(connection.Proxy<IIPSObjectManager>()),
      instanceManager_(connection.Proxy<IIPSInstanceManager>()),
      variableManager_(connection.Proxy<IIPSVariableManager>()),
      scriptManager_(connection.Proxy<IIPSScriptManager>()),
      scriptEngine_(connection.Proxy<IIPSScriptEngine>()),
      eventManager_(connection.Proxy<IIPSEventManager>()),
      mediaManager_(connection.Proxy<IIPSMediaManager>()),
      dataHandler_(connection.Proxy<IIPSDataHandler>()),
      timerPool_(connection.Proxy<IIPSTimerPool>()),
      soapServer_(connection.Proxy<IIPSSOAPServer>()) {}

}  // namespace pelvane
