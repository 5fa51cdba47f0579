// Every declared operation, called through a bound proxy against the
// stand-in: each answer decodes into a value of the operation's declared type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;

namespace {

constexpr uint16_t kInstance = 23456;  // the stand-in's demo module instance

struct FreeSlot {
  const TypeInfo* type;
  void operator()(void* slot) const { type->deleteSlot(slot); }
};
using Slot = std::unique_ptr<void, FreeSlot>;

Slot zeroValue(const TypeInfo& type) {
  return Slot(type.newSlot(), FreeSlot{&type});
}

// Arguments that name things the stand-in has: numbers name the script 12
// ("Power saving" in the category 30001) or the variable 40001, texts that
// name or the message session `session`, object types say script.
Slot argument(const ParamInfo& p, const std::u16string& session) {
  Slot slot = zeroValue(*p.type);
  const std::string name = p.name;
  switch (p.type->kind) {
    case Kind::UShort:
      *static_cast<uint16_t*>(slot.get()) = name == "ParentID" || name == "Parent" ? 30001
                                            : name == "VariableID"                 ? 40001
                                                                                   : 12;
      break;
    case Kind::String:
      *static_cast<std::u16string*>(slot.get()) = name == "SessionID" ? session : u"Power saving";
      break;
    case Kind::Enum:
      if (p.type == &typeOf<TIPSObjectType>()) *static_cast<uint8_t*>(slot.get()) = otScript;
      break;
    case Kind::Record:
      p.type->setObject(slot.get(), p.type->create());
      break;
    case Kind::DateTime:
      p.type->setObject(slot.get(), std::make_unique<TXSDateTime>("2024-05-17T08:30:00.000+02:00"));
      break;
    default:
      break;
  }
  return slot;
}

bool isObjectKind(const TypeInfo& type) {
  return type.kind == Kind::Record || type.kind == Kind::DateTime;
}

// A decoded value is typed when the object answered is present and every
// object in it is of its declared class (or derived from it), however deep it
// lies. List elements may be nil.
void expectTyped(const TypeInfo& type, const void* slot, const std::string& where,
                 bool mayBeNull = false) {
  if (isObjectKind(type)) {
    const TRemotable* object = type.getObject(slot);
    if (mayBeNull && !object) return;
    ASSERT_NE(object, nullptr) << where;
    ASSERT_TRUE(type.isInstance(*object)) << where;
    if (type.kind == Kind::DateTime) {
      EXPECT_FALSE(static_cast<const TXSDateTime*>(object)->Text.empty()) << where;
    }
    for (const PropertyInfo& p : object->typeInfo().properties)
      if (p.type->kind == Kind::List)
        expectTyped(*p.type, p.field(const_cast<TRemotable&>(*object)), where + "." + p.name);
  } else if (type.kind == Kind::List) {
    void* list = const_cast<void*>(slot);
    if (!isObjectKind(*type.element)) return;
    for (std::size_t i = 0; i < type.size(list); ++i)
      expectTyped(*type.element, type.at(list, i), where + "[" + std::to_string(i) + "]", true);
  }
}

}  // namespace

TEST(Sweep, EveryOperationAnswersAValueOfItsDeclaredType) {
  test::SimProcess sim;
  ServerHost = sim.host();
  ServerPort = sim.port();

  const std::u16string session = TIPSKernel().GetSOAPServer()->StartSession(ftExcludeFilter);
  std::size_t called = 0;
  for (const ServiceRegistration* service : Registry::instance().services()) {
    const bool module = !service->headers.empty();
    auto rio = CreateServiceProxy(service->service->name, module ? kInstance : 0);
    rio->Bind(*service->service);
    // Backwards, so that the object tree's deleting operations (declared before
    // the readers) come after the calls that need script 12 to exist.
    const auto& ops = service->service->operations;
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
      const OperationInfo& op = *it;
      const std::string where = std::string(service->service->name) + "." + op.name;
      std::vector<Slot> params;
      std::vector<ArgRef> args;
      for (const ParamInfo& p : op.params) {
        params.push_back(argument(p, session));
        args.push_back({params.back().get(),
                        isObjectKind(*p.type) ? p.type->getObject(params.back().get()) : nullptr});
      }
      Slot result = op.result ? zeroValue(*op.result) : Slot(nullptr, FreeSlot{nullptr});
      try {
        rio->Invoke(op, args, result.get());
      } catch (const Exception& e) {
        ADD_FAILURE() << where << ": " << e.what();
        continue;
      }
      ++called;
      if (op.result) expectTyped(*op.result, result.get(), where);
      for (std::size_t i = 0; i < op.params.size(); ++i)
        if (op.params[i].inOut) expectTyped(*op.params[i].type, params[i].get(), where);
    }
  }
  EXPECT_EQ(called, 220u);
}
