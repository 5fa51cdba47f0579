#include "api/soap/Slots.h"

#include <stdexcept>
#include <string>
#include <type_traits>

#include "api/soap/Errors.h"
#include "api/soap/Variant.h"

namespace pelvane {

namespace {

// Calls f with std::type_identity of the C++ type that holds a plain value of
// kind k; returns false for kinds that hold objects or lists.
template <class F>
bool withPlainType(Kind k, F&& f) {
  switch (k) {
    case Kind::UShort:
      f(std::type_identity<uint16_t>());
      return true;
    case Kind::Int:
      f(std::type_identity<int32_t>());
      return true;
    case Kind::UInt:
      f(std::type_identity<uint32_t>());
      return true;
    case Kind::Double:
      f(std::type_identity<double>());
      return true;
    case Kind::Boolean:
      f(std::type_identity<bool>());
      return true;
    case Kind::String:
      f(std::type_identity<std::u16string>());
      return true;
    case Kind::Variant:
      f(std::type_identity<Variant>());
      return true;
    case Kind::Enum:
      f(std::type_identity<uint8_t>());
      return true;
    case Kind::DateTime:
    case Kind::Record:
    case Kind::List:
      return false;
  }
  return false;
}

void copyValue(const TypeInfo& type, void* to, void* from, ValueBudget& budget) {
  budget.spend();
  const bool plain = withPlainType(type.kind, [&](auto t) {
    using T = typename decltype(t)::type;
    *static_cast<T*>(to) = *static_cast<const T*>(from);
  });
  if (plain) return;
  if (type.kind == Kind::List) {
    const std::size_t n = type.size(from);
    type.resize(to, n);
    for (std::size_t i = 0; i < n; ++i)
      copyValue(*type.element, type.at(to, i), type.at(from, i), budget);
  } else if (const TRemotable* object = type.getObject(from)) {
    type.setObject(to, CopyObject(*object, budget));
  }
}

}  // namespace

void ValueBudget::spend(std::size_t n) {
  if (n > left_)
    throw ESOAPDomConvertError("Ungültige SOAP-Antwort: zu viele Werte durch Mehrfachverweise");
  left_ -= n;
}

void MoveValue(const TypeInfo& type, void* to, void* from) {
  const bool plain = withPlainType(type.kind, [&](auto t) {
    using T = typename decltype(t)::type;
    *static_cast<T*>(to) = std::move(*static_cast<T*>(from));
  });
  if (plain) return;
  if (type.kind != Kind::List) throw std::logic_error("objects change owner through setObject");
  const std::size_t n = type.size(from);
  type.resize(to, n);
  for (std::size_t i = 0; i < n; ++i) MoveValue(*type.element, type.at(to, i), type.at(from, i));
}

std::unique_ptr<TRemotable> CopyObject(const TRemotable& object, ValueBudget& budget) {
  budget.spend();
  const TypeInfo& type = object.typeInfo();
  if (type.kind == Kind::DateTime)
    return std::make_unique<TXSDateTime>(static_cast<const TXSDateTime&>(object).Text);
  std::unique_ptr<TRemotable> copy = type.create();
  auto& source =
      const_cast<TRemotable&>(object);  // property access is not const; nothing is changed
  forEachProperty(type, [&](const TypeInfo& declaring, std::size_t i) {
    const PropertyInfo& p = declaring.properties[i];
    copyValue(*p.type, p.field(*copy), p.field(source), budget);
  });
  if (const auto* header = dynamic_cast<const TSOAPHeader*>(&object)) {
    auto& target = static_cast<TSOAPHeader&>(*copy);
    target.MustUnderstand = header->MustUnderstand;
    target.Actor = header->Actor;
  }
  return copy;
}

}  // namespace pelvane
