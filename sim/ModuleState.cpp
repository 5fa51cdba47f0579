/*
 * Keeps one ModuleData per object ID in an ordered map, and moves it to and from a JSON object
 * keyed by the decimal ID.
 */
#include "sim/ModuleState.h"

#include <cstdint>
#include <stdexcept>

namespace pelvane::sim {

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ModuleData, settings, clients)

ModuleData& ModuleState::of(uint16_t instance) {
  // try_emplace constructs only on first use, so the defaults are set once and later settings are
  // kept.
  const auto [it, added] = modules_.try_emplace(instance);
  // The default settings hold only SMTPPort 25.
  if (added) it->second.settings = {{"SMTPPort", 25}};
  return it->second;
}

nlohmann::json ModuleState::toJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [id, data] : modules_) out[std::to_string(id)] = data;
  return out;
}

ModuleState ModuleState::fromJson(const nlohmann::json& json) {
  ModuleState state;
  for (const auto& [key, value] : json.items()) {
    const unsigned long id = std::stoul(key);
    // 0 and IDs above 65535 are refused, matching the object IDs the tree hands out.
    if (id == 0 || id > UINT16_MAX)
      throw std::invalid_argument("module instance '" + key + "' is no object ID");
    state.modules_[static_cast<uint16_t>(id)] = value.get<ModuleData>();
  }
  return state;
}

}  // namespace pelvane::sim
