/*
 * Reads and extends the trusted-servers file. TrustedPin scans it line by line, skips blanks and
 * "#" lines, and throws on any malformed line it meets before a match. TrustServer refuses a
 * second pin for the same server, then writes the old content plus the new line to a temporary
 * file beside the target and renames it into place. UseTrustedPin hands a found pin to a
 * TServerAccess, and KeyChangedWarning builds the text shown when the keys differ.
 */
#include "api/TrustedServers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw EConvertError(what + " (" + path + "): " + std::strerror(errno));
}

bool IsPin(const std::string& pin) {
  // "sha256//" and the 44 base64 digits of 32 bytes.
  return pin.size() == 52 && pin.starts_with("sha256//") &&
         pin.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=",
                               8) == std::string::npos;
}

std::string Folder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Makes each missing folder of `folder` for its owner alone.
void MakeFolders(const std::string& folder) {
  // For "/home/u/.config/pelvane" this makes "/home", "/home/u", "/home/u/.config" and finally the
  // whole path. Existing folders are skipped through EEXIST.
  for (std::size_t at = 1; at != std::string::npos;) {
    at = folder.find('/', at + 1);
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Fail("Cannot make the folder", part);
  }
}

}  // namespace

std::string TrustedServersPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An XDG_CONFIG_HOME value is used only when it is absolute; otherwise the path falls back to
  // HOME.
  if (config && config[0] == '/') return std::string(config) + "/pelvane/trusted-servers";
  const char* home = std::getenv("HOME");
  if (!home || !home[0])
    throw EConvertError("Neither XDG_CONFIG_HOME nor HOME is set: no place for trusted servers");
  return std::string(home) + "/.config/pelvane/trusted-servers";
}

std::optional<std::string> TrustedPin(const std::string& hostPort, const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    if (errno == ENOENT) return std::nullopt;
    Fail("Cannot read the trusted servers", path);
  }
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    if (line.empty() || line.starts_with('#')) continue;
    std::istringstream fields(line);
    std::string server, pin, more;
    // A line must hold exactly two fields, so "pc:3774 sha256//... extra" is refused.
    if (!(fields >> server >> pin) || (fields >> more) || !IsPin(pin))
      throw EConvertError(path + ", line " + std::to_string(number) +
                          ": expected \"HOST:PORT sha256//BASE64\"");
    // The first matching line wins, and lines after it are not checked.
    if (server == hostPort) return pin;
  }
  return std::nullopt;
}

void TrustServer(const std::string& hostPort, const std::string& pin, const std::string& path) {
  if (!IsPin(pin)) throw EConvertError("'" + pin + "' is not a public key pin");
  if (TrustedPin(hostPort, path))
    throw EConvertError(hostPort + " has a trusted key already; remove its line from " + path +
                        " first");
  std::string content;
  {
    std::ifstream old(path);
    std::ostringstream all;
    all << old.rdbuf();
    content = all.str();
  }
  if (!content.empty() && !content.ends_with('\n')) content += '\n';
  content += hostPort + " " + pin + "\n";

  const std::string folder = Folder(path);
  MakeFolders(folder);
  std::string temp = folder + "/.trusted-servers.XXXXXX";
  // The temporary file sits in the same folder, so the rename replaces the file within one
  // filesystem.
  const int fd = ::mkstemp(temp.data());  // made 0600
  if (fd < 0) Fail("Cannot write the trusted servers", folder);
  const bool written =
      ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
      ::fsync(fd) == 0;
  // errno is saved before close can overwrite it.
  const int writeErrno = errno;
  ::close(fd);
  if (written && ::rename(temp.c_str(), path.c_str()) == 0) return;
  // If the write succeeded, the rename's errno is reported; otherwise the errno saved from write
  // or fsync is.
  const int failure = written ? errno : writeErrno;
  ::unlink(temp.c_str());
  errno = failure;
  Fail("Cannot write the trusted servers", path);
}

void UseTrustedPin(TServerAccess& access, const std::string& path) {
  // The lookup goes by HostPort, the file's "HOST:PORT" key, so the scheme plays no part in it.
  if (const auto pin = TrustedPin(access.Target().HostPort(), path)) access.SetPinnedKey(*pin);
}

std::string KeyChangedWarning(const std::string& hostPort, const std::string& trustedPin,
                              const std::string& presentedPin, const std::string& path) {
  return hostPort +
         " presents another public key than the one you trusted for it.\n\n"
         "Trusted:   " +
         trustedPin + "\nPresented: " + presentedPin +
         "\n\nThis may be a new certificate, or someone posing as the server. The connection "
         "was refused. If the server's administrator confirms the new key, remove the line "
         "for " +
         hostPort + " from " + path + " and connect again.";
}

}  // namespace pelvane
