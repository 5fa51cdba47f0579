// The Quillfern module's settings and clients, per instance.
#include "api/SessionMessages.h"
#include "api/UIPSQuillfern.h"
#include "api/json/JsonValues.h"
#include "api/soap/Text.h"
#include "sim/Behaviour.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

ModuleData& module(const Call& c) {
  // ModuleState::of creates the instance's data with defaults on first use.
  return c.state.modules().of(*c.instance);
}

const BehaviourEntry kQuillfernEntries[] = {
    {"IIPSQuillfern", "GetSettings",
     [](Call& c) {
       // Reads the stored JSON into whatever record type the answer slot has.
       json::readJson(c.result->type(), json::Json(module(c).settings), c.result->get(),
                      "settings");
     }},
    {"IIPSQuillfern", "SetSettings",
     [](Call& c) {
       const Slot& settings = c.arg("Settings");
       // A nil record is refused before the stored settings are replaced.
       if (!settings.record<TQuillfernSettings>())
         throw SoapFault::client("SetSettings needs a settings record, not nil");
       // Kept as JSON, the same form GetSettings reads back and the state file holds.
       module(c).settings = nlohmann::json(json::writeJson(settings.type(), settings.get()));
       // Posts kMsgSettingsApplied for the instance.
       c.changedBy(*c.instance, kMsgSettingsApplied);
     }},
    {"IIPSQuillfern", "GetClients",
     [](Call& c) {
       auto& clients = c.result->makeRecord<TQuillfernClients>().Clients;
       // Clients are stored as UTF-8 and each goes through fromUtf8 for the answer.
       for (const std::string& text : module(c).clients) clients.push_back(fromUtf8(text));
     }},
};

}  // namespace

std::span<const BehaviourEntry> quillfernBehaviour() {
  return kQuillfernEntries;
}

}  // namespace pelvane::sim
