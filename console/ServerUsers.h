// The user name last accepted by each server, so that the password dialog
// offers it again: one line "HOST:PORT USER" each, in server-users beside
// the trusted-servers file, readable by its owner alone. User names are not
// secret; passwords never go here (Keyring.h).
#pragma once

#include <QString>

#include <optional>
#include <string>

namespace pelvane {

// $XDG_CONFIG_HOME/pelvane/server-users. Throws EConvertError when neither
// XDG_CONFIG_HOME nor HOME is set.
std::string ServerUsersPath();

// The user name kept for `hostPort`; none when the file or the line is
// missing.
std::optional<QString> RememberedUser(const std::string& hostPort,
                                      const std::string& path = ServerUsersPath());

// Keeps `user` for `hostPort` in place of the one kept before, making the
// folder (0700) and the file (0600) as needed; the file is replaced whole.
// A name with a line break is not kept. Throws Exception when the file
// cannot be written.
void RememberUser(const std::string& hostPort, const QString& user,
                  const std::string& path = ServerUsersPath());

}  // namespace pelvane
