// What a program may use to reach one server: the certificate it trusts and
// the user name and password it answers an authentication demand with.
// Shared by every proxy on that server, so that a password the user gives
// once serves every call, and never by proxies on another server.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api/ServerTarget.h"

namespace pelvane {

struct TCredentials {
  std::string user;
  std::string password;
};

class TServerAccess {
 public:
  explicit TServerAccess(TServerTarget target) : target_(std::move(target)) {}

  const TServerTarget& Target() const { return target_; }

  struct Settings {
    // Trust anchors in a PEM file instead of the system's store; empty: the system's.
    std::string caFile;
    // "sha256//BASE64": the one public key accepted, whoever signed it.
    std::string pinnedKey;
    std::optional<TCredentials> server;  // for a server's 401
    std::optional<TCredentials> proxy;   // for an HTTP proxy's 407
  };

  Settings Get() const;
  // Changes seen by every transport at its next call.
  void SetCAFile(std::string file);
  void SetPinnedKey(std::string pin);
  void SetCredentials(std::optional<TCredentials> credentials);
  void SetProxyCredentials(std::optional<TCredentials> credentials);
  // Counts changes, so that a transport re-reads the settings only after one.
  uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

 private:
  template <class Change>
  void Update(Change&& change);

  const TServerTarget target_;
  mutable std::mutex mutex_;
  Settings settings_;
  std::atomic<uint64_t> generation_{1};
};

// The one access of this process for `target`: made on first use, kept for
// the process's life.
std::shared_ptr<TServerAccess> ServerAccessFor(const TServerTarget& target);

}  // namespace pelvane
