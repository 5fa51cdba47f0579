/*
 * Parses a server address typed by a user into a TServerTarget and renders it back.
 * ParseServerTarget checks any scheme and picks its default port, rejects paths, queries,
 * fragments and user names, then hands the authority to ReadAuthority, which splits and checks
 * host and port. Every rejection goes through Refuse, which throws EConvertError quoting the text
 * and the accepted forms. HostPort and Origin rebuild the text and bracket any host that contains
 * a colon.
 */
#include "api/ServerTarget.h"

#include <charconv>

#include "api/soap/Errors.h"

namespace pelvane {

namespace {

[[noreturn]] void Refuse(std::string_view text, const char* why) {
  throw EConvertError("'" + std::string(text) + "' is not a server address (" + why +
                      "): give HOST:PORT, http://HOST[:PORT] or https://HOST[:PORT]");
}

int32_t ReadPort(std::string_view whole, std::string_view digits) {
  int32_t port = 0;
  // The end-pointer check rejects trailing text such as "80x", and the range check rejects both
  // "0" and "70000"; a value too large for int32_t sets ec and is rejected as well.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || port < 1 ||
      port > 65535)
    Refuse(whole, "the port must be a number from 1 to 65535");
  return port;
}

bool HostCharacter(char c) {
  // Letters, digits and what names and addresses use; nothing that could
  // steer the URL built from it (no "@", "/", "?", "#", percent escapes,
  // blanks or controls).
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// "host:port", "[v6]:port" or, with a default, "host" and "[v6]".
void ReadAuthority(std::string_view whole, std::string_view authority, int32_t defaultPort,
                   TServerTarget& target) {
  std::string_view host;
  std::string_view rest;
  // For "[::1]:8080" the host is "::1" and rest is ":8080"; only hex digits, colons and dots may
  // appear between the brackets.
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == authority.npos) Refuse(whole, "an IPv6 address lacks its \"]\"");
    host = authority.substr(1, close - 1);
    rest = authority.substr(close + 1);
    if (host.empty() || host.find_first_not_of("0123456789abcdefABCDEF:.") != host.npos)
      Refuse(whole, "not an IPv6 address in brackets");
  } else {
    // For "pc:3774" the host is "pc" and rest is ":3774". For a bare "pc", rest is empty and the
    // port falls to the default.
    const std::size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    rest = colon == authority.npos ? std::string_view() : authority.substr(colon);
    if (host.empty()) Refuse(whole, "the host is missing");
    for (char c : host)
      if (!HostCharacter(c)) Refuse(whole, "the host holds a character no host name has");
  }
  // A defaultPort of 0 means no scheme was given, so a bare host is refused.
  if (rest.empty()) {
    if (defaultPort == 0) Refuse(whole, "the port is missing");
    target.port = defaultPort;
  } else if (rest.front() != ':') {
    Refuse(whole, "unexpected text after the host");
  } else {
    target.port = ReadPort(whole, rest.substr(1));
  }
  target.host = std::string(host);
}

}  // namespace

std::string TServerTarget::HostPort() const {
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string TServerTarget::Origin() const {
  return scheme + "://" + HostPort();
}

bool HasScheme(std::string_view text) {
  return text.find("://") != std::string_view::npos;
}

TServerTarget ParseServerTarget(std::string_view text) {
  TServerTarget target;
  std::string_view authority = text;
  int32_t defaultPort = 0;
  if (const std::size_t sep = text.find("://"); sep != text.npos) {
    const std::string_view scheme = text.substr(0, sep);
    if (scheme == "http")
      defaultPort = 80;
    else if (scheme == "https")
      defaultPort = 443;
    else
      Refuse(text, "only http and https are spoken");
    target.scheme = std::string(scheme);
    authority = text.substr(sep + 3);
    if (authority.ends_with('/')) authority.remove_suffix(1);
  }
  if (authority.find_first_of("/?#@") != authority.npos)
    Refuse(text, "a path, query or user name has no place here");
  ReadAuthority(text, authority, defaultPort, target);
  return target;
}

}  // namespace pelvane
