// `call`: any operation of any service through a proxy, with arguments given as
// NAME=JSON and the result printed as JSON. Works from the operation table
// alone; no operation has code of its own here.
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/json/JsonValues.h"
#include "api/soap/Errors.h"
#include "cli/ArgumentSource.h"
#include "cli/Commands.h"
#include "cli/JsonPrinter.h"
#include "cli/ServerProxy.h"
#include "cli/Signatures.h"
#include "cli/TerminalText.h"

namespace pelvane::cli {

using namespace json;

namespace {

// Filled by CLI11 while parsing; the callback and the help formatter read it through the same
// shared pointer.
struct CallOptions {
  std::string target;
  std::vector<std::string> arguments;
};

// Points at entries of Registry::instance(); owns nothing.
struct Target {
  const ServiceRegistration* service;
  const OperationInfo* operation;
};

// Splits at the first dot: "Core.GetObjects" gives service "Core" and operation "GetObjects",
// while "a.b.c" gives operation "b.c". Any failure is a UsageError.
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
  // No match: the error lists every declared name, or "none" for an operation without parameters.
  std::string known;
  for (const ParamInfo& p : params) known += (known.empty() ? "" : ", ") + std::string(p.name);
  throw UsageError("Unknown parameter \"" + name + "\" of " + t.operation->name +
                   " (parameters: " + (known.empty() ? "none" : known) + ")");
}

// One slot per declared parameter, zero unless given on the command line.
std::vector<Slot> argumentSlots(const Target& t, const std::vector<std::string>& arguments) {
  std::vector<Slot> slots;
  // Every parameter gets a fresh slot from makeSlot, so one left off the command line is sent with
  // its zero value.
  for (const ParamInfo& p : t.operation->params) slots.push_back(makeSlot(*p.type));
  std::vector<bool> given(slots.size());
  // A single source for the whole command line, so only one parameter in a call can read "@-".
  ArgumentSource source;
  for (const std::string& argument : arguments) {
    // Splits at the first '=', so the JSON may contain '=' itself: "text=a=b" gives parameter
    // "text" with the text "a=b".
    const auto eq = argument.find('=');
    if (eq == std::string::npos) throw UsageError("Expected NAME=JSON, got \"" + argument + "\"");
    const std::size_t i = findParam(t, argument.substr(0, eq));
    const ParamInfo& p = t.operation->params[i];
    if (given[i]) throw UsageError(std::string("Parameter ") + p.name + " given twice");
    given[i] = true;
    try {
      readArgument(*p.type, source.Text(p.name, argument.substr(eq + 1)), slots[i].get(), p.name);
    } catch (const ValueError& e) {
      // A ValueError becomes a UsageError, so a bad argument exits with the usage code 2 like a
      // parsing error.
      throw UsageError(std::string("Parameter ") + e.what());
    }
  }
  return slots;
}

// Records and date-times also carry the object pointer from getObject; every other kind passes
// only the slot.
ArgRef argRefOf(const TypeInfo& type, const void* slot) {
  const bool object = type.kind == Kind::Record || type.kind == Kind::DateTime;
  return {slot, object ? type.getObject(slot) : nullptr};
}

// The result, or {"result": ..., <in-out parameter>: <its new value>, ...}.
void printOutput(const Target& t, const Slot& result, const std::vector<Slot>& args) {
  const auto printResult = [&](std::size_t indent) {
    // An operation without a result type has an empty slot and prints null.
    if (result)
      PrintJson(std::cout, *t.operation->result, result.get(), indent);
    else
      std::cout << "null";
  };
  // The first in-out parameter opens the object and prints the result ahead of it; with none, the
  // result is printed bare at indent 0.
  bool inOut = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const ParamInfo& p = t.operation->params[i];
    if (!p.inOut) continue;
    if (!inOut) {
      std::cout << "{\n  \"result\": ";
      printResult(2);
      inOut = true;
    }
    // dumpJson of a Json string quotes and escapes the parameter name.
    std::cout << ",\n  " << dumpJson(Json(p.name)) << ": ";
    PrintJson(std::cout, *p.type, args[i].get(), 2);
  }
  if (inOut)
    std::cout << "\n}";
  else
    printResult(0);
  std::cout << "\n";
}

