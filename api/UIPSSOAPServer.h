// Message sessions of the SOAP server.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

// Lists the members of the filter-type enum in order. StartSession takes one value of it, and the
// JSON reader accepts either a member name or an ordinal.
#define PELVANE_TIPSFilterType(M) M(ftIncludeFilter) M(ftExcludeFilter)
PELVANE_DECLARE_ENUM(TIPSFilterType, PELVANE_TIPSFilterType)

class TIPSMessageFilter;
// Declared ahead so that the list types below can name the records before the records themselves
// are declared.
class TIPSMessage;

// GetSessionFilter returns TIPSMessageFilters, one sender and message pair per filter.
// GetSessionMessages returns TIPSMessages, each message carrying a timestamp, a sender, a message
// number and a Variant of data.
PELVANE_DECLARE_OBJECT_LIST(TIPSMessageFilters, TIPSMessageFilter)
PELVANE_DECLARE_OBJECT_LIST(TIPSMessages, TIPSMessage)

#define PELVANE_TIPSMessageFilter(P) \
  P(int32_t, SenderID)               \
  P(int32_t, Message_, "Message")

PELVANE_DECLARE_RECORD(TIPSMessageFilter, PELVANE_TIPSMessageFilter, ())

#define PELVANE_TIPSMessage(P)    \
  P(TXSDateTime, TimeStamp)       \
  P(uint16_t, SenderID)           \
  P(int32_t, Message_, "Message") \
  P(Variant, Data)

PELVANE_DECLARE_RECORD(TIPSMessage, PELVANE_TIPSMessage, (TimeStamp))

#define PELVANE_IIPSSOAPServer(X)                                                \
  X(bool, IsSessionValid, (std::u16string, SessionID))                           \
  X(std::u16string, StartSession, (TIPSFilterType, FilterType))                  \
  X(void, AddSessionFilter, (std::u16string, SessionID), (int32_t, SenderID),    \
    (int32_t, Message_, "Message"))                                              \
  X(void, RemoveSessionFilter, (std::u16string, SessionID), (int32_t, SenderID), \
    (int32_t, Message_, "Message"))                                              \
  X(void, ClearSessionFilter, (std::u16string, SessionID))                       \
  X(TIPSMessageFilters, GetSessionFilter, (std::u16string, SessionID))           \
  X(TIPSMessages, GetSessionMessages, (std::u16string, SessionID))

PELVANE_DECLARE_SERVICE(IIPSSOAPServer, "{9BE19BC4-D4C0-6F41-366F-C8DE2A72A5FE}",
                        PELVANE_IIPSSOAPServer)

}  // namespace pelvane
