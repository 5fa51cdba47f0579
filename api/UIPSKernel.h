// The program's default target, the proxy factory on it and the kernel
// connection that holds one proxy for each of the twelve kernel services.
// A program that talks to more than one server makes a TConnection
// (api/Connection.h) per server instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "api/ServerAccess.h"
#include "api/ServerTarget.h"
#include "api/UIPSDataHandler.h"
#include "api/UIPSEventManager.h"
#include "api/UIPSInstanceManager.h"
#include "api/UIPSMediaManager.h"
#include "api/UIPSModuleLoader.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSRio.h"
#include "api/UIPSSOAPServer.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSScriptManager.h"
#include "api/UIPSSimpleKernel.h"
#include "api/UIPSTimerPool.h"
#include "api/UIPSVariableManager.h"

namespace pelvane {

class TConnection;

// The server every new proxy talks to unless a TConnection says otherwise
// (the default connection). Set before the first proxy is made.
extern std::string ServerScheme;  // "http" (the start value) or "https"
extern std::string ServerHost;
extern int32_t ServerPort;

TServerTarget CurrentTarget();
void SetServerTarget(const TServerTarget& target);

// "<scheme>://<ServerHost>:<ServerPort>/soap/<service>", an IPv6 address in
// brackets.
std::string EndpointURL(const std::string& serviceName);

// A proxy for one service on the current target (DefaultConnection()), not
// yet bound: bind it with Bind<I>(). It answers certificates and
// authentication demands with the target's ServerAccessFor. Sends nothing.
std::shared_ptr<TIPSRio> CreateServiceProxy(const std::string& serviceName, uint16_t instanceID);

// The local interface of a kernel connection. Every getter returns the same
// proxy each time.
class IIPSKernel {
 public:
  virtual ~IIPSKernel() = default;
  virtual std::shared_ptr<IIPSSimpleKernel> GetSimpleKernel() = 0;
  virtual std::shared_ptr<IIPSModuleLoader> GetModuleLoader() = 0;
  virtual std::shared_ptr<IIPSObjectManager> GetObjectManager() = 0;
  virtual std::shared_ptr<IIPSInstanceManager> GetInstanceManager() = 0;
  virtual std::shared_ptr<IIPSVariableManager> GetVariableManager() = 0;
  virtual std::shared_ptr<IIPSScriptManager> GetScriptManager() = 0;
  virtual std::shared_ptr<IIPSEventManager> GetEventManager() = 0;
  virtual std::shared_ptr<IIPSMediaManager> GetMediaManager() = 0;
  virtual std::shared_ptr<IIPSScriptEngine> GetScriptEngine() = 0;
  virtual std::shared_ptr<IIPSDataHandler> GetDataHandler() = 0;
  virtual std::shared_ptr<IIPSTimerPool> GetTimerPool() = 0;
  virtual std::shared_ptr<IIPSSOAPServer> GetSOAPServer() = 0;
};

class TIPSKernel final : public IIPSKernel {
 public:
  // Makes the twelve proxies on the current target; contacts no server.
  TIPSKernel();
  // The same on `connection`'s server, with its access, time-outs and trace.
  explicit TIPSKernel(const TConnection& connection);

  std::shared_ptr<IIPSSimpleKernel> GetSimpleKernel() override { return simpleKernel_; }
  std::shared_ptr<IIPSModuleLoader> GetModuleLoader() override { return moduleLoader_; }
  std::shared_ptr<IIPSObjectManager> GetObjectManager() override { return objectManager_; }
  std::shared_ptr<IIPSInstanceManager> GetInstanceManager() override { return instanceManager_; }
  std::shared_ptr<IIPSVariableManager> GetVariableManager() override { return variableManager_; }
  std::shared_ptr<IIPSScriptManager> GetScriptManager() override { return scriptManager_; }
  std::shared_ptr<IIPSEventManager> GetEventManager() override { return eventManager_; }
  std::shared_ptr<IIPSMediaManager> GetMediaManager() override { return mediaManager_; }
  std::shared_ptr<IIPSScriptEngine> GetScriptEngine() override { return scriptEngine_; }
  std::shared_ptr<IIPSDataHandler> GetDataHandler() override { return dataHandler_; }
  std::shared_ptr<IIPSTimerPool> GetTimerPool() override { return timerPool_; }
  std::shared_ptr<IIPSSOAPServer> GetSOAPServer() override { return soapServer_; }

 private:
  // In the order they are made.
  std::shared_ptr<IIPSSimpleKernel> simpleKernel_;
  std::shared_ptr<IIPSModuleLoader> moduleLoader_;
  std::shared_ptr<IIPSObjectManager> objectManager_;
  std::shared_ptr<IIPSInstanceManager> instanceManager_;
  std::shared_ptr<IIPSVariableManager> variableManager_;
  std::shared_ptr<IIPSScriptManager> scriptManager_;
  std::shared_ptr<IIPSScriptEngine> scriptEngine_;
  std::shared_ptr<IIPSEventManager> eventManager_;
  std::shared_ptr<IIPSMediaManager> mediaManager_;
  std::shared_ptr<IIPSDataHandler> dataHandler_;
  std::shared_ptr<IIPSTimerPool> timerPool_;
  std::shared_ptr<IIPSSOAPServer> soapServer_;
};

}  // namespace pelvane
