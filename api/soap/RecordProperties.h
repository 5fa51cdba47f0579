// Walking the properties of a record class. Whatever reads, writes, copies or
// describes records goes through forEachProperty, so all of them take the
// properties in one order: those of the base classes first, as they travel.
#pragma once

#include <cstddef>
#include <type_traits>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"

namespace pelvane {

struct DeclaredProperty {
  const PropertyInfo& info;
  // The class that declares the property and its place in that class's table;
  // the class's registration keeps the property's XML name at the same place.
  const TypeInfo& owner;
  std::size_t index;

  const TypeInfo& type() const { return *info.type; }
  void* slot(TRemotable& record) const { return info.field(record); }
  // The table reaches fields through a non-const record; nothing is changed.
  const void* slot(const TRemotable& record) const {
    return info.field(const_cast<TRemotable&>(record));
  }
};

// Calls f(const DeclaredProperty&) for every property of a record class. When f
// returns bool, false ends the walk; the walk returns whether it went through.
template <class F>
bool forEachProperty(const TypeInfo& type, F&& f) {
  if (type.base && !forEachProperty(*type.base, f)) return false;
  for (std::size_t i = 0; i < type.properties.size(); ++i) {
    const DeclaredProperty p{type.properties[i], type, i};
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const DeclaredProperty&>>)
      f(p);
    else if (!f(p))
      return false;
  }
  return true;
}

}  // namespace pelvane
