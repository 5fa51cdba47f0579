// Operations with real behaviour: they read and change the state. Every other
// declared operation answers a sample value.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "api/soap/TypeInfo.h"
#include "sim/MessageSessions.h"
#include "sim/Slot.h"
#include "sim/StateStore.h"

namespace pelvane::sim {

// One call as a behaviour sees it: the arguments read from the request, the
// result to fill, and the module instance the request's header names.
struct Call {
  StateStore& state;
  MessageSessions& sessions;
  const OperationInfo& op;
  std::vector<Slot>& args;  // by parameter index; in-out values are written back
  Slot* result;             // null when the operation answers no value
  std::optional<uint16_t> instance;
  bool changed = false;  // set when the state must be saved

  Slot& arg(std::string_view name) const;
  template <class T>
  T& in(std::string_view name) const {
    return arg(name).value<T>();
  }
  template <class T>
  T& out() const {
    return result->value<T>();
  }
  ObjectTree& tree() const { return state.tree(); }
  // Marks the state for saving and tells the sessions.
  void changedBy(uint16_t sender, int32_t code, const Variant& data = Variant::null());
};

using Behaviour = void (*)(Call&);

struct BehaviourEntry {
  std::string_view service;
  std::string_view operation;
  Behaviour run;
};

// Null when the operation has no behaviour of its own.
Behaviour findBehaviour(std::string_view service, std::string_view operation);

// The tables, one per file.
std::span<const BehaviourEntry> kernelBehaviour();
std::span<const BehaviourEntry> objectManagerBehaviour();
std::span<const BehaviourEntry> quillfernBehaviour();
std::span<const BehaviourEntry> variableBehaviour();
std::span<const BehaviourEntry> sessionBehaviour();

}  // namespace pelvane::sim
