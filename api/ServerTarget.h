// Which server a program talks to: scheme, host and port, as the command
// line, the wizard and the endpoint URLs spell it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelvane {

struct TServerTarget {
  std::string scheme = "http";  // "http" or "https"
  std::string host;             // a name or an address; an IPv6 address without brackets
  int32_t port = 0;

  bool Secure() const { return scheme == "https"; }
  // "host:port", with an IPv6 address in brackets ("[::1]:8080"): how the
  // user reads a server, and the key of what is remembered about it.
  std::string HostPort() const;
  // "https://host:port", the start of every endpoint URL.
  std::string Origin() const;

  bool operator==(const TServerTarget&) const = default;
};

// Reads "HOST:PORT" (IPv6 as "[::1]:8080") as an http target, or a URL
// "http://HOST[:PORT]" or "https://HOST[:PORT]", where the port defaults to
// the scheme's own (80, 443). A trailing "/" is allowed; a path, user
// information, query or fragment is not. Fails with EConvertError saying
// what is expected.
TServerTarget ParseServerTarget(std::string_view text);

// Whether `text` starts with a scheme ("https://..."), so that a caller with
// its own reading of "HOST:PORT" knows to hand it to ParseServerTarget.
bool HasScheme(std::string_view text);

}  // namespace pelvane
