/*
 * Copies and moves values between slots described by TypeInfo. ValueBudget charges every
 * allocation before it is made, and exceeding the budget throws ESOAPDomConvertError. CopyObject
 * charges the object, copies a date-time directly, and otherwise creates a fresh record and copies
 * each declared property through copyValue. copyValue recurses into objects through CopyObject and
 * into lists element by element.
 */
#include "api/soap/Slots.h"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "api/soap/Errors.h"
#include "api/soap/KindVisit.h"
#include "api/soap/RecordProperties.h"

namespace pelvane {

namespace {

// The slot `to` is paid for by what holds it.
void copyValue(const TypeInfo& type, void* to, void* from, ValueBudget& budget) {
  // visitSlot picks the storage type of `type` and hands over `to` as that type.
  visitSlot(type, to, [&]<class T>(T& target) {
    if constexpr (ObjectStorage<T>) {
      // A null source object leaves the target slot as it is.
      if (const TRemotable* object = type.getObject(from))
        type.setObject(to, CopyObject(*object, budget));
    } else if constexpr (ListStorage<T>) {
      const std::size_t n = type.size(from);
      // The list's vector is charged before resize, so an oversized count throws before anything
      // is allocated.
      budget.spendSlots(*type.element, n);
      type.resize(to, n);
      for (std::size_t i = 0; i < n; ++i)
        copyValue(*type.element, type.at(to, i), type.at(from, i), budget);
    } else {
      const T& source = *static_cast<const T*>(from);
      // Only texts and variants own heap storage beyond the slot itself. Other scalars live inside
      // the slot, which its holder has already paid for.
      if constexpr (std::is_same_v<T, std::u16string>) budget.spendText(source.size());
      if constexpr (std::is_same_v<T, Variant>) budget.spendCopyOf(source);
      target = source;
    }
  });
}

}  // namespace

void ValueBudget::exceeded() const {
  throw ESOAPDomConvertError(
      "Ungültige SOAP-Antwort: zu viele Werte durch Mehrfachverweise (mehr als " +
      std::to_string(budget_.limit()) + " Bytes)");
}

// Nested arrays are charged at every level: an array of two string variants costs a two-variant
// block plus each string's text.
void ValueBudget::spendCopyOf(const Variant& value) {
  spendText(value.asString().size());
  spendBlock(value.asBytes().size());
  spendBlock(value.asArray().size() * sizeof(Variant));
  for (const Variant& item : value.asArray()) spendCopyOf(item);
}

void MoveValue(const TypeInfo& type, void* to, void* from) {
  visitSlot(type, to, [&]<class T>(T& target) {
    if constexpr (ObjectStorage<T>) {
      // MoveValue requires a type holding no objects; one that does throws here.
      throw std::logic_error("objects change owner through setObject");
    } else if constexpr (ListStorage<T>) {
      const std::size_t n = type.size(from);
      type.resize(to, n);
      for (std::size_t i = 0; i < n; ++i)
        MoveValue(*type.element, type.at(to, i), type.at(from, i));
    } else {
      target = std::move(*static_cast<T*>(from));
    }
  });
}

std::unique_ptr<TRemotable> CopyObject(const TRemotable& object, ValueBudget& budget) {
  const TypeInfo& type = object.typeInfo();
  // The object is charged before it is created, so an exceeded budget throws before any
  // allocation.
  budget.spendObject(type);
  if (type.kind == Kind::DateTime) {
    const std::string& text = static_cast<const TXSDateTime&>(object).Text;
    // The date-time text is a UTF-8 std::string, so it is charged in char bytes.
    budget.take(BuildBudget::textBytes<char>(text.size()));
    return std::make_unique<TXSDateTime>(text);
  }
  std::unique_ptr<TRemotable> copy = type.create();
  auto& source =
      const_cast<TRemotable&>(object);  // property access is not const; nothing is changed
  forEachProperty(type, [&](const DeclaredProperty& p) {
    copyValue(p.type(), p.slot(*copy), p.slot(source), budget);
  });
  // The header's two attributes are not declared properties, so the property walk above misses
  // them and they are copied by hand.
  if (const auto* header = dynamic_cast<const TSOAPHeader*>(&object)) {
    auto& target = static_cast<TSOAPHeader&>(*copy);
    target.MustUnderstand = header->MustUnderstand;
    target.Actor = header->Actor;
  }
  return copy;
}

}  // namespace pelvane
