#include "cli/Password.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "cli/Commands.h"

namespace pelvane::cli {

namespace {

// Longer than any password; a bigger file is not a password file.
constexpr std::size_t kLongestPassword = 4096;

std::string firstLine(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  if (!file) throw UsageError("Cannot read the password file " + path);
  char c = 0;
  while (line.size() <= kLongestPassword && file.get(c) && c != '\n') line += c;
  if (line.size() > kLongestPassword)
    throw UsageError("The first line of " + path + " is too long for a password");
  if (line.ends_with('\r')) line.pop_back();
  if (line.empty()) throw UsageError("The password file " + path + " starts with an empty line");
  return line;
}

// The terminal's settings while echo is off, for the signal handler that
// gives them back when Ctrl+C ends the program at the prompt.
termios savedTerminal;

extern "C" void restoreAndDie(int signal) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::optional<std::string> askTerminal(const std::string& user, const std::string& server) {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return std::nullopt;
  std::cerr << "Password for " << user << " on " << server << ": " << std::flush;
  termios quiet = savedTerminal;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  const auto oldInt = std::signal(SIGINT, restoreAndDie);
  const auto oldTerm = std::signal(SIGTERM, restoreAndDie);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  std::string password;
  const bool read = static_cast<bool>(std::getline(std::cin, password));
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  std::signal(SIGINT, oldInt);
  std::signal(SIGTERM, oldTerm);
  std::cerr << "\n";
  if (!read) return std::nullopt;
  return password;
}

}  // namespace

std::optional<std::string> readPassword(const std::string& passwordFile, const std::string& user,
                                        const std::string& server) {
  if (!passwordFile.empty()) return firstLine(passwordFile);
  if (const char* fromEnvironment = std::getenv("PELVANE_PASSWORD");
      fromEnvironment && fromEnvironment[0])
    return std::string(fromEnvironment);
  return askTerminal(user, server);
}

}  // namespace pelvane::cli
