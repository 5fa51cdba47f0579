// What each Quillfern module instance keeps: its settings record and the
// texts of its clients that are online.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pelvane::sim {

struct ModuleData {
  // The TQuillfernSettings record as JSON (see json/JsonValues.h).
  nlohmann::json settings;
  std::vector<std::string> clients;  // UTF-8
};

class ModuleState {
 public:
  // The instance's data; an instance seen for the first time starts with the
  // module's defaults and no client online.
  ModuleData& of(uint16_t instance);
  void erase(uint16_t instance) { modules_.erase(instance); }

  nlohmann::json toJson() const;
  static ModuleState fromJson(const nlohmann::json& json);

 private:
  std::map<uint16_t, ModuleData> modules_;
};

}  // namespace pelvane::sim
