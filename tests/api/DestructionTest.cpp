// Records free what they own exactly once, in the order each class states,
// skipping null elements, to any depth. Run under ASan/valgrind for the
// "exactly once" half.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/UIPSEventManager.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSVariableManager.h"

using namespace pelvane;

namespace {

using Log = std::vector<std::string>;

// A subclass that notes its own destruction.
template <class Base>
class Logged : public Base {
 public:
  Logged(Log& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  ~Logged() override { log_.push_back(tag_); }

 private:
  Log& log_;
  std::string tag_;
};

template <class Base>
std::unique_ptr<Base> logged(Log& log, std::string tag) {
  return std::make_unique<Logged<Base>>(log, std::move(tag));
}

}  // namespace

TEST(Destruction, OwnedReferencesAreFreedInTheStatedOrder) {
  Log log;
  {
    TIPSEvent event;
    // Filled in reverse so that the order cannot come from assignment order.
    event.NextRun = logged<TXSDateTime>(log, "NextRun");
    event.LastRun = logged<TXSDateTime>(log, "LastRun");
    event.CyclicTimeTo = logged<TXSDateTime>(log, "CyclicTimeTo");
    event.CyclicTimeFrom = logged<TXSDateTime>(log, "CyclicTimeFrom");
    event.CyclicDateTo = logged<TXSDateTime>(log, "CyclicDateTo");
    event.CyclicDateFrom = logged<TXSDateTime>(log, "CyclicDateFrom");
  }
  EXPECT_EQ(log, (Log{"CyclicDateFrom", "CyclicDateTo", "CyclicTimeFrom", "CyclicTimeTo", "LastRun",
                      "NextRun"}));

  log.clear();
  {
    TIPSPHPFunction function;
    function.Result = logged<TIPSPHPParameterInfo>(log, "Result");
    function.Instances.push_back(logged<TIPSPHPInstance>(log, "Instance0"));
    function.Parameters.push_back(logged<TIPSPHPParameterInfo>(log, "Param0"));
    function.Parameters.push_back(nullptr);
    function.Parameters.push_back(logged<TIPSPHPParameterInfo>(log, "Param2"));
    function.Instances.push_back(logged<TIPSPHPInstance>(log, "Instance1"));
  }
  EXPECT_EQ(log, (Log{"Param0", "Param2", "Instance0", "Instance1", "Result"}));

  log.clear();
  {
    TIPSVariable variable;
    variable.VariableValue = logged<TIPSVarValue>(log, "VariableValue");
    variable.VariableChanged = logged<TXSDateTime>(log, "VariableChanged");
    variable.VariableUpdated = logged<TXSDateTime>(log, "VariableUpdated");
  }
  EXPECT_EQ(log, (Log{"VariableUpdated", "VariableChanged", "VariableValue"}));
}

TEST(Destruction, NestedValuesFreeTheirElementsInOrderThenTheirKey) {
  Log log;
  {
    TIPSVarValue root;
    root.ValueIndex = logged<TIPSVarIndex>(log, "root.key");
    auto child = logged<TIPSVarValue>(log, "child");
    child->ValueIndex = logged<TIPSVarIndex>(log, "child.key");
    child->ValueArray.push_back(logged<TIPSVarValue>(log, "grandchild"));
    root.ValueArray.push_back(std::move(child));
    root.ValueArray.push_back(nullptr);
    root.ValueArray.push_back(logged<TIPSVarValue>(log, "second"));
  }
  // A logged value notes itself as its destruction starts, before its own
  // elements and key go.
  EXPECT_EQ(log, (Log{"child", "grandchild", "child.key", "second", "root.key"}));
}

TEST(Destruction, DeepAndPartlyNullRecordsFreeEveryNodeOnce) {
  Log log;
  auto root = std::make_unique<TIPSVarValue>();
  TIPSVarValue* level = root.get();
  std::size_t made = 0;
  for (int depth = 0; depth < 200; ++depth) {
    if (depth % 3) level->ValueIndex = logged<TIPSVarIndex>(log, "key"), ++made;
    level->ValueArray.push_back(nullptr);
    level->ValueArray.push_back(logged<TIPSVarValue>(log, "value"));
    ++made;
    level = level->ValueArray.back().get();
  }
  root.reset();
  EXPECT_EQ(log.size(), made);

  // Empty lists and null references free nothing and do not fail.
  log.clear();
  {
    TIPSExecuteInfo info;
    TIPSVarProfile profile;
    profile.Associations.push_back(nullptr);
    profile.Associations.push_back(logged<TIPSValueAssociation>(log, "association"));
    profile.Associations.push_back(nullptr);
  }
  EXPECT_EQ(log, Log{"association"});
}
