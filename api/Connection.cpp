/*
 * Turns a target, an access and this connection's time-outs into service proxies.
 * CreateServiceProxy builds each endpoint URL from the target's origin and gives each new proxy's
 * transport the shared access, the current time-outs and the shared trace hook. DefaultConnection
 * pairs the current target with the process-wide access for it.
 */
#include "api/Connection.h"

namespace pelvane {

// Builds a fresh access that no other connection shares.
TConnection::TConnection(TServerTarget target)
    : TConnection(target, std::make_shared<TServerAccess>(target)) {}

TConnection::TConnection(TServerTarget target, std::shared_ptr<TServerAccess> access)
    : target_(std::move(target)),
      access_(std::move(access)),
      traceHook_(std::make_shared<TTraceHook>()) {}

std::string TConnection::EndpointURL(const std::string& serviceName) const {
  return target_.Origin() + "/soap/" + serviceName;
}

std::shared_ptr<TIPSRio> TConnection::CreateServiceProxy(const std::string& serviceName,
                                                         uint16_t instanceID) const {
  auto rio = std::make_shared<TIPSRio>(instanceID);
  rio->SetURL(EndpointURL(serviceName));
  THTTPTransport& transport = rio->Transport();
  transport.SetAccess(access_);
  // The time-outs are copied now, so SetTimeouts affects only proxies created afterwards.
  transport.SetConnectTimeout(timeouts_.connect);
  transport.SetReceiveTimeout(timeouts_.receive);
  transport.SetCallTimeout(timeouts_.call);
  // The hook object is shared rather than its sink, so a later SetTraceSink reaches this proxy
  // too.
  rio->SetTraceHook(traceHook_);
  return rio;
}

std::shared_ptr<IIPSKernel> TConnection::Kernel() const {
  return std::make_shared<TIPSKernel>(*this);
}

TConnection DefaultConnection() {
  const TServerTarget target = CurrentTarget();
  return TConnection(target, ServerAccessFor(target));
}

}  // namespace pelvane
