/*
 * Reads and rewrites a small text file whose lines each hold a host and port, a space, and a user
 * name. A lookup takes the first line with the matching head. Storing drops every matching line,
 * appends one new line, and replaces the whole file through QSaveFile with owner-only permissions.
 */
#include "console/ServerUsers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>

#include "api/TrustedServers.h"
#include "api/soap/Errors.h"

namespace pelvane {

namespace {

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Every line of the file; none when it is missing.
QStringList Lines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  // The split is on line feeds and skips empty lines, so a missing or empty file gives no lines
  // and a trailing line feed adds none.
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

std::string ServerUsersPath() {
  return std::filesystem::path(TrustedServersPath()).replace_filename("server-users").string();
}

std::optional<QString> RememberedUser(const std::string& hostPort, const std::string& path) {
  const QString head = QString::fromStdString(hostPort) + u' ';
  for (const QString& line : Lines(QString::fromStdString(path)))
    if (line.startsWith(head)) return line.mid(head.size());
  return std::nullopt;
}

void RememberUser(const std::string& hostPort, const QString& user, const std::string& path) {
  // A carriage return or line feed would split the name into a second line, so such a name is
  // quietly not kept.
  if (user.contains(u'\n') || user.contains(u'\r')) return;
  const QString file = QString::fromStdString(path);
  const QString head = QString::fromStdString(hostPort) + u' ';
  QStringList lines = Lines(file);
  lines.removeIf([&](const QString& line) { return line.startsWith(head); });
  lines << head + user;
  const QString folder = QFileInfo(file).absolutePath();
  if (!QFileInfo::exists(folder) &&
      !(QDir().mkpath(folder) && QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner)))
    throw Exception("The folder " + folder.toStdString() + " cannot be made");
  QSaveFile out(file);
  const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
  if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(kOwnerOnly) ||
      out.write(text) != text.size() || !out.commit())
    throw Exception("The user name cannot be kept in " + path + ": " +
                    out.errorString().toStdString());
}

}  // namespace pelvane
