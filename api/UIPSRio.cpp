#include "api/UIPSRio.h"

#include <algorithm>
#include <optional>

#include "api/soap/CallAbort.h"
#include "api/soap/Decoder.h"
#include "api/soap/Encoder.h"
#include "api/soap/Errors.h"
#include "api/soap/Trace.h"

namespace pelvane {

namespace {

// Some servers (KDSoap's among them) answer a call that returns nothing with
// a success and no body at all. That says all there is to say only when the
// operation has no result and no var parameter to send back.
bool EmptyAnswerSuffices(const OperationInfo& op, long status, std::string_view answer) {
  return answer.empty() && status >= 200 && status < 300 && !op.result &&
         std::none_of(op.params.begin(), op.params.end(),
                      [](const ParamInfo& p) { return p.inOut; });
}

}  // namespace

TIPSRio::TIPSRio(uint16_t instanceID) {
  if (instanceID == 0) return;
  instanceHeader_ = std::make_unique<TIDHeader>();
  instanceHeader_->ID = instanceID;  // zero-extended: 1 to 65535
  AfterExchange();
}

TIPSRio::~TIPSRio() = default;

std::shared_ptr<IInvokable> TIPSRio::Bind(const ServiceInfo& service) {
  const ServiceRegistration* reg = Registry::instance().service(service.guid);
  if (!reg)
    throw ETypeRegistryException(std::string("Schnittstelle ") + service.name +
                                 " ist nicht registriert");
  service_ = reg;
  return service.bind(shared_from_this());
}

TIPSRio* ProxyOf(const IInvokable& service) {
  const auto* holder = dynamic_cast<const ProxyHolder*>(&service);
  return holder ? holder->rio_.get() : nullptr;
}

void TIPSRio::AfterExchange() {
  // The list does not own the header, so emptying it after every exchange
  // never frees it; putting it back keeps it on the next request.
  outHeaders_.clear();
  if (instanceHeader_ &&
      std::find(outHeaders_.begin(), outHeaders_.end(), instanceHeader_.get()) == outHeaders_.end())
    outHeaders_.push_back(instanceHeader_.get());
}

void TIPSRio::Invoke(const OperationInfo& op, std::span<const ArgRef> args, void* result) {
  if (!service_) throw ETypeRegistryException("Proxy ist an keine Schnittstelle gebunden");
  inHeaders_.clear();
  const std::string request = BuildRequest(*service_, op, args, outHeaders_);
  std::optional<TTraceCall> trace;
  if (TraceOn() || (traceHook_ && traceHook_->On()))
    trace.emplace(service_->service->name, op.name, request, traceHook_.get());
  const std::string action = Registry::soapAction(*service_, op.name);
  // Sending and reading the answer share the call's time-out.
  const TCallDeadline deadline = transport_.CallDeadline(action);
  std::string answer;
  try {
    answer = transport_.PostRequest(action, request);
  } catch (...) {
    AfterExchange();
    if (OnExchange) OnExchange(request, {});
    if (trace) trace->Finish(transport_.LastStatus(), {}, std::current_exception(), true);
    throw;
  }
  AfterExchange();
  if (OnExchange) OnExchange(request, answer);
  if (EmptyAnswerSuffices(op, transport_.LastStatus(), answer)) {
    if (trace) trace->Finish(transport_.LastStatus(), answer, nullptr, false);
    return;
  }
  if (!trace) return ReadAnswer(std::move(answer), *service_, op, args, result, inHeaders_);
  try {
    ReadAnswer(answer, *service_, op, args, result, inHeaders_);
  } catch (...) {
    trace->Finish(transport_.LastStatus(), answer, std::current_exception(), false);
    throw;
  }
  trace->Finish(transport_.LastStatus(), answer, nullptr, false);
}

}  // namespace pelvane
