/*
 * Turns a discovery datagram into a ServerList entry. DiscoveryUDPRead drops NUL bytes, then cuts
 * three colon-ended tokens. For a server answer it builds "sender:port" from ReadPort's number,
 * adding it only when IsNewServer finds no case-insensitive match.
 */
#include "discovery/DiscoveryProtocol.h"

#include <algorithm>

#include "api/soap/Text.h"

namespace pelvane {

std::string CutToken(std::string& text, std::string_view separator) {
  const auto at = text.find(separator);
  if (at == std::string::npos) return {};
  std::string token = text.substr(0, at);
  text.erase(0, at + separator.size());
  return token;
}

bool IsNewServer(const ServerList& list, std::string_view entry) {
  for (int i = 0; i < list.Count(); ++i)
    if (EqualsIgnoreCase(list.Item(i), entry)) return false;
  return true;
}

uint16_t ReadPort(std::string_view text) {
  // Six or more digits cannot be at most 65535, and the length limit also keeps the sum below from
  // overflowing.
  if (text.empty() || text.size() > 5) return 0;
  unsigned port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 0;
    port = port * 10 + unsigned(c - '0');
  }
  // For example, "65536" reads as 65536 and gives 0, and "080" gives 80, which the caller writes
  // back as "80".
  return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

void DiscoveryUDPRead(ServerList& list, std::string_view data, const std::string& senderAddress) {
  std::string text;
  text.reserve(data.size());
  // NULs are dropped before parsing, so "IPS\0SOAP:" still matches the prefix.
  std::copy_if(data.begin(), data.end(), std::back_inserter(text), [](char c) { return c != 0; });

  const std::string prefix = CutToken(text, ":");
  const std::string kind = CutToken(text, ":");
  const std::string port = CutToken(text, ":");
  // Each token needs a colon after it. With "IPSSOAP:SRV:80" the port token is empty, ReadPort
  // returns 0, and the answer is dropped.
  if (prefix != "IPSSOAP") return;

  if (kind == "SRV") {
    // The port is the only text of the sender's that reaches the list.
    const uint16_t number = ReadPort(port);
    if (number == 0) return;
    const std::string entry = senderAddress + ":" + std::to_string(number);
    if (IsNewServer(list, entry)) list.Append(entry);
  }
  if (list.Count() > 0 && list.Selected() < 0) list.Select(0);
}

}  // namespace pelvane
