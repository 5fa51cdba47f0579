// The kernel's version, the lists of objects of one kind, and running scripts.
#include "api/UIPSEventManager.h"
#include "api/UIPSInstanceManager.h"
#include "api/UIPSMediaManager.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSScriptManager.h"
#include "api/UIPSVariableManager.h"
#include "sim/Behaviour.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

// GetKernelVersion answers this value on every call.
constexpr uint16_t kKernelVersion = 410;

// Copies the ids of every object of Type in the tree into the operation's output list, element by
// element, so each list operation below needs only one entry.
template <class List, TIPSObjectType Type>
void listOfType(Call& c) {
  const std::vector<uint16_t> ids = c.tree().idsOfType(Type);
  c.out<List>().assign(ids.begin(), ids.end());
}

// The Execute...Ex operations hand back the request data they were given,
// with the script's result and headers filled in.
void executeEx(Call& c) {
  // When the request carried no ExecuteInfo record, one is made in its slot, so the answer always
  // holds one.
  Slot& info = c.arg("ExecuteInfo");
  TIPSExecuteInfo* record = info.record<TIPSExecuteInfo>();
  if (!record) record = &info.makeRecord<TIPSExecuteInfo>();
  record->ScriptResult = u"Executed for " + c.in<std::u16string>("Sender");
  record->ScriptHeaders = {u"Content-Type: text/plain"};
}

// Each entry pairs an interface and operation with the behaviour that fills its answer.
const BehaviourEntry kKernelEntries[] = {
    {"IIPSSimpleKernel", "GetKernelVersion", [](Call& c) { c.out<uint16_t>() = kKernelVersion; }},
    {"IIPSInstanceManager", "GetInstanceList", &listOfType<TInstanceIDs, otInstance>},
    {"IIPSVariableManager", "GetVariableList", &listOfType<TVariableIDs, otVariable>},
    {"IIPSScriptManager", "GetScriptList", &listOfType<TScriptIDs, otScript>},
    {"IIPSEventManager", "GetEventList", &listOfType<TEventIDs, otEvent>},
    {"IIPSMediaManager", "GetMediaList", &listOfType<TMediaIDs, otMedia>},
    {"IIPSScriptEngine", "ExecuteScriptEx",
     [](Call& c) {
       // Only this operation checks its object. A ScriptID naming another kind of object, say #12,
       // is answered with the server fault "Object #12 is no script".
       const uint16_t script = c.in<uint16_t>("ScriptID");
       if (c.tree().at(script).type != otScript)
         throw SoapFault::server("Object #" + std::to_string(script) + " is no script");
       executeEx(c);
     }},
    {"IIPSScriptEngine", "ExecuteFileEx", &executeEx},
    {"IIPSScriptEngine", "ExecuteTextEx", &executeEx},
};

}  // namespace

// The span views a static table, so it stays valid for the whole program.
std::span<const BehaviourEntry> kernelBehaviour() {
  return kKernelEntries;
}

}  // namespace pelvane::sim
