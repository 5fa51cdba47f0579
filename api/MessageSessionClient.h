// A client's message session: started with its type and filters, polled, and
// started anew when the server no longer knows it. The console's message
// reader and `pelvane-cli messages` both read through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/SessionMessages.h"
#include "api/UIPSSOAPServer.h"

namespace pelvane {

struct TMessageFilter {
  int32_t SenderID = kFilterAny;
  int32_t Message_ = kFilterAny;
  friend bool operator==(const TMessageFilter&, const TMessageFilter&) = default;
};

struct TSessionSetup {
  TIPSFilterType FilterType = ftIncludeFilter;
  std::vector<TMessageFilter> Filters;
};

struct TMessagePoll {
  // The server no longer knows the session (it ended, or the server started
  // anew): the messages in between are lost, and the next Poll starts a new
  // session with the same setup.
  bool lost = false;
  TIPSMessages messages;
};

// Makes its calls on the caller's thread, one at a time; a caller that moves
// them to a worker must not touch the client while one runs.
class TMessageSessionClient {
 public:
  TMessageSessionClient(std::shared_ptr<IIPSSOAPServer> server, TSessionSetup setup);

  // Whether a session is running, as far as the client knows.
  bool Running() const { return !id_.empty(); }

  // Starts a session with `setup` in place of any before (the server ends
  // that one once nobody polls it). Throws when the server answers no usable
  // session ID.
  void Start(TSessionSetup setup);
  // Gives the running session other filters; without one they are kept for
  // the next start.
  void ReplaceFilters(std::vector<TMessageFilter> filters);
  // Fetches the messages queued since the last poll, starting the session
  // first when none is running.
  TMessagePoll Poll();

 private:
  void Open();
  TMessagePoll Fetch();
  // Makes `call`; a failure other than an abort makes the session suspect.
  template <class Call>
  auto Suspecting(Call call);

  std::shared_ptr<IIPSSOAPServer> server_;
  TSessionSetup setup_;
  std::u16string id_;
  // A call failed: the server may have restarted meanwhile, so the next poll
  // asks first whether the session still exists.
  bool suspect_ = false;
};

}  // namespace pelvane
