// The servers whose certificate the user chose to trust though no authority
// vouches for it: one line "HOST:PORT sha256//BASE64" each, in a file only
// its owner may read or write. The console adds to it; the console and
// pelvane-cli both honour it. A pin is never replaced by a program: a
// server whose key changed is refused until the user removes its line.
#pragma once

#include <optional>
#include <string>

#include "api/ServerAccess.h"

namespace pelvane {

// $XDG_CONFIG_HOME/pelvane/trusted-servers, or ~/.config/pelvane/... when
// XDG_CONFIG_HOME is not set. Throws EConvertError when neither it nor
// HOME is set.
std::string TrustedServersPath();

// The pin kept for `hostPort`. None when the file or the line is missing;
// a line that cannot be read fails with EConvertError naming file and line.
std::optional<std::string> TrustedPin(const std::string& hostPort,
                                      const std::string& path = TrustedServersPath());

// Adds the line for `hostPort`, making the folder (0700) and the file (0600)
// as needed; the file is replaced whole, so a reader never sees half a line.
// Fails with EConvertError when the server has a pin already.
void TrustServer(const std::string& hostPort, const std::string& pin,
                 const std::string& path = TrustedServersPath());

// Sets the access's pinned key to the one kept for its server, if any.
void UseTrustedPin(TServerAccess& access, const std::string& path = TrustedServersPath());

// What a person is told when a server presents another key than the one
// trusted for it: both keys, and how to trust the new one deliberately.
std::string KeyChangedWarning(const std::string& hostPort, const std::string& trustedPin,
                              const std::string& presentedPin, const std::string& path);

}  // namespace pelvane
