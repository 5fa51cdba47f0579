// What a server may demand before it answers a call: that the user trust
// its certificate, or give a user name and password. Every window's calls
// meet these demands here (through TCallRunner), so that the user is asked
// once for a server and every window's calls go on.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "api/ServerTarget.h"

class QWidget;

namespace pelvane {

class ECertificateError;
class EAuthenticationRequired;

// What the call that met a demand lends to meeting it. Its call is not in
// flight meanwhile; aborting it (closing its window) ends every wait.
class TDemandWait {
 public:
  virtual ~TDemandWait() = default;
  // The window whose call it is: dialogs show over it. May be null.
  virtual QWidget* Window() const = 0;
  // Runs a step that blocks, such as reading a certificate, off the GUI
  // thread; rethrows what it threw, or throws EAbort once the call was
  // aborted.
  virtual void OffThread(const std::function<void()>& step) = 0;
  // Runs `wait`, a local event loop on the GUI thread (a dialog, a keyring
  // job); aborting the call meanwhile runs `interrupt`, which ends it, and
  // then EAbort is thrown.
  virtual void Wait(const std::function<void()>& wait, const std::function<void()>& interrupt) = 0;
};

// The demands met for one call to one server.
class TServerDemands {
 public:
  TServerDemands(TServerTarget target, TDemandWait& wait);

  // Meets the demand that `failure` is, if it is one: answers true when the
  // call is to be made again. A certificate not trusted is shown for the
  // user to trust; a key other than the trusted one is refused with a
  // warning; an authentication demand is answered with the password kept in
  // the keyring or asked for. Only one demand is met at a time: another call
  // meeting one meanwhile fails as it is. A demand the user turned down is
  // not asked again until AskAgain. Throws EAbort when the call was aborted
  // meanwhile.
  bool Meet(std::exception_ptr failure);

  // The call went through: the user name, and the password if the user
  // asked for it, are remembered for the server.
  void Succeeded();

 private:
  struct Answer {
    bool proxy;
    std::string user;
    std::string password;
    bool remember;
    bool wasRemembered;  // a password was kept for the server before
  };

  bool MeetCertificate(const ECertificateError& e);
  bool MeetPassword(const EAuthenticationRequired& e);
  void WarnKeyChanged(const std::string& trusted, const std::string& presented);

  const TServerTarget target_;
  TDemandWait& wait_;
  bool keyringTried_ = false;
  std::optional<Answer> answer_;  // given in a dialog, not yet proven
};

// The user asked for the server again ("Reload", "OK", a window opened):
// demands turned down for it so far are asked again.
void AskAgain(const TServerTarget& target);

}  // namespace pelvane
