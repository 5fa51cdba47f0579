// The answer decoder against any bytes a server may send. The first byte picks
// the operation ('0' the first, as the seeds write it), so that one corpus
// covers records, lists of records and of strings, variants, unsigned results
// and in-out parameters.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/json/JsonValues.h"
#include "api/soap/Decoder.h"
#include "api/soap/Errors.h"

namespace {

using namespace pelvane;

struct Operation {
  const char* service;
  const char* name;
};

constexpr Operation kOperations[] = {
    {"IIPSObjectManager", "GetObjects"},      {"IIPSQuillfern", "GetSettings"},
    {"IIPSQuillfern", "GetClients"},          {"IIPSVariableManager", "GetVariable"},
    {"IIPSVariableManager", "GetVariables"},  {"IIPSEventManager", "GetEvent"},
    {"IIPSScriptEngine", "ExecuteScriptEx"},  {"IIPSModuleLoader", "GetLibraryList"},
    {"IIPSSimpleKernel", "GetKernelVersion"},
};

}  // namespace

// The declarations are registered before the first input, so that its run
// is timed like any other.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)Registry::instance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Operation& pick = kOperations[uint8_t(data[0] - '0') % std::size(kOperations)];
  const ServiceRegistration* service = Registry::instance().serviceByName(pick.service);
  const OperationInfo* op = service ? service->service->findOperation(pick.name) : nullptr;
  if (!op) __builtin_trap();  // the table names operations that exist

  std::vector<json::Slot> args;
  std::vector<ArgRef> refs;
  for (const ParamInfo& p : op->params) {
    const json::Slot& slot = args.emplace_back(json::makeSlot(*p.type));
    const bool object = p.type->kind == Kind::Record || p.type->kind == Kind::DateTime;
    refs.push_back({slot.get(), object ? p.type->getObject(slot.get()) : nullptr});
  }
  json::Slot result = op->result ? json::makeSlot(*op->result) : json::Slot(nullptr, {nullptr});
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  try {
    ReadAnswer(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), *service, *op,
               refs, result.get(), headers);
  } catch (const Exception&) {
    // A fault or an answer that does not decode: the expected way to fail.
  }
  return 0;
}
