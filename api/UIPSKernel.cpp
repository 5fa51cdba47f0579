#include "api/UIPSKernel.h"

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
  return CurrentTarget().Origin() + "/soap/" + serviceName;
}

std::shared_ptr<TIPSRio> CreateServiceProxy(const std::string& serviceName, uint16_t instanceID) {
  auto rio = std::make_shared<TIPSRio>(instanceID);
  rio->SetURL(EndpointURL(serviceName));
  rio->Transport().SetAccess(ServerAccessFor(CurrentTarget()));
  return rio;
}

namespace {
template <class I>
std::shared_ptr<I> kernelProxy() {
  return Bind<I>(CreateServiceProxy(I::Service().name, 0));
}
}  // namespace

TIPSKernel::TIPSKernel()
    : simpleKernel_(kernelProxy<IIPSSimpleKernel>()),
      moduleLoader_(kernelProxy<IIPSModuleLoader>()),
      objectManager_(kernelProxy<IIPSObjectManager>()),
      instanceManager_(kernelProxy<IIPSInstanceManager>()),
      variableManager_(kernelProxy<IIPSVariableManager>()),
      scriptManager_(kernelProxy<IIPSScriptManager>()),
      scriptEngine_(kernelProxy<IIPSScriptEngine>()),
      eventManager_(kernelProxy<IIPSEventManager>()),
      mediaManager_(kernelProxy<IIPSMediaManager>()),
      dataHandler_(kernelProxy<IIPSDataHandler>()),
      timerPool_(kernelProxy<IIPSTimerPool>()),
      soapServer_(kernelProxy<IIPSSOAPServer>()) {}

}  // namespace pelvane
