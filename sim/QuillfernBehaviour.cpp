// The Quillfern module's settings and clients, per instance.
#include "Behaviour.h"
#include "SlotJson.h"
#include "SoapFault.h"
#include "UIPSQuillfern.h"
#include "soap/Text.h"

namespace pelvane::sim {

namespace {

ModuleData& module(const Call& c) {
  return c.state.modules().of(*c.instance);
}

const BehaviourEntry kEntries[] = {
    {"IIPSQuillfern", "GetSettings",
     [](Call& c) { fromJson(module(c).settings, c.result->type(), c.result->get()); }},
    {"IIPSQuillfern", "SetSettings",
     [](Call& c) {
       const Slot& settings = c.arg("Settings");
       if (!settings.record<TQuillfernSettings>())
         throw SoapFault::client("SetSettings needs a settings record, not nil");
       module(c).settings = toJson(settings.type(), settings.get());
       c.changed = true;
     }},
    {"IIPSQuillfern", "GetClients",
     [](Call& c) {
       auto& clients = c.result->makeRecord<TQuillfernClients>().Clients;
       for (const std::string& text : module(c).clients) clients.push_back(fromUtf8(text));
     }},
};

}  // namespace

std::span<const BehaviourEntry> quillfernBehaviour() {
  return kEntries;
}

}  // namespace pelvane::sim
