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

// What an answer builds, charged against its BuildBudget: each value and
// each text, shared references included, before it is made.
class ValueBudget {
 public:
  // What any value costs besides its text: about the size of a slot.
  static constexpr std::size_t kBytesPerValue = 16;
  // Never more than this, however large the answer.
  static constexpr std::size_t kCeiling = std::size_t(2) << 30;

  explicit ValueBudget(std::size_t documentBytes) : budget_(documentBytes, kCeiling) {}

  // Records, list elements and simple values. Inline, as the reader calls it
  // for every value.
  void spend(std::size_t values = 1) {
    if (!budget_.take(values, kBytesPerValue)) exceeded();
  }
  // A text of `length` characters, kept as UTF-16: a UTF-8 text's byte count
  // is never below its UTF-16 length, so it may be passed instead.
  void spendText(std::size_t length) {
    if (!budget_.take(length, sizeof(char16_t))) exceeded();
  }
  // What a copy of `value` holds besides the variant itself.
  void spendCopyOf(const Variant& value);

 private:
  [[noreturn]] void exceeded() const;

  BuildBudget budget_;
};

// Moves a value from one slot to another of the same type. Objects (records,
// date-times) change owner through TypeInfo::setObject instead, so the type
// must hold none.
void MoveValue(const TypeInfo& type, void* to, void* from);

// A deep copy of a record or date-time object, walking the property tables.
std::unique_ptr<TRemotable> CopyObject(const TRemotable& object, ValueBudget& budget);

}  // namespace pelvane
