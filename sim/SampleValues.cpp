/*
 * Builds the sample by walking the type description: each simple kind gets a fixed non-zero
 * constant, records are made with type.create and each declared property is filled in turn, and
 * lists are resized to kListLength items that are each filled. The depth rises by one for each
 * record property or list item, so a type that holds itself stops at kSampleDepth instead of
 * recursing without end. fillSample starts the walk at depth zero.
 */
#include "sim/SampleValues.h"

#include "api/soap/RecordProperties.h"
#include "api/soap/Remotable.h"
#include "api/soap/Variant.h"

namespace pelvane::sim {

namespace {

// Records nest (a value holds an array of values): below this depth records
// stay null and lists stay empty.
constexpr int kSampleDepth = 3;
constexpr std::size_t kListLength = 2;

void fill(const TypeInfo& type, void* slot, int depth) {
  switch (type.kind) {
    case Kind::UShort:
      *static_cast<uint16_t*>(slot) = 10001;
      break;
    case Kind::Int:
      *static_cast<int32_t*>(slot) = -42;
      break;
    case Kind::UInt:
      *static_cast<uint32_t*>(slot) = 42;
      break;
    case Kind::Double:
      *static_cast<double*>(slot) = 2.5;
      break;
    case Kind::Boolean:
      *static_cast<bool*>(slot) = true;
      break;
    case Kind::String:
      *static_cast<std::u16string*>(slot) = u"sample";
      break;
    case Kind::Variant:
      *static_cast<Variant*>(slot) = Variant::integer(Variant::Type::Int, 7);
      break;
    // The last member: never the zero value a fresh record starts with.
    case Kind::Enum:
      *static_cast<uint8_t*>(slot) = uint8_t(type.members.size() - 1);
      break;
    case Kind::DateTime:
      type.setObject(slot, std::make_unique<TXSDateTime>("2024-05-17T08:30:00.000Z"));
      break;
    case Kind::Record: {
      // The top value is depth 0, so a record three property levels down is left as the slot
      // already held it.
      if (depth >= kSampleDepth) break;
      std::unique_ptr<TRemotable> record = type.create();
      forEachProperty(
          type, [&](const DeclaredProperty& p) { fill(p.type(), p.slot(*record), depth + 1); });
      // The record is filled completely before setObject hands it to the slot.
      type.setObject(slot, std::move(record));
      break;
    }
    case Kind::List:
      if (depth >= kSampleDepth) break;
      // The list is resized first so that at() points into its own items.
      type.resize(slot, kListLength);
      for (std::size_t i = 0; i < kListLength; ++i)
        fill(*type.element, type.at(slot, i), depth + 1);
      break;
  }
}

}  // namespace

void fillSample(const TypeInfo& type, void* slot) {
  fill(type, slot, 0);
}

}  // namespace pelvane::sim
