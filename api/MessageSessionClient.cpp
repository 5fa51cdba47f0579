#include "api/MessageSessionClient.h"

#include <algorithm>

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool IsControl(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Every later call sends the ID back: one that names nothing would be polled
// for ever without a single message, so it is an error at once.
void CheckSessionID(const std::u16string& id) {
  const char* why = nullptr;
  if (id.empty())
    why = "its session ID is empty";
  else if (std::all_of(id.begin(), id.end(), IsBlank))
    why = "its session ID is only white space";
  else if (std::any_of(id.begin(), id.end(), IsControl))
    why = "its session ID contains control characters";
  if (why) throw Exception(std::string("The server started no message session: ") + why);
}

}  // namespace

TMessageSessionClient::TMessageSessionClient(std::shared_ptr<IIPSSOAPServer> server,
                                             TSessionSetup setup)
    : server_(std::move(server)), setup_(std::move(setup)) {}

void TMessageSessionClient::Start(TSessionSetup setup) {
  setup_ = std::move(setup);
  Open();
}

void TMessageSessionClient::Open() {
  // Kept only once every filter is set: a half-filtered session would show
  // the wrong messages.
  id_.clear();
  std::u16string id = server_->StartSession(setup_.FilterType);
  CheckSessionID(id);
  for (const TMessageFilter& f : setup_.Filters)
    server_->AddSessionFilter(id, f.SenderID, f.Message_);
  id_ = std::move(id);
  suspect_ = false;
}

template <class Call>
auto TMessageSessionClient::Suspecting(Call call) {
  try {
    return call();
  } catch (const EAbort&) {
    throw;  // the caller gave up; the server did nothing wrong
  } catch (...) {
    suspect_ = true;
    throw;
  }
}

void TMessageSessionClient::ReplaceFilters(std::vector<TMessageFilter> filters) {
  setup_.Filters = std::move(filters);
  if (id_.empty()) return;
  Suspecting([this] {
    server_->ClearSessionFilter(id_);
    for (const TMessageFilter& f : setup_.Filters)
      server_->AddSessionFilter(id_, f.SenderID, f.Message_);
  });
}

TMessagePoll TMessageSessionClient::Poll() {
  return Suspecting([this] { return Fetch(); });
}

TMessagePoll TMessageSessionClient::Fetch() {
  TMessagePoll result;
  if (id_.empty())
    Open();
  else if (suspect_ && !server_->IsSessionValid(id_))
    result.lost = true;
  if (!result.lost) {
    try {
      result.messages = server_->GetSessionMessages(id_);
    } catch (const ERemotableException&) {
      // A server that restarted meanwhile answers with a fault about a
      // session it never knew; any other fault is passed on.
      if (server_->IsSessionValid(id_)) throw;
      result.lost = true;
    }
  }
  if (result.lost) id_.clear();
  suspect_ = false;
  return result;
}

}  // namespace pelvane
