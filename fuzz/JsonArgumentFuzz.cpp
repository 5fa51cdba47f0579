// The command line's argument conversion against any text a user or a file
// may give, read into a declared type picked by the first byte and printed
// back. The contract `call` relies on for its exit codes: the conversion
// succeeds or fails with ValueError, a usage error (exit 2). Any other
// exception escapes and is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/json/JsonValues.h"

namespace {

using namespace pelvane;

const TypeInfo* const kTypes[] = {
    &typeOf<Variant>(),     &typeOf<TQuillfernSettings>(), &typeOf<TIPSIDs>(),
    &typeOf<TIPSObject>(),  &typeOf<TIPSVariable>(),       &typeOf<TIPSObjectType>(),
    &typeOf<TXSDateTime>(), &typeOf<std::u16string>(),     &typeOf<TIPSObjects>(),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const TypeInfo& type = *kTypes[data[0] % std::size(kTypes)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  json::Slot slot = json::makeSlot(type);
  try {
    json::readArgument(type, text, slot.get(), "v");
  } catch (const json::ValueError&) {
    return 0;
  }
  (void)json::dumpJson(json::writeJson(type, slot.get()));
  return 0;
}
