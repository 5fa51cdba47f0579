/*
 * Defines the descriptions that typeOf returns for the built-in kinds, and the lookup of an
 * operation by name. The simple kinds come from simpleType. The date-time is spelled out field by
 * field because its slot is an owned pointer. The header base leaves create, getObject, setObject
 * and the slot functions null.
 */
#include "api/soap/TypeInfo.h"

#include "api/soap/Declare.h"

namespace pelvane {

namespace detail {
const TypeInfo UShortType = simpleType<uint16_t>(Kind::UShort, "unsignedShort");
const TypeInfo IntType = simpleType<int32_t>(Kind::Int, "int");
const TypeInfo UIntType = simpleType<uint32_t>(Kind::UInt, "unsignedInt");
const TypeInfo DoubleType = simpleType<double>(Kind::Double, "double");
const TypeInfo BooleanType = simpleType<bool>(Kind::Boolean, "boolean");
const TypeInfo StringType = simpleType<std::u16string>(Kind::String, "string");
const TypeInfo VariantType = simpleType<Variant>(Kind::Variant, "variant");
// The slot holds a std::unique_ptr<TXSDateTime>, so slotSize is that pointer's size, while
// objectSize is the object's own size, which readers charge before they make one.
const TypeInfo DateTimeType{.kind = Kind::DateTime,
                            .name = "dateTime",
                            .create = &create<TXSDateTime>,
                            .isInstance = &isInstance<TXSDateTime>,
                            .getObject = &getObject<TXSDateTime>,
                            .setObject = &setObject<TXSDateTime>,
                            .slotSize = sizeof(std::unique_ptr<TXSDateTime>),
                            .objectSize = sizeof(TXSDateTime),
                            .newSlot = &newSlot<std::unique_ptr<TXSDateTime>>,
                            .deleteSlot = &deleteSlot<std::unique_ptr<TXSDateTime>>};
// The header base: a record class of its own, with no declared property.
const TypeInfo TSOAPHeaderType{.kind = Kind::Record,
                               .name = "TSOAPHeader",
                               .isInstance = &isInstance<TSOAPHeader>,
                               .slotSize = sizeof(std::unique_ptr<TSOAPHeader>),
                               .objectSize = sizeof(TSOAPHeader)};
}  // namespace detail

// Scans in declared order with an exact, case-sensitive match. When names repeat, the first one
// wins, and it returns null when no operation matches.
const OperationInfo* ServiceInfo::findOperation(std::string_view opName) const {
  for (const OperationInfo& op : operations)
    if (opName == op.name) return &op;
  return nullptr;
}

}  // namespace pelvane
