/*
 * Finds an operation's behaviour by searching the five per-file tables in turn, and gives Call its
 * by-name argument lookup and its change notice.
 */
#include "sim/Behaviour.h"

#include <stdexcept>

namespace pelvane::sim {

Slot& Call::arg(std::string_view name) const {
  // Slots share op.params' index; the first parameter with that name wins.
  for (std::size_t i = 0; i < op.params.size(); ++i)
    if (name == op.params[i].name) return args[i];
  throw std::logic_error("no parameter " + std::string(name));
}

void Call::changedBy(uint16_t sender, int32_t code, const Variant& data) {
  changed = true;
  sessions.post(sender, code, data);
}

Behaviour findBehaviour(std::string_view service, std::string_view operation) {
  for (auto table : {kernelBehaviour(), objectManagerBehaviour(), quillfernBehaviour(),
                     variableBehaviour(), sessionBehaviour()})
    for (const BehaviourEntry& e : table)
      if (e.service == service && e.operation == operation) return e.run;
  return nullptr;
}

}  // namespace pelvane::sim
