// How a discovery datagram becomes an entry of the server list. The list is
// abstract so that the wizard's combo box and the command line share the rules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelvane {

// The server list as the discovery rules see it: texts "host:port" in order,
// with at most one of them selected.
class ServerList {
 public:
  virtual ~ServerList() = default;
  virtual int Count() const = 0;
  virtual std::string Item(int index) const = 0;
  virtual void Append(const std::string& entry) = 0;
  // -1 when nothing is selected.
  virtual int Selected() const = 0;
  virtual void Select(int index) = 0;
};

// Cuts the part before the first `separator` off `text`, together with the
// separator, and returns it. Without a separator the token is empty and `text`
// stays as it is.
std::string CutToken(std::string& text, std::string_view separator);

// True when no item of `list` equals `entry`, ignoring the case of ASCII letters.
bool IsNewServer(const ServerList& list, std::string_view entry);

// The port of a server answer: decimal digits only, 1 to 65535; 0 for any
// other text.
uint16_t ReadPort(std::string_view text);

// Handles one datagram from `senderAddress` (dotted IPv4): a server answer
// "IPSSOAP:SRV:<port>:" adds "<sender>:<port>" when it is new, the port
// written back in decimal; an answer whose port is anything else is ignored
// whole. After any other datagram with the prefix "IPSSOAP" the first entry
// is selected, but only while nothing is selected, so that a datagram never
// overrides the user's choice.
void DiscoveryUDPRead(ServerList& list, std::string_view data, const std::string& senderAddress);

}  // namespace pelvane
