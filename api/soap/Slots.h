// Generic work on value slots (see TypeInfo.h) beyond what the type
// descriptions carry: a limit on what an answer builds, moving values out
// of temporary slots, and deep copies of records.
#pragma once

#include <cstddef>
#include <memory>

#include "api/soap/BuildBudget.h"
#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"
#include "api/soap/Variant.h"

namespace pelvane {

// What an answer builds, charged against its BuildBudget before it is made:
// the answer's own bytes, its parse tree and line table, and each object,
// list, variant and text at the size the heap gives it, shared references
// included.
class ValueBudget {
 public:
  // Never more than this, however large the answer.
  static constexpr std::size_t kCeiling = std::size_t(2) << 30;

  explicit ValueBudget(std::size_t documentBytes) : budget_(documentBytes, kCeiling) {}

  BuildBudget& budget() { return budget_; }

  // `bytes` as they are. Inline, as the reader calls these for every value.
  void take(std::size_t bytes) {
    if (!budget_.take(bytes)) exceeded();
  }
  // One heap block of `bytes`.
  void spendBlock(std::size_t bytes) { take(BuildBudget::heapBytes(bytes)); }
  // A record or date-time object of `type`.
  void spendObject(const TypeInfo& type) { spendBlock(type.objectSize); }
  // The slots of `count` elements of `element`, in one vector.
  void spendSlots(const TypeInfo& element, std::size_t count) {
    spendBlock(count * element.slotSize);
  }
  // A text of `length` characters, kept as UTF-16: a UTF-8 text's byte count
  // is never below its UTF-16 length, so it may be passed instead.
  void spendText(std::size_t length) { take(BuildBudget::textBytes<char16_t>(length)); }
  // What a copy of `value` holds besides the variant itself.
  void spendCopyOf(const Variant& value);
  [[noreturn]] void exceeded() const;

 private:
  BuildBudget budget_;
};

// Moves a value from one slot to another of the same type. Objects (records,
// date-times) change owner through TypeInfo::setObject instead, so the type
// must hold none.
void MoveValue(const TypeInfo& type, void* to, void* from);

// A deep copy of a record or date-time object, walking the property tables.
std::unique_ptr<TRemotable> CopyObject(const TRemotable& object, ValueBudget& budget);

}  // namespace pelvane
