// One server as a program talks to it: where it is, what reaches it
// (certificate trust, credentials), how long a call may take, and where its
// exchanges are traced. Kernel connections and proxies made from it carry
// all of that, and two connections share nothing but the read-only
// registration table, so one program can use two servers side by side, from
// two threads as well.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "api/Defaults.h"
#include "api/ServerAccess.h"
#include "api/ServerTarget.h"
#include "api/UIPSKernel.h"
#include "api/UIPSRio.h"
#include "api/soap/Trace.h"

namespace pelvane {

struct TTimeouts {
  std::chrono::milliseconds connect = kDefaultConnectTimeout;
  std::chrono::seconds receive = kDefaultReceiveTimeout;  // 0: off
  std::chrono::milliseconds call = kDefaultCallTimeout;   // 0: off
};

// Copies share the access and the trace hook; the time-outs are each copy's.
class TConnection {
 public:
  // A connection with an access of its own: the system's certificate store
  // and no credentials until they are set through Access().
  explicit TConnection(TServerTarget target);
  // One that uses `access`, such as the process's ServerAccessFor(target).
  TConnection(TServerTarget target, std::shared_ptr<TServerAccess> access);

  const TServerTarget& Target() const { return target_; }
  TServerAccess& Access() const { return *access_; }

  // For the proxies made from now on.
  const TTimeouts& Timeouts() const { return timeouts_; }
  void SetTimeouts(const TTimeouts& timeouts) { timeouts_ = timeouts; }

  // Sees every exchange of this connection's proxies, made before or after;
  // an empty sink turns it off.
  void SetTraceSink(TTraceSink sink) const { traceHook_->Set(std::move(sink)); }

  // "<scheme>://<host>:<port>/soap/<service>", an IPv6 address in brackets.
  std::string EndpointURL(const std::string& serviceName) const;

  // A proxy for one service, not yet bound (Bind<I>()); an instance ID of 0
  // gives one without instance header. Sends nothing.
  std::shared_ptr<TIPSRio> CreateServiceProxy(const std::string& serviceName,
                                              uint16_t instanceID) const;
  // The same, bound to the service interface I.
  template <class I>
  std::shared_ptr<I> Proxy(uint16_t instanceID = 0) const {
    return Bind<I>(CreateServiceProxy(I::Service().name, instanceID));
  }
  // A kernel connection: the twelve kernel proxies. Sends nothing.
  std::shared_ptr<IIPSKernel> Kernel() const;

 private:
  TServerTarget target_;
  std::shared_ptr<TServerAccess> access_;
  TTimeouts timeouts_;
  std::shared_ptr<TTraceHook> traceHook_;
};

// The connection to the program's default target (ServerScheme, ServerHost,
// ServerPort as they are now), with the process's access for that server.
TConnection DefaultConnection();

}  // namespace pelvane
