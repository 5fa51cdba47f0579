// Passwords the user asked to remember, kept in the desktop keyring (the
// Secret Service or KWallet, through QtKeychain) and nowhere else: service
// "pelvane", keyed by the server's origin ("https://host:8443"). The jobs
// run on the keyring's own schedule; the call that asked waits in a local
// event loop, so its window stays alive.
#pragma once

#include <QString>

#include <optional>

namespace pelvane {

class TDemandWait;

inline constexpr char kKeyringService[] = "pelvane";

struct TKeyringRead {
  std::optional<QString> password;  // none when none is kept
  // Why the keyring cannot be used (no D-Bus, no keyring running); empty
  // when it can.
  QString unavailable;
};

TKeyringRead ReadPassword(const QString& origin, TDemandWait& wait);

// Both answer why the keyring failed, empty when it did not.
QString WritePassword(const QString& origin, const QString& password, TDemandWait& wait);
QString DeletePassword(const QString& origin, TDemandWait& wait);

}  // namespace pelvane
