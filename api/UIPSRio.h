// The service proxy: one endpoint, one transport, an optional instance header
// that travels with every request, and the one generic call routine that
// every operation of every service goes through.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/UIPSShared.h"
#include "api/soap/Arguments.h"
#include "api/soap/Registry.h"
#include "api/soap/Trace.h"
#include "api/soap/Transport.h"

namespace pelvane {

class TIPSRio : public std::enable_shared_from_this<TIPSRio> {
 public:
  // An instance ID of 0 gives a proxy without instance header.
  explicit TIPSRio(uint16_t instanceID);
  ~TIPSRio();

  void SetURL(const std::string& url) { transport_.SetURL(url); }
  const std::string& URL() const { return transport_.URL(); }
  // Its limits (time-outs, largest answer) are set here.
  THTTPTransport& Transport() { return transport_; }

  // Binds the proxy to a service (the interface cast). Fails with an error when
  // the service is not registered.
  std::shared_ptr<IInvokable> Bind(const ServiceInfo& service);
  const ServiceRegistration* Service() const { return service_; }

  TIDHeader* InstanceHeader() const { return instanceHeader_.get(); }
  // Headers written into the next request; the list does not own them.
  std::vector<TSOAPHeader*>& OutHeaders() { return outHeaders_; }
  // Headers read from the last answer.
  const std::vector<std::unique_ptr<TSOAPHeader>>& InHeaders() const { return inHeaders_; }

  // Sees every exchange: the request, and the answer (empty when the transport
  // failed). Used by tracing tools; the console leaves it unset.
  std::function<void(std::string_view request, std::string_view answer)> OnExchange;
  // Traces every exchange into this hook too (its connection's), besides the
  // process's sink.
  void SetTraceHook(std::shared_ptr<const TTraceHook> hook) { traceHook_ = std::move(hook); }

  // The generic call: one argument per declared parameter, in order; `result`
  // is the slot of the result (null when the operation has none).
  void Invoke(const OperationInfo& op, std::span<const ArgRef> args, void* result);

  template <class R, class... A>
  ResultT<R> call(const OperationInfo& op, A&&... args) {
    const std::array<ArgRef, sizeof...(A)> refs{argRef(args)...};
    if constexpr (std::is_void_v<R>) {
      Invoke(op, refs, nullptr);
    } else {
      ResultT<R> result{};
      Invoke(op, refs, &result);
      return result;
    }
  }

 private:
  void AfterExchange();

  // Declared first so that it is destroyed after the rest of the proxy.
  std::unique_ptr<TIDHeader> instanceHeader_;
  THTTPTransport transport_;
  const ServiceRegistration* service_ = nullptr;
  std::vector<TSOAPHeader*> outHeaders_;
  std::vector<std::unique_ptr<TSOAPHeader>> inHeaders_;
  std::shared_ptr<const TTraceHook> traceHook_;
};

// The generated class behind every bound service reference holds its proxy
// here, so that the proxy can be found again from the reference.
class ProxyHolder {
 public:
  explicit ProxyHolder(std::shared_ptr<TIPSRio> rio) : rio_(std::move(rio)) {}
  virtual ~ProxyHolder() = default;

 protected:
  std::shared_ptr<TIPSRio> rio_;
  friend TIPSRio* ProxyOf(const IInvokable& service);
};

// The proxy behind a service reference made by Bind, or null for any other
// implementation of the interface.
TIPSRio* ProxyOf(const IInvokable& service);

// Binds a proxy to the service interface I and takes the first reference.
template <class I>
std::shared_ptr<I> Bind(const std::shared_ptr<TIPSRio>& rio) {
  return std::static_pointer_cast<I>(rio->Bind(I::Service()));
}

}  // namespace pelvane
