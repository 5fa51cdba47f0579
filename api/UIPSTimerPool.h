// The timers of the timer pool, read only.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// Each timer record gives its owner's InstanceID, its Interval, LastRun and NextRun, and whether
// it is Running.
class TIPSTimer;

// GetTimerList returns TTimerIDs, and GetTimers takes such a list and answers with TIPSTimers
// records.
PELVANE_DECLARE_LIST(TTimerIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSTimers, TIPSTimer)

#define PELVANE_TIPSTimer(P)       \
  P(uint16_t, TimerID)             \
  P(uint16_t, InstanceID)          \
  P(std::u16string, Name_, "Name") \
  P(int32_t, Interval)             \
  P(TXSDateTime, LastRun)          \
  P(TXSDateTime, NextRun)          \
  P(bool, Running)

PELVANE_DECLARE_RECORD(TIPSTimer, PELVANE_TIPSTimer, (LastRun, NextRun))

#define PELVANE_IIPSTimerPool(X)                  \
  X(bool, TimerExists, (uint16_t, TimerID))       \
  X(void, CheckTimer, (uint16_t, TimerID))        \
  X(TIPSTimer, GetTimer, (uint16_t, TimerID))     \
  X(TIPSTimers, GetTimers, (TTimerIDs, TimerIDs)) \
  X(TTimerIDs, GetTimerList)

PELVANE_DECLARE_SERVICE(IIPSTimerPool, "{667AAC99-CD60-40C7-69C4-2BE5274879EB}",
                        PELVANE_IIPSTimerPool)

}  // namespace pelvane
