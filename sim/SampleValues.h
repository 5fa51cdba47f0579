// A well-typed value for any declared type: what an operation without
// behaviour of its own answers. Every field is set to something other than
// its zero value, so that a client that drops a field is noticed.
#pragma once

#include "api/soap/TypeInfo.h"

namespace pelvane::sim {

// Fills `slot` (storage of `type`) with the sample value.
void fillSample(const TypeInfo& type, void* slot);

}  // namespace pelvane::sim