void runCall(const CallOptions& options, const ConnectionOptions& connection) {
  // The target and all arguments are checked before any proxy exists, so a bad command line fails
  // without contacting the server.
  const Target t = findTarget(options.target);
  std::vector<Slot> args = argumentSlots(t, options.arguments);

  std::vector<ArgRef> refs;
  for (std::size_t i = 0; i < args.size(); ++i)
    refs.push_back(argRefOf(*t.operation->params[i].type, args[i].get()));
  // An operation with no result type gets a slot holding nothing.
  Slot result = t.operation->result ? makeSlot(*t.operation->result) : Slot(nullptr, {nullptr});

  try {
    std::shared_ptr<TIPSRio> rio =
        makeProxy(connection, t.service->service->name, connection.instance);
    rio->Bind(*t.service->service);  // the generic call needs only the bound proxy
    rio->Invoke(*t.operation, refs, result.get());
  } catch (const EAbort&) {
    throw CLI::RuntimeError(1);
  } catch (const Exception& e) {
    std::cerr << failureText(e, connection) << "\n";
    throw CLI::RuntimeError(1);
  }
  // Printed only after Invoke returns, so in-out arguments show the values the call wrote back
  // into their slots.
  printOutput(t, result, args);
}

// `call SERVICE.OPERATION --help`: that operation's parameters and result;
// the verb's own help without a known operation.
class OperationHelp : public CLI::Formatter {
 public:
  explicit OperationHelp(std::shared_ptr<const CallOptions> options)
      : options_(std::move(options)) {}

  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    // Only normal help with a target already parsed shows the operation; a target that cannot be
    // resolved falls back to the verb's help.
    if (mode == CLI::AppFormatMode::Normal && !options_->target.empty()) {
      try {
        return operationHelp(name, findTarget(options_->target)) + "\n" + app->get_footer() + "\n";
      } catch (const UsageError&) {
        // An unknown operation gets the verb's help.
      }
    }
    return CLI::Formatter::make_help(app, std::move(name), mode);
  }

 private:
  std::string operationHelp(const std::string& name, const Target& t) const {
    const Json op = operationJson(*t.service, *t.operation);
    std::ostringstream text;
    text << "Usage: " << name << " " << options_->target << " [NAME=JSON...] [OPTIONS]\n\n"
         << "  " << signatureText(op) << "\n\n";
    if (op["params"].empty()) {
      text << "Parameters: none\n";
    } else {
      text << "Parameters, as NAME=JSON, NAME=@FILE or NAME=@- (not given: zero):\n";
      bool inOut = false;
      for (const Json& p : op["params"]) {
        text << "  " << paramText(p) << "\n";
        // Any in-out parameter adds the one note below the list.
        inOut = inOut || p["inout"].get<bool>();
      }
      if (inOut) text << "  (var: in and out; its new value is printed with the result)\n";
    }
    text << "\nResult: " << resultText(op) << "\n";
    return text.str();
  }

  std::shared_ptr<const CallOptions> options_;
};

}  // namespace

void addCallCommand(CLI::App& app, std::shared_ptr<const ConnectionOptions> connection) {
  CLI::App* cmd = app.add_subcommand(
      "call",
      "Call one operation and print its result as JSON.\n"
      "Arguments are NAME=JSON (parameters not given are zero): records as objects keyed by\n"
      "property names, lists as arrays, enumerations as member names, date-times as text,\n"
      "variants as JSON values or {\"type\": \"Short\", \"value\": 5}. NAME=@FILE reads the\n"
      "JSON from FILE, NAME=@- from standard input. `call SERVICE.OPERATION --help` shows\n"
      "the operation's parameters.");
  // Shared by the callback and the formatter, so both see what parsing wrote after this function
  // has returned.
  auto options = std::make_shared<CallOptions>();
  cmd->add_option("operation", options->target, "SERVICE.OPERATION, as `list` shows them")
      ->required();
  cmd->add_option("arguments", options->arguments, "NAME=JSON, one per parameter");
  // The connection options are the application's.
  cmd->fallthrough();
  cmd->footer(
      "Connection options (--host, --port, --instance, --connect-timeout, --timeout, --trace,\n"
      "--show-secrets): see pelvane-cli --help.");
  cmd->formatter(std::make_shared<OperationHelp>(options));
  cmd->callback([options, connection] { runCall(*options, *connection); });
}

}  // namespace pelvane::cli
