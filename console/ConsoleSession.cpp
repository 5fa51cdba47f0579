#include "console/ConsoleSession.h"

#include <QPointer>
#include <QTimer>

#include <utility>

#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "console/CallRunner.h"
#include "console/ErrorBox.h"
#include "console/ModuleLookup.h"
#include "console/ServerDemands.h"

namespace pelvane {

namespace {

constexpr char16_t kModuleName[] = u"Quillfern";
// Soon enough that the window is there just after its server, seldom enough
// that a server still starting is not flooded.
constexpr int kRetryInterval = 3000;  // ms

// Whether a failed call means that the server is not there for the window:
// the exchange itself failed (no connection, no answer, an HTTP error, an
// answer that is no SOAP). A fault or an answer that does not decode came
// from a server that is there.
bool ServerAway(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ESOAPHTTPException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// A call the user waits for: neither "Apply" nor "Reload" starts another
// meanwhile.
class TConsoleSession::TUserWait {
 public:
  explicit TUserWait(TConsoleSession& session) : session_(&session) {
    session.state_.userWaits = true;
    session.Update();
  }
  ~TUserWait() {
    if (!session_) return;
    session_->state_.userWaits = false;
    session_->Update();
  }
  TUserWait(const TUserWait&) = delete;
  TUserWait& operator=(const TUserWait&) = delete;

 private:
  const QPointer<TConsoleSession> session_;
};

TConsoleSession::TConsoleSession(TSessionView& view, TCallRunner& calls, TSessionServer server,
                                 TSessionRecords records, QTimer& clientsTimer)
    : view_(view),
      calls_(calls),
      server_(std::move(server)),
      records_(records),
      clients_(clientsTimer),
      retry_(new QTimer(this)),
      baseline_(view.FieldTexts()) {
  retry_->setObjectName(QStringLiteral("Retry"));
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryInterval);
  connect(retry_, &QTimer::timeout, this, [this] { RunOpening(TOpening::Retry); });
}

void TConsoleSession::Open() {
  RunOpening(TOpening::User);
}

void TConsoleSession::Reload() {
  RunOpening(TOpening::User);
}

void TConsoleSession::RunOpening(TOpening who) {
  const QPointer<TConsoleSession> self(this);
  if (!view_.Shown()) {  // closed before the opening was due
    emit OpeningEnded();
    return;
  }
  // "Reload" is disabled while the user waits; a retry waits its turn, also
  // behind a refresh, which it would otherwise end.
  if (state_.userWaits || (who == TOpening::Retry && calls_.Busy())) {
    if (who == TOpening::Retry) retry_->start();
    return;
  }
  if (who == TOpening::User && !ChangedFields().isEmpty()) {
    if (!view_.AskDiscardChanges() || !self || !view_.Shown()) return;
  }
  EndBackgroundCall();
  retry_->stop();
  clients_.stop();
  const int run = ++openings_;
  std::exception_ptr failure;
  bool current = false;
  {
    std::optional<TUserWait> wait;
    if (who == TOpening::User) {
      // What the user turned down is asked again when the user asks.
      AskAgain(CurrentTarget());
      state_.link = TServerLink::Connecting;
      state_.savedAt.reset();
      state_.reading = true;
      wait.emplace(*this);
    }
    bool read = false;
    try {
      read = Contact(who);
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) return;
    state_.reading = false;
    // An opening that a newer one took over, or that closing ended, leaves
    // the window as it is. A silent end is a retry that gave way to "Apply":
    // the line stands.
    current = run == openings_ && view_.Shown();
    if (current && !failure) {
      state_.link = read ? TServerLink::Connected : TServerLink::Back;
      state_.whyNotConnected = nullptr;
    } else if (current && !IsSilent(failure)) {
      state_.link = TServerLink::NotConnected;
      state_.whyNotConnected = failure;
    }
  }
  Update();
  // The boxes that told of the failures before are out of date.
  if (current && !failure && who == TOpening::Retry) view_.CloseErrorBoxes();
  // Half-open: the window tries again by itself, even while the box below
  // waits for its OK. The user hears of the failure of an opening they
  // waited for; retries are quiet.
  if (current && failure) {
    retry_->start();
    if (who == TOpening::User) view_.ShowError(failure);
  }
  if (self) emit OpeningEnded();
}

bool TConsoleSession::Contact(TOpening who) {
  records_.moduleID = FindModuleInstance(calls_, *server_.objects, kModuleName);
  records_.module = server_.bindModule(records_.moduleID);
  // The server is back, but what the user changed is not replaced unasked:
  // "Reload" reads the server's settings.
  if (who == TOpening::Retry && !ChangedFields().isEmpty()) {
    clients_.start();
    return false;
  }
  state_.reading = true;
  Update();
  std::unique_ptr<TQuillfernSettings> settings =
      calls_.Run([module = records_.module] { return module->GetSettings(); });
  if (!settings) throw Exception("The module answered without settings");
  records_.settings = std::move(settings);
  const QStringList scripts = ScriptList(calls_, *server_.objects);
  view_.ShowSettings(scripts, *records_.settings);
  baseline_ = view_.FieldTexts();
  clients_.start();
  return true;
}

void TConsoleSession::Apply() {
  if (state_.userWaits || state_.reading) return;  // "Apply" is disabled meanwhile
  // Without a proxy the opening failed before the module was found.
  if (!records_.module) throw Exception("The Quillfern module is not connected");
  if (!view_.ReadSettings(*records_.settings)) return;
  const QStringList sent = view_.FieldTexts();
  EndBackgroundCall();
  AskAgain(CurrentTarget());
  state_.savedAt.reset();
  const QPointer<TConsoleSession> self(this);
  {
    const TUserWait wait(*this);
    try {
      calls_.Run([module = records_.module, settings = records_.settings.get()] {
        module->SetSettings(settings);
      });
    } catch (...) {
      if (self) CallFailed(std::current_exception());
      throw;
    }
  }
  if (!self) return;
  baseline_ = sent;
  // An edit made while the call ran was not sent, so the time is not shown.
  if (view_.FieldTexts() == sent) state_.savedAt = QTime::currentTime();
  // The server answered and holds the window's settings now: nothing to
  // reload, and nothing to wait for before saying so. A retry that is due
  // still reads the script list, with nothing changed to keep.
  if (state_.link == TServerLink::Back || state_.link == TServerLink::NotConnected) {
    state_.link = TServerLink::Connected;
    state_.whyNotConnected = nullptr;
  }
  Update();
}

void TConsoleSession::RefreshClients() {
  if (calls_.Busy()) return;  // a tick that falls due during a call is skipped
  // Any failure shows in the list; the next tick tries again.
  try {
    if (!records_.module) throw Exception("The Quillfern module is not connected");
    std::unique_ptr<TQuillfernClients> clients =
        calls_.Run([module = records_.module] { return module->GetClients(); });
    if (!clients) throw Exception("The module answered without a clients list");
    records_.clients = std::move(clients);
    view_.ShowClients(records_.clients.get());
  } catch (const EAbort&) {
    // The user's own call took over, which leaves the list as it was, or the
    // window is closing and may already be gone.
  } catch (...) {
    view_.ShowClients(nullptr);
    CallFailed(std::current_exception());
  }
}

void TConsoleSession::CallFailed(std::exception_ptr failure) {
  if (!ServerAway(failure)) return;
  state_.link = TServerLink::NotConnected;
  state_.whyNotConnected = failure;
  if (!retry_->isActive()) retry_->start();
  Update();
}

void TConsoleSession::Edited() {
  state_.savedAt.reset();
  Update();
}

void TConsoleSession::Close() {
  clients_.stop();
  retry_->stop();
  calls_.Abort();
}

// Ends a call that the user did not ask for, so that the user's own goes
// out now; the refresh or retry comes again on its timer.
void TConsoleSession::EndBackgroundCall() {
  if (!state_.userWaits && calls_.Busy()) calls_.Abort();
}

void TConsoleSession::Update() {
  state_.changed = ChangedFields();
  if (state_ == shown_) return;
  shown_ = state_;
  view_.ShowState(state_);
}

QList<int> TConsoleSession::ChangedFields() const {
  const QStringList texts = view_.FieldTexts();
  QList<int> changed;
  for (int i = 0; i < texts.size(); ++i)
    if (i >= baseline_.size() || texts[i] != baseline_[i]) changed << i;
  return changed;
}

}  // namespace pelvane
