// How a call's arguments reach the generic call routine: one reference per
// declared parameter, in order.
#pragma once

#include <memory>

#include "api/soap/Remotable.h"

namespace pelvane {

struct ArgRef {
  // The argument's storage (its slot, see TypeInfo.h). For an in-out
  // parameter the answer's value is written back through it.
  const void* value = nullptr;
  // Record and date-time arguments: the object passed (may be null).
  const TRemotable* object = nullptr;
};

template <class T>
ArgRef argRef(const T& value) {
  return {&value, nullptr};
}
// A record or date-time passed by pointer, const or not (a plain T* must not
// fall through to the value overload and go out as nil).
template <class T>
requires std::is_base_of_v<TRemotable, T> ArgRef argRef(T* object) {
  return {nullptr, object};
}
template <class T>
ArgRef argRef(const std::unique_ptr<T>& object) {
  return {&object, object.get()};
}

}  // namespace pelvane
