// Writing variables: the stand-in keeps no values (reads answer samples), but
// every write reaches the message sessions.
#include "api/SessionMessages.h"
#include "sim/Behaviour.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

template <class T, Variant (*Wrap)(T)>
void write(Call& c) {
  const uint16_t variable = c.in<uint16_t>("VariableID");
  if (c.tree().at(variable).type != otVariable)
    throw SoapFault::server("Object #" + std::to_string(variable) + " is no variable");
  c.sessions.post(variable, kMsgVariableWritten, Wrap(c.in<T>("VarValue")));
}

// Clients cannot read a boolean variant, so a boolean travels as 1 or 0.
Variant boolean(bool v) {
  return Variant::integer(Variant::Type::Int, v);
}
Variant integer(int32_t v) {
  return Variant::integer(Variant::Type::Int, v);
}
Variant real(double v) {
  return Variant::real(Variant::Type::Double, v);
}

const BehaviourEntry kVariableEntries[] = {
    {"IIPSVariableManager", "WriteVariableBoolean", &write<bool, &boolean>},
    {"IIPSVariableManager", "WriteVariableInteger", &write<int32_t, &integer>},
    {"IIPSVariableManager", "WriteVariableFloat", &write<double, &real>},
    {"IIPSVariableManager", "WriteVariableString", &write<std::u16string, &Variant::string>},
    {"IIPSVariableManager", "WriteVariableStringEx", &write<std::u16string, &Variant::string>},
};

}  // namespace

std::span<const BehaviourEntry> variableBehaviour() {
  return kVariableEntries;
}

}  // namespace pelvane::sim
