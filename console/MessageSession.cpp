/*
 * Wraps the server's session calls: starting a session and then adding each filter, clearing and
 * re-adding filters, and one poll. The poll reports a lost session instead of failing when the
 * server no longer knows the ID.
 */
#include "MessageSession.h"

#include "soap/Errors.h"

namespace pelvane {

std::u16string StartMessageSession(IIPSSOAPServer& server, const TSessionSetup& setup) {
  std::u16string id = server.StartSession(setup.FilterType);
  // An empty ID is treated as a failed start and thrown before any filter is added.
  if (id.empty()) throw Exception("The server started no message session");
  for (const TMessageFilter& f : setup.Filters) server.AddSessionFilter(id, f.SenderID, f.Message_);
  return id;
}

void ReplaceSessionFilters(IIPSSOAPServer& server, const std::u16string& sessionID,
                           const std::vector<TMessageFilter>& filters) {
  server.ClearSessionFilter(sessionID);
  for (const TMessageFilter& f : filters)
    server.AddSessionFilter(sessionID, f.SenderID, f.Message_);
}

TPollResult PollMessageSession(IIPSSOAPServer& server, const std::u16string& sessionID,
                               bool checkFirst) {
  TPollResult result;
  // Skips the fetch when the session is already gone, returning no messages.
  if (checkFirst && !server.IsSessionValid(sessionID)) {
    result.sessionLost = true;
    return result;
  }
  try {
    result.messages = server.GetSessionMessages(sessionID);
  } catch (const ERemotableException&) {
    // A server that restarted meanwhile answers with a fault about a session
    // it never knew; any other fault is passed on.
    if (server.IsSessionValid(sessionID)) throw;
    result.sessionLost = true;
  }
  return result;
}

}  // namespace pelvane
