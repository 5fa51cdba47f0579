// Stand-ins for the services the console calls: the object tree and the
// module, made from the services' own declaration lists so they always have
// every operation.
#pragma once

#include <gmock/gmock.h>

#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"

#define MOCK_PARAM_TYPE(p) MOCK_PARAM_TYPE_ p
#define MOCK_PARAM_TYPE_(T, ...) ::pelvane::ParamT<T>
#define MOCK_OPERATION(R, NAME, ...)                                                               \
  MOCK_METHOD(::pelvane::ResultT<R>, NAME, (PELVANE_FOR_EACH_COMMA(MOCK_PARAM_TYPE, __VA_ARGS__)), \
              (override));

// The declaration list names the API's types without their namespace.
namespace pelvane {
class MockObjectManager : public IIPSObjectManager {
 public:
  PELVANE_IIPSObjectManager(MOCK_OPERATION)
};

class MockQuillfern : public IIPSQuillfern {
 public:
  PELVANE_IIPSQuillfern(MOCK_OPERATION)
};
}  // namespace pelvane

#undef MOCK_OPERATION
#undef MOCK_PARAM_TYPE_
#undef MOCK_PARAM_TYPE
