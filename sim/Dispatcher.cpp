/*
 * Turns one SOAP request body into an Outcome. It parses the body, finds the service and operation
 * in the Registry, and checks the namespace and SOAPAction. It then reads each parameter into a
 * typed Slot. Under the mutex it binds the instance, runs the behaviour or fills samples, and
 * saves the state if the call changed it. Any fault or exception becomes a 500 fault body, and
 * out.operation and out.instanceHeader keep whatever was read before the failure.
 */
#include "sim/Dispatcher.h"

#include <iostream>
#include <vector>

#include "sim/AnswerWriter.h"
#include "sim/Behaviour.h"
#include "sim/RequestReader.h"
#include "sim/SampleValues.h"
#include "sim/Slot.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

// Module services and the module whose instances they accept; an empty
// module accepts every instance.
struct ModuleService {
  std::string_view service;
  std::string_view module;
};
// A service missing from this table also gets an empty module from moduleOf, so it accepts any
// instance too.
constexpr ModuleService kModuleServices[] = {{"IIPSQuillfern", "Quillfern"}, {"IIPSModule", ""}};

std::string_view moduleOf(std::string_view service) {
  for (const ModuleService& m : kModuleServices)
    if (m.service == service) return m.module;
  return {};
}

void checkSoapAction(const ServiceRegistration& service, const OperationInfo& op,
                     std::optional<std::string_view> header) {
  if (!header) throw SoapFault::client("The request carries no SOAPAction header");
  std::string_view action = *header;
  // One pair of surrounding quotes is stripped, so a quoted and a bare action both match. A single
  // '"' stays as it is.
  if (action.size() >= 2 && action.front() == '"' && action.back() == '"')
    action = action.substr(1, action.size() - 2);
  const std::string expected = Registry::soapAction(service, op.name);
  if (action != expected)
    throw SoapFault::client("SOAPAction '" + std::string(action) + "' does not name " +
                            service.service->name + "." + op.name + " ('" + expected + "')");
}

}  // namespace

uint16_t Dispatcher::boundInstance(const ServiceRegistration& service,
                                   std::optional<int32_t> header) {
  const std::string_view module = moduleOf(service.service->name);
  const std::string what = module.empty() ? "module" : std::string(module);
  if (!header)
    throw SoapFault::client(std::string(service.service->name) +
                            " needs a TIDHeader with the ID of a " + what + " instance");
  // IDs outside 1..65535 count as not found rather than being cast, so 70000 does not wrap to
  // 4464.
  const SimObject* o = *header >= 1 && *header <= UINT16_MAX
                           ? state_.tree().find(static_cast<uint16_t>(*header))
                           : nullptr;
  // The instance's info must equal the module name. In the demo, instance 23456 (info "Quillfern")
  // passes for IIPSQuillfern, while 23500 ("Serial Port") does not.
  if (!o || o->type != otInstance || (!module.empty() && o->info != module))
    throw SoapFault::server("TIDHeader ID " + std::to_string(*header) + " names no " + what +
                            " instance");
  return o->id;
}

Outcome Dispatcher::handle(std::string_view service, std::optional<std::string_view> soapAction,
                           std::string_view body) {
  Outcome out;
  try {
    RequestReader request(body);
    out.operation = request.operation().local;
    // Read before the service lookup, so the Outcome carries it even when the lookup fails.
    out.instanceHeader = request.instanceHeader();

    const ServiceRegistration* reg = Registry::instance().serviceByName(service);
    if (!reg) throw SoapFault::client("Service '" + std::string(service) + "' is not known");
    const OperationInfo* op = reg->service->findOperation(out.operation);
    if (!op)
      throw SoapFault::client("Operation '" + out.operation + "' is not known to " +
                              std::string(service));
    if (request.operation().ns != reg->ns)
      throw SoapFault::client("Operation element " + out.operation + " lies in namespace '" +
                              request.operation().ns + "', expected '" + reg->ns + "'");
    checkSoapAction(*reg, *op, soapAction);

    std::vector<Slot> args;
    args.reserve(op->params.size());
    for (const ParamInfo& p : op->params) {
      Slot& arg = args.emplace_back(*p.type);
      request.readParameter(Registry::paramXmlName(*reg, op->name, p.name), *p.type, arg.get());
    }
    std::optional<Slot> result;
    if (op->result) result.emplace(*op->result);

    {
      std::lock_guard lock(mutex_);
      Call call{state_, sessions_, *op, args, result ? &*result : nullptr};
      // Only services with registered headers bind an instance; for the rest call.instance stays
      // unset.
      if (!reg->headers.empty()) call.instance = boundInstance(*reg, out.instanceHeader);
      if (Behaviour behaviour = findBehaviour(service, op->name)) {
        behaviour(call);
      } else {
        // Without a behaviour, only the result and in-out parameters get sample values; plain
        // inputs keep what was read.
        if (result) fillSample(result->type(), result->get());
        for (std::size_t i = 0; i < op->params.size(); ++i)
          if (op->params[i].inOut) fillSample(args[i].type(), args[i].get());
      }
      // Saving happens while the lock is still held, so no other call changes the state during the
      // save.
      if (call.changed) {
        try {
          state_.save();
        } catch (const std::exception& e) {
          // The call itself succeeded; only keeping it failed.
          std::cerr << "pelvane-sim: warning: " << e.what() << std::endl;
        }
      }
    }

    AnswerWriter answer(reg->ns, op->name);
    // The answer lists the result as "return", then the in-out parameters in their declared order.
    if (result) answer.add("return", result->type(), result->get());
    for (std::size_t i = 0; i < op->params.size(); ++i)
      if (op->params[i].inOut) answer.add(op->params[i].name, args[i].type(), args[i].get());
    out.body = answer.finish();
  } catch (const SoapFault& fault) {
    out.status = 500;
    out.body = AnswerWriter::fault(fault);
  } catch (const std::exception& e) {
    out.status = 500;
    out.body = AnswerWriter::fault(SoapFault::server(e.what()));
  }
  return out;
}

}  // namespace pelvane::sim
