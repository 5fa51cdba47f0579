// The kernel itself: version, directory, run level, tick time, licensee, log.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// Each entry gives the result type, the operation name, then one type and name pair per parameter.
// An entry without pairs takes no arguments, and LogMessage is the only operation here with no
// result.
#define PELVANE_IIPSSimpleKernel(X)                                                       \
  X(uint16_t, GetKernelVersion)                                                           \
  X(void, LogMessage, (int32_t, LType), (uint16_t, LSenderID), (std::u16string, LSender), \
    (std::u16string, LMessage))                                                           \
  X(std::u16string, GetKernelDir)                                                         \
  X(int32_t, GetKernelRunlevel)                                                           \
  X(TXSDateTime, GetKernelTicktime)                                                       \
  X(std::u16string, GetLicensee)                                                          \
  X(std::u16string, GetLiveUpdateVersion)

// The braced text is the identifier declared for the service beside its operation list.
PELVANE_DECLARE_SERVICE(IIPSSimpleKernel, "{863BE702-72F4-7355-FA2B-01B317A90F3F}",
                        PELVANE_IIPSSimpleKernel)

}  // namespace pelvane
