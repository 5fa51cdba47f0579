// `call`: any operation of any service through a proxy, with arguments given as
// NAME=JSON and the result printed as JSON. Works from the operation table
// alone; no operation has code of its own here.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "UIPSKernel.h"
#include "json/JsonValues.h"
#include "soap/Errors.h"

namespace pelvane::cli {

using namespace json;

namespace {

struct CallOptions {
  std::string target;
  std::vector<std::string> arguments;
  std::string host = "localhost";
  int32_t port = 3774;
  uint16_t instance = 0;
  bool trace = false;
};

struct Target {
  const ServiceRegistration* service;
  const OperationInfo* operation;
};

Target findTarget(const std::string& target) {
  const auto dot = target.find('.');
  if (dot == std::string::npos)
    throw UsageError("Expected SERVICE.OPERATION, got \"" + target + "\"");
  const std::string serviceName = target.substr(0, dot);
  const std::string operationName = target.substr(dot + 1);
  const ServiceRegistration* service = Registry::instance().serviceByName(serviceName);
  if (!service) throw UsageError("Unknown service \"" + serviceName + "\" (see pelvane-cli list)");
  const OperationInfo* op = service->service->findOperation(operationName);
  if (!op)
    throw UsageError("Unknown operation \"" + operationName + "\" of " + serviceName +
                     " (see pelvane-cli list)");
  return {service, op};
}

// The parameter named by its declared or its XML name.
std::size_t findParam(const Target& t, const std::string& name) {
  const auto& params = t.operation->params;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (name == params[i].name ||
        name == Registry::paramXmlName(*t.service, t.operation->name, params[i].name))
      return i;
  std::string known;
  for (const ParamInfo& p : params) known += (known.empty() ? "" : ", ") + std::string(p.name);
  throw UsageError("Unknown parameter \"" + name + "\" of " + t.operation->name +
                   " (parameters: " + (known.empty() ? "none" : known) + ")");
}

// One slot per declared parameter, zero unless given on the command line.
std::vector<Slot> argumentSlots(const Target& t, const std::vector<std::string>& arguments) {
  std::vector<Slot> slots;
  for (const ParamInfo& p : t.operation->params) slots.push_back(makeSlot(*p.type));
  std::vector<bool> given(slots.size());
  for (const std::string& argument : arguments) {
    const auto eq = argument.find('=');
    if (eq == std::string::npos) throw UsageError("Expected NAME=JSON, got \"" + argument + "\"");
    const std::size_t i = findParam(t, argument.substr(0, eq));
    const ParamInfo& p = t.operation->params[i];
    if (given[i]) throw UsageError(std::string("Parameter ") + p.name + " given twice");
    given[i] = true;
    Json value;
    try {
      value = Json::parse(argument.substr(eq + 1));
    } catch (const Json::parse_error& e) {
      throw UsageError(std::string("Parameter ") + p.name + ": not valid JSON (" + e.what() + ")");
    }
    try {
      readJson(*p.type, value, slots[i].get(), p.name);
    } catch (const ValueError& e) {
      throw UsageError(std::string("Parameter ") + e.what());
    }
  }
  return slots;
}

ArgRef argRefOf(const TypeInfo& type, const void* slot) {
  const bool object = type.kind == Kind::Record || type.kind == Kind::DateTime;
  return {slot, object ? type.getObject(slot) : nullptr};
}

// Shows an exchange exactly as it went over the wire.
void trace(const std::string& url, const std::string& soapAction, std::string_view request,
           std::string_view answer) {
  auto show = [](std::string_view text) {
    std::cerr << text << (text.ends_with('\n') ? "" : "\n");
  };
  std::cerr << "--- request to " << url << " (SOAPAction " << soapAction << ")\n";
  show(request);
  if (answer.empty()) {
    std::cerr << "--- no answer\n";
  } else {
    std::cerr << "--- answer\n";
    show(answer);
  }
}

// The result, or {"result": ..., <in-out parameter>: <its new value>, ...}.
Json output(const Target& t, const Slot& result, const std::vector<Slot>& args) {
  Json value = result ? writeJson(*t.operation->result, result.get()) : Json(nullptr);
  Json inOut = Json::object();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const ParamInfo& p = t.operation->params[i];
    if (p.inOut) inOut[p.name] = writeJson(*p.type, args[i].get());
  }
  if (inOut.empty()) return value;
  Json combined = {{"result", std::move(value)}};
  combined.update(inOut);
  return combined;
}

void runCall(const CallOptions& options) {
  const Target t = findTarget(options.target);
  std::vector<Slot> args = argumentSlots(t, options.arguments);

  std::vector<ArgRef> refs;
  for (std::size_t i = 0; i < args.size(); ++i)
    refs.push_back(argRefOf(*t.operation->params[i].type, args[i].get()));
  Slot result = t.operation->result ? makeSlot(*t.operation->result) : Slot(nullptr, {nullptr});

  try {
    ServerHost = options.host;
    ServerPort = options.port;
    std::shared_ptr<TIPSRio> rio = CreateServiceProxy(t.service->service->name, options.instance);
    rio->Bind(*t.service->service);  // the generic call needs only the bound proxy
    if (options.trace)
      rio->OnExchange = [url = rio->URL(),
                         action = Registry::soapAction(*t.service, t.operation->name)](
                            std::string_view request, std::string_view answer) {
        trace(url, action, request, answer);
      };
    rio->Invoke(*t.operation, refs, result.get());
  } catch (const EAbort&) {
    throw CLI::RuntimeError(1);
  } catch (const Exception& e) {
    std::cerr << e.what() << "\n";
    throw CLI::RuntimeError(1);
  }
  std::cout << dumpJson(output(t, result, args)) << "\n";
}

}  // namespace

void addCallCommand(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand(
      "call",
      "Call one operation and print its result as JSON.\n"
      "Arguments are NAME=JSON (parameters not given are zero): records as objects keyed by\n"
      "property names, lists as arrays, enumerations as member names, date-times as text,\n"
      "variants as JSON values or {\"type\": \"Short\", \"value\": 5}.");
  auto options = std::make_shared<CallOptions>();
  cmd->add_option("operation", options->target, "SERVICE.OPERATION, as `list` shows them")
      ->required();
  cmd->add_option("arguments", options->arguments, "NAME=JSON, one per parameter");
  cmd->add_option("--host", options->host, "Server host")->capture_default_str();
  cmd->add_option("--port", options->port, "Server SOAP port")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  cmd->add_option("--instance", options->instance,
                  "Module instance ID sent in the instance header (module services)")
      ->check(CLI::Range(0, 65535));
  cmd->add_flag("--trace", options->trace, "Print the SOAP request and answer on stderr");
  cmd->callback([options] { runCall(*options); });
}

}  // namespace pelvane::cli
