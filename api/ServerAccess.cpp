/*
 * Keeps one server's trust and credential settings behind a mutex. Get returns a copy under the
 * lock, and each setter goes through Update, which applies the change and then bumps the
 * generation, so a transport that compares Generation() knows when to call Get again.
 * ServerAccessFor keeps one access per origin for the whole process.
 */
#include "api/ServerAccess.h"

#include <map>

namespace pelvane {

TServerAccess::Settings TServerAccess::Get() const {
  const std::lock_guard lock(mutex_);
  return settings_;
}

template <class Change>
void TServerAccess::Update(Change&& change) {
  const std::lock_guard lock(mutex_);
  change(settings_);
  generation_.fetch_add(1, std::memory_order_release);
}

void TServerAccess::SetCAFile(std::string file) {
  Update([&](Settings& s) { s.caFile = std::move(file); });
}

void TServerAccess::SetPinnedKey(std::string pin) {
  Update([&](Settings& s) { s.pinnedKey = std::move(pin); });
}

void TServerAccess::SetCredentials(std::optional<TCredentials> credentials) {
  Update([&](Settings& s) { s.server = std::move(credentials); });
}

void TServerAccess::SetProxyCredentials(std::optional<TCredentials> credentials) {
  Update([&](Settings& s) { s.proxy = std::move(credentials); });
}

std::shared_ptr<TServerAccess> ServerAccessFor(const TServerTarget& target) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<TServerAccess>> accesses;
  const std::lock_guard lock(mutex);
  // The map is keyed by Origin, so http and https to the same host and port get separate accesses.
  std::shared_ptr<TServerAccess>& access = accesses[target.Origin()];
  if (!access) access = std::make_shared<TServerAccess>(target);
  return access;
}

}  // namespace pelvane
