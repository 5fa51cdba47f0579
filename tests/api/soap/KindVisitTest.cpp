/*
 * Checks that visitSlot hands each kind of type-erased slot to its callback as that kind's storage
 * type, in both a changeable and a read-only form, and that callbacks can read and write through
 * that storage. The helper visit reduces whatever storage arrives to a Seen record, so each case
 * can be compared against an expected type_info. Slots are made with TypeInfo::newSlot and freed
 * through the same type's deleteSlot.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "api/UIPSObjectManager.h"
#include "api/UIPSTimerPool.h"
#include "api/soap/KindVisit.h"

namespace pelvane {
namespace {

// True for the storages that carry a slot pointer and a type description instead of being the
// value itself: lists and both forms of record slot.
template <class T>
constexpr bool isSlotWithDescription =
    ListStorage<T> || std::is_same_v<T, RecordSlot> || std::is_same_v<T, ConstRecordSlot>;

// What a visit handed over: the storage's type, whether it was const, and
// the slot it stands for.
struct Seen {
  const std::type_info* storage;
  bool isConst;
  const void* slot;
  const TypeInfo* described = nullptr;
};

// V is void or const void. A described storage is a handle whose own type tells changeable from
// read-only, so its const-ness is taken from V. A plain storage arrives as a reference, so its
// const-ness is read from the referenced type.
template <class V>
Seen visit(const TypeInfo& type, V* slot) {
  return visitSlot(type, slot, [](auto& storage) {
    using T = std::remove_reference_t<decltype(storage)>;
    if constexpr (isSlotWithDescription<T>)
      return Seen{&typeid(T), std::is_const_v<V>, storage.slot, &storage.type};
    else
      return Seen{&typeid(std::remove_const_t<T>), std::is_const_v<T>, &storage};
  });
}

// Lets unique_ptr<void> free a slot through the deleteSlot of the type that made it, because the
// slot's real type differs from kind to kind.
struct SlotDeleter {
  const TypeInfo* type;
  void operator()(void* slot) const { type->deleteSlot(slot); }
};

TEST(KindVisit, EveryKindComesAsItsStorage) {
  struct Case {
    const TypeInfo& type;
    const std::type_info& storage;
    const std::type_info& readOnlyStorage;
  };
  // TIPSObjectType is stored as its uint8_t and a date-time as an owning pointer. Only records and
  // lists get a distinct read-only storage type.
  for (const Case& c :
       {Case{typeOf<uint16_t>(), typeid(uint16_t), typeid(uint16_t)},
        Case{typeOf<int32_t>(), typeid(int32_t), typeid(int32_t)},
        Case{typeOf<uint32_t>(), typeid(uint32_t), typeid(uint32_t)},
        Case{typeOf<double>(), typeid(double), typeid(double)},
        Case{typeOf<bool>(), typeid(bool), typeid(bool)},
        Case{typeOf<std::u16string>(), typeid(std::u16string), typeid(std::u16string)},
        Case{typeOf<Variant>(), typeid(Variant), typeid(Variant)},
        Case{typeOf<TIPSObjectType>(), typeid(uint8_t), typeid(uint8_t)},
        Case{typeOf<TXSDateTime>(), typeid(std::unique_ptr<TXSDateTime>),
             typeid(std::unique_ptr<TXSDateTime>)},
        Case{typeOf<TIPSTimer>(), typeid(RecordSlot), typeid(ConstRecordSlot)},
        Case{typeOf<TTimerIDs>(), typeid(ListSlot), typeid(ConstListSlot)}}) {
    SCOPED_TRACE(c.type.name);
    const std::unique_ptr<void, SlotDeleter> slot(c.type.newSlot(), SlotDeleter{&c.type});
    const bool withDescription = c.type.kind == Kind::Record || c.type.kind == Kind::List;

    const Seen changeable = visit(c.type, slot.get());
    EXPECT_EQ(*changeable.storage, c.storage);
    EXPECT_FALSE(changeable.isConst);
    EXPECT_EQ(changeable.slot, slot.get());
    EXPECT_EQ(changeable.described, withDescription ? &c.type : nullptr);

    const Seen readOnly = visit(c.type, static_cast<const void*>(slot.get()));
    EXPECT_EQ(*readOnly.storage, c.readOnlyStorage);
    EXPECT_TRUE(readOnly.isConst);
    EXPECT_EQ(readOnly.slot, slot.get());
  }
}

// The exact overload must win over the generic one. Reading 7 * 6 = 42 back from number shows that
// the storage refers to the variable, not a copy. The cast is needed because uint16_t times int
// gives an int.
TEST(KindVisit, OverloadsReadAndWriteTheValueInPlace) {
  uint16_t number = 7;
  visitSlot(typeOf<uint16_t>(), static_cast<void*>(&number),
            Overloaded{[](uint16_t& v) { v = uint16_t(v * 6); },
                       [](auto&) { ADD_FAILURE() << "the generic overload was chosen"; }});
  EXPECT_EQ(number, 42);

  const TTimerIDs ids{1, 2, 3};
  const std::size_t count =
      visitSlot(typeOf<TTimerIDs>(), static_cast<const void*>(&ids),
                Overloaded{[](ConstListSlot list) { return list.size(); },
                           [](const auto&) -> std::size_t { throw std::logic_error("no list"); }});
  EXPECT_EQ(count, 3u);

  // A record slot holds an owning pointer, so the slot is the unique_ptr and object() yields the
  // timer it owns.
  const auto timer = std::make_unique<TIPSTimer>();
  const TRemotable* object =
      visitSlot(typeOf<TIPSTimer>(), static_cast<const void*>(&timer),
                Overloaded{[](ConstRecordSlot r) -> const TRemotable* { return r.object(); },
                           [](const auto&) -> const TRemotable* { return nullptr; }});
  EXPECT_EQ(object, timer.get());
}

TEST(KindVisit, AKindOutsideTheListFails) {
  // 200 is no enumerator of Kind, so the dispatch has no storage to offer and must throw instead
  // of calling the visitor.
  const TypeInfo broken{.kind = Kind(200), .name = "broken"};
  int32_t storage = 0;
  EXPECT_THROW(visitSlot(broken, static_cast<void*>(&storage), [](auto&) {}), std::logic_error);
}

}  // namespace
}  // namespace pelvane
