// The stand-in's request reader against any body a client may post: the
// operation it names is looked up in every service and its parameters read,
// as the dispatcher does.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "api/soap/Registry.h"
#include "sim/RequestReader.h"
#include "sim/Slot.h"
#include "sim/SoapFault.h"

// The declarations are registered before the first input, so that its run
// is timed like any other.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)pelvane::Registry::instance();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace pelvane;
  try {
    sim::RequestReader request(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const ServiceRegistration* reg : Registry::instance().services()) {
      const OperationInfo* op = reg->service->findOperation(request.operation().local);
      if (!op || request.operation().ns != reg->ns) continue;
      std::vector<sim::Slot> args;
      for (const ParamInfo& p : op->params) {
        sim::Slot& arg = args.emplace_back(*p.type);
        request.readParameter(Registry::paramXmlName(*reg, op->name, p.name), *p.type, arg.get());
      }
    }
  } catch (const sim::SoapFault&) {
    // A request the stand-in answers with a client fault.
  }
  return 0;
}
