#include "console/ServerDemands.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <chrono>
#include <set>
#include <utility>

#include "api/ServerAccess.h"
#include "api/TrustedServers.h"
#include "api/soap/Certificate.h"
#include "api/soap/Errors.h"
#include "console/ErrorBox.h"
#include "console/Keyring.h"
#include "console/PasswordDialog.h"
#include "console/ServerUsers.h"
#include "console/TrustServerDialog.h"

namespace pelvane {

namespace {

// The handshake alone, with a server that answered a moment ago.
constexpr std::chrono::seconds kProbeTimeout{10};

// What the console's windows share about demands; the GUI thread's alone.
struct Shared {
  std::set<std::string> declined;  // origins whose demand the user turned down
  bool asking = false;             // a demand is being met
  bool keyringWarned = false;      // the user was told that the keyring failed
};

Shared& State() {
  static Shared state;
  return state;
}

class TAsking {
 public:
  TAsking() { State().asking = true; }
  ~TAsking() { State().asking = false; }
  TAsking(const TAsking&) = delete;
  TAsking& operator=(const TAsking&) = delete;
};

// A dialog over the call's window, deleted afterwards unless closing the
// window took it along.
template <class Dialog>
class TOwned {
 public:
  explicit TOwned(Dialog* dialog) : dialog_(dialog) {}
  ~TOwned() { delete dialog_.data(); }
  TOwned(const TOwned&) = delete;
  TOwned& operator=(const TOwned&) = delete;
  Dialog* operator->() const { return dialog_; }
  Dialog& operator*() const { return *dialog_; }

 private:
  QPointer<Dialog> dialog_;
};

// Shows `dialog` until it is answered, with the arrow cursor even while its
// window waits for the call; true when it was accepted.
bool Ask(QDialog& dialog, TDemandWait& wait) {
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  const struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  int result = QDialog::Rejected;
  const QPointer<QDialog> asked(&dialog);
  wait.Wait([&] { result = dialog.exec(); },
            [asked] {
              if (asked) asked->reject();
            });
  return result == QDialog::Accepted;
}

void Warn(TDemandWait& wait, const char* name, const QString& title, const QString& text) {
  TOwned<QMessageBox> box(
      new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, wait.Window()));
  box->setObjectName(QString::fromLatin1(name));
  box->setTextFormat(Qt::PlainText);
  Ask(*box, wait);
}

QString Utf8(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

}  // namespace

TServerDemands::TServerDemands(TServerTarget target, TDemandWait& wait)
    : target_(std::move(target)), wait_(wait) {}

bool TServerDemands::Meet(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ECertificateError& e) {
    return MeetCertificate(e);
  } catch (const EAuthenticationRequired& e) {
    return MeetPassword(e);
  } catch (...) {
    return false;
  }
}

bool TServerDemands::MeetCertificate(const ECertificateError& e) {
  Shared& state = State();
  if (state.asking || state.declined.contains(target_.Origin())) return false;
  const TAsking asking;
  TCertificateInfo presented;
  try {
    wait_.OffThread([&] { presented = ProbeCertificate(target_, kProbeTimeout); });
  } catch (const EAbort&) {
    throw;
  } catch (...) {
    return false;  // gone again: the call fails as it did
  }
  const std::shared_ptr<TServerAccess> access = ServerAccessFor(target_);
  if (e.Kind == ECertificateError::TKind::KeyChanged) {
    WarnKeyChanged(access->Get().pinnedKey, presented.pin);
    return false;
  }
  // Trusted meanwhile, by another program: that key and no other.
  if (const std::optional<std::string> kept = TrustedPin(target_.HostPort())) {
    if (*kept != presented.pin) {
      WarnKeyChanged(*kept, presented.pin);
      return false;
    }
    access->SetPinnedKey(*kept);
    return true;
  }
  const TOwned<TfrmTrustServer> dialog(new TfrmTrustServer(target_, presented, wait_.Window()));
  if (!Ask(*dialog, wait_)) {
    state.declined.insert(target_.Origin());
    return false;
  }
  try {
    TrustServer(target_.HostPort(), presented.pin);
  } catch (...) {
    // Trusted for this run all the same: the user saw the key.
    ShowException(std::current_exception(), wait_.Window());
  }
  access->SetPinnedKey(presented.pin);
  return true;
}

