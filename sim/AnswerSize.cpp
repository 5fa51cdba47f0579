#include "sim/AnswerSize.h"

#include <string>

#include "api/soap/RecordProperties.h"
#include "api/soap/Variant.h"
#include "sim/SoapFault.h"

namespace pelvane::sim {

namespace {

// "<item/>" and its line end.
constexpr std::size_t kLeastItemBytes = 9;

std::size_t leastVariantText(const Variant& v) {
  if (v.type() == Variant::Type::String) return v.asString().size();
  if (v.type() != Variant::Type::Array) return 0;
  std::size_t sum = 0;
  for (const Variant& item : v.asArray()) sum += kLeastItemBytes + leastVariantText(item);
  return sum;
}

}  // namespace

void AnswerSize::add(std::size_t bytes) {
  count_ += bytes;
  check(count_);
}

void AnswerSize::check(std::size_t bytes) const {
  if (bytes > limit_)
    throw SoapFault::server("The answer would be larger than " + std::to_string(limit_) +
                            " bytes, the most this server sends");
}

std::size_t leastAnswerText(const TypeInfo& type, const void* slot) {
  switch (type.kind) {
    case Kind::String:
      return static_cast<const std::u16string*>(slot)->size();
    case Kind::Variant:
      return leastVariantText(*static_cast<const Variant*>(slot));
    case Kind::Record: {
      const TRemotable* record = type.getObject(slot);
      return record ? leastAnswerText(*record) : 0;
    }
    case Kind::List: {
      const std::size_t n = type.size(slot);
      std::size_t sum = n * kLeastItemBytes;
      for (std::size_t i = 0; i < n; ++i)
        sum += leastAnswerText(*type.element, type.at(const_cast<void*>(slot), i));
      return sum;
    }
    default:
      return 0;
  }
}

std::size_t leastAnswerText(const TRemotable& record) {
  std::size_t sum = 0;
  forEachProperty(record.typeInfo(), [&](const DeclaredProperty& p) {
    sum += leastAnswerText(p.type(), p.slot(record));
  });
  return sum;
}

}  // namespace pelvane::sim
