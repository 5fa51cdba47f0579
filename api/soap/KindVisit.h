// Generic code over value slots (see TypeInfo.h) reaches the C++ storage of a
// value through visitSlot, which calls a functor with the slot as what it holds:
//
//   UShort   uint16_t          String    std::u16string
//   Int      int32_t           Variant   Variant
//   UInt     uint32_t          Enum      uint8_t, the member's ordinal
//   Double   double            DateTime  std::unique_ptr<TXSDateTime>
//   Boolean  bool              Record    RecordSlot
//                              List      ListSlot
//
// each const when the slot is. Every kind has a C++ type of its own, so a
// functor tells the kinds apart by overloading (see Overloaded). Record and
// list classes are known only to their descriptions: those two come as the
// slot together with the description that reaches into it. The switch is
// inline and calls the functor directly, so it costs what a hand-written one
// does.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"
#include "api/soap/Variant.h"

namespace pelvane {

// V is void, or const void for a slot that is only read.
template <class V>
struct RecordSlotOf {
  const TypeInfo& type;
  V* slot;
  TRemotable* object() const { return type.getObject(slot); }
};

template <class V>
struct ListSlotOf {
  const TypeInfo& type;
  V* slot;
  std::size_t size() const { return type.size(slot); }
};

using RecordSlot = RecordSlotOf<void>;
using ConstRecordSlot = RecordSlotOf<const void>;
using ListSlot = ListSlotOf<void>;
using ConstListSlot = ListSlotOf<const void>;

// What a functor may ask of the storage it is given.
template <class T>
concept ObjectStorage = std::is_same_v<std::remove_const_t<T>, std::unique_ptr<TXSDateTime>> ||
    std::is_same_v<T, RecordSlot> || std::is_same_v<T, ConstRecordSlot>;
template <class T>
concept ListStorage = std::is_same_v<T, ListSlot> || std::is_same_v<T, ConstListSlot>;
// Numbers, texts, variants and ordinals, which the slot holds itself.
template <class T>
concept PlainStorage = !ObjectStorage<T> && !ListStorage<T>;

// Lambdas joined into one functor: Overloaded{[](int32_t&) {...}, ...}.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Records and date-times are objects: a slot holds an owned pointer to one,
// which may be null.
constexpr bool holdsObject(Kind k) {
  return k == Kind::Record || k == Kind::DateTime;
}

namespace detail {
template <class T, class V>
auto& slotAs(V* slot) {
  using Stored = std::conditional_t<std::is_const_v<V>, const T, T>;
  return *static_cast<Stored*>(slot);
}
}  // namespace detail

template <class V, class F>
requires std::is_void_v<V>
decltype(auto) visitSlot(const TypeInfo& type, V* slot, F&& f) {
  switch (type.kind) {
    case Kind::UShort:
      return f(detail::slotAs<uint16_t>(slot));
    case Kind::Int:
      return f(detail::slotAs<int32_t>(slot));
    case Kind::UInt:
      return f(detail::slotAs<uint32_t>(slot));
    case Kind::Double:
      return f(detail::slotAs<double>(slot));
    case Kind::Boolean:
      return f(detail::slotAs<bool>(slot));
    case Kind::String:
      return f(detail::slotAs<std::u16string>(slot));
    case Kind::Variant:
      return f(detail::slotAs<Variant>(slot));
    case Kind::Enum:
      return f(detail::slotAs<uint8_t>(slot));
    case Kind::DateTime:
      return f(detail::slotAs<std::unique_ptr<TXSDateTime>>(slot));
    case Kind::Record: {
      RecordSlotOf<V> record{type, slot};
      return f(record);
    }
    case Kind::List: {
      ListSlotOf<V> list{type, slot};
      return f(list);
    }
  }
  throw std::logic_error("unknown value kind " + std::to_string(int(type.kind)));
}

}  // namespace pelvane