void TServerDemands::WarnKeyChanged(const std::string& trusted, const std::string& presented) {
  State().declined.insert(target_.Origin());
  Warn(wait_, "MsgKeyChanged", QStringLiteral("Server key changed"),
       Utf8(KeyChangedWarning(target_.HostPort(), trusted, presented, TrustedServersPath())));
}

bool TServerDemands::MeetPassword(const EAuthenticationRequired& e) {
  Shared& state = State();
  const std::string origin = target_.Origin();
  if (state.asking || state.declined.contains(origin)) return false;
  const TAsking asking;
  const std::shared_ptr<TServerAccess> access = ServerAccessFor(target_);
  const bool proxy = e.ByProxy();
  // Only the server's own password is remembered, not a proxy's.
  std::optional<QString> user;
  TKeyringRead kept;
  if (!proxy) {
    try {
      user = RememberedUser(target_.HostPort());
    } catch (const EConvertError&) {
      // Without a home folder no user name is kept; the dialog still asks.
    }
    kept = ReadPassword(Utf8(origin), wait_);
  }
  if (!e.Refused && !keyringTried_ && user && kept.password) {
    keyringTried_ = true;
    access->SetCredentials(TCredentials{user->toStdString(), kept.password->toStdString()});
    return true;
  }

  const TServerAccess::Settings settings = access->Get();
  const std::optional<TCredentials>& sent = proxy ? settings.proxy : settings.server;
  const TfrmServerPassword::Demand demand{
      .hostPort = Utf8(target_.HostPort()),
      .proxy = proxy,
      .realm = Utf8(e.Realm),
      .refused = e.Refused,
      .user = sent ? Utf8(sent->user) : user.value_or(QString()),
      .rememberable = !proxy,
      .remembered = kept.password.has_value(),
      .keyringTrouble = kept.unavailable,
  };
  const TOwned<TfrmServerPassword> dialog(new TfrmServerPassword(demand, wait_.Window()));
  if (!Ask(*dialog, wait_)) {
    state.declined.insert(origin);
    return false;
  }
  TCredentials given{dialog->User().toStdString(), dialog->Password().toStdString()};
  answer_ = Answer{proxy, given.user, given.password, dialog->Remember(), demand.remembered};
  if (proxy)
    access->SetProxyCredentials(std::move(given));
  else
    access->SetCredentials(std::move(given));
  return true;
}

void TServerDemands::Succeeded() {
  if (!answer_ || answer_->proxy) return;
  const Answer answer = *std::exchange(answer_, std::nullopt);
  try {
    RememberUser(target_.HostPort(), Utf8(answer.user));
  } catch (...) {
    ShowException(std::current_exception(), wait_.Window());
  }
  const QString origin = Utf8(target_.Origin());
  QString trouble;
  if (answer.remember)
    trouble = WritePassword(origin, Utf8(answer.password), wait_);
  else if (answer.wasRemembered)
    trouble = DeletePassword(origin, wait_);
  // Said once: the next time the dialog shows the keyring's trouble itself.
  if (trouble.isEmpty() || State().keyringWarned) return;
  State().keyringWarned = true;
  Warn(wait_, "MsgKeyring", QApplication::applicationName(),
       (answer.remember ? QStringLiteral("The password could not be remembered in the desktop "
                                         "keyring: %1")
                        : QStringLiteral("The password remembered in the desktop keyring could "
                                         "not be removed: %1"))
           .arg(trouble));
}

void AskAgain(const TServerTarget& target) {
  State().declined.erase(target.Origin());
}

}  // namespace pelvane
