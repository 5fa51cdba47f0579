// Generic work on value slots (see TypeInfo.h) beyond what the type
// descriptions carry: a limit on the values an answer makes, moving values out
// of temporary slots, and deep copies of records.
#pragma once

#include <cstddef>
#include <memory>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"

namespace pelvane {

// Counts the values that an answer produces, shared references included, and
// fails past a limit: a record referred to twice by each of a chain of records
// must not make the reader's work grow exponentially.
class ValueBudget {
 public:
  explicit ValueBudget(std::size_t limit) : left_(limit) {}
  void spend(std::size_t n = 1);

 private:
  std::size_t left_;
};

// Moves a value from one slot to another of the same type. Objects (records,
// date-times) change owner through TypeInfo::setObject instead, so the type
// must hold none.
void MoveValue(const TypeInfo& type, void* to, void* from);

// A deep copy of a record or date-time object, walking the property tables.
std::unique_ptr<TRemotable> CopyObject(const TRemotable& object, ValueBudget& budget);

}  // namespace pelvane
