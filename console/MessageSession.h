// The remote steps of a message reader, each made inside one call on a
// worker thread: starting a session with its filters, and one poll.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "UIPSSOAPServer.h"

namespace pelvane {

struct TMessageFilter {
  int32_t SenderID = 0;
  int32_t Message_ = 0;
  friend bool operator==(const TMessageFilter&, const TMessageFilter&) = default;
};

struct TSessionSetup {
  TIPSFilterType FilterType = ftIncludeFilter;
  std::vector<TMessageFilter> Filters;
};

// Starts a session and gives it the filters; returns its ID.
std::u16string StartMessageSession(IIPSSOAPServer& server, const TSessionSetup& setup);

// Replaces the filters of a running session.
void ReplaceSessionFilters(IIPSSOAPServer& server, const std::u16string& sessionID,
                           const std::vector<TMessageFilter>& filters);

struct TPollResult {
  bool sessionLost = false;  // the server no longer knows the session
  TIPSMessages messages;
};

// Fetches the session's queued messages. With `checkFirst` (after a failed
// call, when the server may have restarted meanwhile) it asks first whether
// the session is still valid; a fault from the fetch is also checked that way.
TPollResult PollMessageSession(IIPSSOAPServer& server, const std::u16string& sessionID,
                               bool checkFirst);

}  // namespace pelvane
