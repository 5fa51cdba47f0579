/*
 * Checks how forEachProperty walks a record type's declared properties. Base classes come first,
 * and each property comes with its declaring type and its index within that type. The tests also
 * check the field address a property maps to in a record instance, and its XML name with and
 * without a registration. Two hand-made types with a declaring base cover an ordering that no
 * registered record exercises.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/UIPSShared.h"
#include "api/UIPSTimerPool.h"
#include "api/soap/RecordProperties.h"
#include "api/soap/Registry.h"

namespace pelvane {
namespace {

// A class with a base that declares properties of its own: no declared record
// has one, but the walk must take such bases first.
const PropertyInfo kBaseProperties[] = {{"A", &typeOf<int32_t>(), nullptr},
                                        {"B", &typeOf<bool>(), nullptr}};
const TypeInfo kBase{.kind = Kind::Record, .name = "Base", .properties = kBaseProperties};
const PropertyInfo kDerivedProperties[] = {{"C", &typeOf<double>(), nullptr}};
// Derived's own list restarts at index 0, after Base's two entries.
const TypeInfo kDerived{
    .kind = Kind::Record, .name = "Derived", .base = &kBase, .properties = kDerivedProperties};

struct Step {
  std::string name;
  const TypeInfo* owner;
  std::size_t index;
  friend bool operator==(const Step&, const Step&) = default;
};

TEST(RecordProperties, BasesComeFirstWithTheirOwnPlaces) {
  std::vector<Step> steps;
  // A visitor returning void never stops the walk, so the call returns true.
  EXPECT_TRUE(forEachProperty(kDerived, [&](const DeclaredProperty& p) {
    steps.push_back({p.info.name, &p.owner, p.index});
    EXPECT_EQ(&p.type(), p.info.type);
  }));
  EXPECT_EQ(steps, (std::vector<Step>{{"A", &kBase, 0}, {"B", &kBase, 1}, {"C", &kDerived, 0}}));
}

TEST(RecordProperties, FalseEndsTheWalk) {
  std::vector<std::string> names;
  EXPECT_FALSE(forEachProperty(kDerived, [&](const DeclaredProperty& p) {
    names.emplace_back(p.info.name);
    // After A the size is 1 and the walk goes on. After B it is 2, so false is returned, C is
    // never visited and forEachProperty returns false.
    return names.size() < 2;
  }));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(forEachProperty(kDerived, [](const DeclaredProperty&) { return true; }));
}

TEST(RecordProperties, SlotsAreTheRecordsFields) {
  TIPSTimer timer;
  const TIPSTimer& readOnly = timer;
  std::vector<const void*> slots;
  forEachProperty(typeOf<TIPSTimer>(), [&](const DeclaredProperty& p) {
    // The const and changeable overloads of slot must give the same address.
    EXPECT_EQ(p.slot(readOnly), p.slot(timer)) << p.info.name;
    slots.push_back(p.slot(timer));
  });
  // Properties come in declaration order, so the addresses follow the fields of TIPSTimer one by
  // one.
  EXPECT_EQ(slots, (std::vector<const void*>{&timer.TimerID, &timer.InstanceID, &timer.Name_,
                                             &timer.Interval, &timer.LastRun, &timer.NextRun,
                                             &timer.Running}));

  // A header record: its base declares nothing.
  std::vector<Step> steps;
  forEachProperty(typeOf<TIDHeader>(), [&](const DeclaredProperty& p) {
    steps.push_back({p.info.name, &p.owner, p.index});
  });
  EXPECT_EQ(steps, (std::vector<Step>{{"ID", &typeOf<TIDHeader>(), 0}}));
}

TEST(RecordProperties, XmlNamesComeFromTheDeclaringClassesRegistration) {
  const TypeRegistration* timer = Registry::instance().type(typeOf<TIPSTimer>());
  ASSERT_NE(timer, nullptr);
  std::vector<std::string> registered, declared;
  forEachProperty(typeOf<TIPSTimer>(), [&](const DeclaredProperty& p) {
    // With the registration, Name_ becomes Name; with nullptr the declared name stands.
    registered.emplace_back(xmlNameOf(p, timer));
    declared.emplace_back(xmlNameOf(p, nullptr));
  });
  EXPECT_EQ(registered, (std::vector<std::string>{"TimerID", "InstanceID", "Name", "Interval",
                                                  "LastRun", "NextRun", "Running"}));
  EXPECT_EQ(declared, (std::vector<std::string>{"TimerID", "InstanceID", "Name_", "Interval",
                                                "LastRun", "NextRun", "Running"}));
}

}  // namespace
}  // namespace pelvane
