// Event objects.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// Each enum is written as a list macro that calls M once per enumerator, in order: etTrigger
// first, then etCyclic. The trigger, cyclic-date and cyclic-time types below follow the same
// shape. Each list macro is passed by name to PELVANE_DECLARE_ENUM rather than expanded here, so
// adding an enumerator means adding one M(...) to its list, at the position it should take.
#define PELVANE_TIPSEventType(M) M(etTrigger) M(etCyclic)
// TIPSEventType serves as the EventType field of TIPSEvent and as the parameter of CreateEvent,
// CreateEventEx and GetEventListByType in the service list below.
PELVANE_DECLARE_ENUM(TIPSEventType, PELVANE_TIPSEventType)

#define PELVANE_TIPSTriggerType(M) \
  M(evtOnUpdate) M(evtOnChange) M(evtOnLimitExceed) M(evtOnLimitDrop) M(evtOnValue)
PELVANE_DECLARE_ENUM(TIPSTriggerType, PELVANE_TIPSTriggerType)

#define PELVANE_TIPSCyclicDateType(M) \
  M(cdtNone) M(cdtOnce) M(cdtDay) M(cdtWeek) M(cdtMonth) M(cdtYear)
PELVANE_DECLARE_ENUM(TIPSCyclicDateType, PELVANE_TIPSCyclicDateType)

#define PELVANE_TIPSCyclicTimeType(M) M(cttOnce) M(cttSecond) M(cttMinute) M(cttHour) M(cttSpecial)
PELVANE_DECLARE_ENUM(TIPSCyclicTimeType, PELVANE_TIPSCyclicTimeType)

class TIPSEvent;

// GetEvents takes a TEventIDs and answers a TIPSEvents, while GetEventList and the by-type,
// by-variable and by-script queries answer TEventIDs. In the record list each P gives a field's
// type and name, and the third argument of PELVANE_DECLARE_RECORD names exactly the six
// TXSDateTime fields of TIPSEvent. In the service list, GetEventIDByName's first parameter is the
// only one with a third element, the string "Name", beside the identifier Name_.
PELVANE_DECLARE_LIST(TEventIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSEvents, TIPSEvent)

#define PELVANE_TIPSEvent(P)            \
  P(uint16_t, EventID)                  \
  P(TIPSEventType, EventType)           \
  P(bool, EventActive)                  \
  P(int32_t, EventLimit)                \
  P(TIPSTriggerType, TriggerType)       \
  P(uint16_t, TriggerVariableID)        \
  P(Variant, TriggerValue)              \
  P(bool, TriggerSubsequentExecution)   \
  P(TIPSCyclicDateType, CyclicDateType) \
  P(TXSDateTime, CyclicDateFrom)        \
  P(TXSDateTime, CyclicDateTo)          \
  P(int32_t, CyclicDateValue)           \
  P(int32_t, CyclicDateDay)             \
  P(int32_t, CyclicDateDayValue)        \
  P(TIPSCyclicTimeType, CyclicTimeType) \
  P(TXSDateTime, CyclicTimeFrom)        \
  P(TXSDateTime, CyclicTimeTo)          \
  P(int32_t, CyclicTimeValue)           \
  P(std::u16string, EventScript)        \
  P(TXSDateTime, LastRun)               \
  P(TXSDateTime, NextRun)

PELVANE_DECLARE_RECORD(TIPSEvent, PELVANE_TIPSEvent,
                       (CyclicDateFrom, CyclicDateTo, CyclicTimeFrom, CyclicTimeTo, LastRun,
                        NextRun))

#define PELVANE_IIPSEventManager(X)                                                    \
  X(uint16_t, CreateEvent, (TIPSEventType, EventType))                                 \
  X(uint16_t, CreateEventEx, (TIPSEventType, EventType), (uint16_t, EventID))          \
  X(void, DeleteEvent, (uint16_t, EventID))                                            \
  X(void, SetEventActive, (uint16_t, EventID), (bool, Active))                         \
  X(void, SetEventLimit, (uint16_t, EventID), (int32_t, Count))                        \
  X(void, SetEventTrigger, (uint16_t, EventID), (TIPSTriggerType, TriggerType),        \
    (uint16_t, TriggerVariableID))                                                     \
  X(void, SetEventTriggerValue, (uint16_t, EventID), (Variant, TriggerValue))          \
  X(void, SetEventTriggerSubsequentExecution, (uint16_t, EventID),                     \
    (bool, AllowSubsequentExecutions))                                                 \
  X(void, SetEventCyclic, (uint16_t, EventID), (TIPSCyclicDateType, DateType),         \
    (int32_t, DateValue), (int32_t, DateDay), (int32_t, DateDayValue),                 \
    (TIPSCyclicTimeType, TimeType), (int32_t, TimeValue))                              \
  X(void, SetEventCyclicDateBounds, (uint16_t, EventID), (TXSDateTime, FromDate),      \
    (TXSDateTime, ToDate))                                                             \
  X(void, SetEventCyclicTimeBounds, (uint16_t, EventID), (TXSDateTime, FromTime),      \
    (TXSDateTime, ToTime))                                                             \
  X(void, SetEventScript, (uint16_t, EventID), (std::u16string, EventScript))          \
  X(bool, EventExists, (uint16_t, EventID))                                            \
  X(void, CheckEvent, (uint16_t, EventID))                                             \
  X(TIPSEvent, GetEvent, (uint16_t, EventID))                                          \
  X(TIPSEvents, GetEvents, (TEventIDs, EventIDs))                                      \
  X(TEventIDs, GetEventList)                                                           \
  X(TEventIDs, GetEventListByType, (TIPSEventType, EventType))                         \
  X(uint16_t, GetEventIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID)) \
  X(TEventIDs, GetVariableEventList, (uint16_t, VariableID))                           \
  X(TEventIDs, GetScriptEventList, (uint16_t, ScriptID))

PELVANE_DECLARE_SERVICE(IIPSEventManager, "{B005DCC6-EBAD-1269-C091-FF38CBDDF8AF}",
                        PELVANE_IIPSEventManager)

}  // namespace pelvane
