// Values of declared types as JSON, by their type descriptions: how the
// module settings are kept in memory and in the state file. Records become
// objects keyed by property name, lists arrays, enumerations member names.
#pragma once

#include <nlohmann/json.hpp>

#include "soap/TypeInfo.h"

namespace pelvane::sim {

nlohmann::json toJson(const TypeInfo& type, const void* slot);
// Properties missing from a JSON object keep their zero value. Fails with
// std::invalid_argument when the JSON does not fit the type.
void fromJson(const nlohmann::json& json, const TypeInfo& type, void* slot);

}  // namespace pelvane::sim
