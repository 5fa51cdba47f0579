// The command line's JSON argument reader against any text a user or a file
// may give: parsed with the depth bound, read into a declared type picked by
// the first byte, and printed back.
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
  try {
    const json::Json value = json::parseJson(text);
    json::Slot slot = json::makeSlot(type);
    json::readJson(type, value, slot.get(), "v");
    (void)json::dumpJson(json::writeJson(type, slot.get()));
  } catch (const json::ValueError&) {
  } catch (const json::Json::exception&) {
    // Not JSON, or JSON that does not fit the type: the usage errors.
  }
  return 0;
}
