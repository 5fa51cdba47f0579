// The defaults every part of Pelvane agrees on, each written here only: the
// library's transports, the console, pelvane-cli and the stand-in read them
// from this header.
#pragma once

#include <chrono>
#include <cstdint>

namespace pelvane {

// The TCP port of a server's SOAP endpoints when nothing else is said.
inline constexpr int32_t kDefaultSoapPort = 3774;
// The UDP port servers answer searches on.
inline constexpr uint16_t kDiscoveryPort = 3775;

// How long a call may take to connect, to see any byte move, and in all
// (connecting included, until the answer is complete). They keep a dead or
// trickling server from blocking the caller for ever.
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{60000};
inline constexpr std::chrono::seconds kDefaultReceiveTimeout{60};
inline constexpr std::chrono::milliseconds kDefaultCallTimeout{120000};

}  // namespace pelvane
