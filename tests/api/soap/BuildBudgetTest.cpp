#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "api/soap/BuildBudget.h"

namespace pelvane {
namespace {

TEST(BuildBudget, EightTimesTheDocumentPlusTheAllowanceUpToTheCeiling) {
  constexpr std::size_t kCeiling = std::size_t(64) << 20;
  EXPECT_EQ(BuildBudget::limitFor(0, kCeiling), BuildBudget::kAllowance);
  EXPECT_EQ(BuildBudget::limitFor(1000, kCeiling), BuildBudget::kAllowance + 8000);
  EXPECT_EQ(BuildBudget::limitFor(std::size_t(8) << 20, kCeiling), kCeiling);
  EXPECT_EQ(BuildBudget::limitFor(std::numeric_limits<std::size_t>::max(), kCeiling), kCeiling);
}

// A charge that does not fit takes nothing, so that what is left stays
// usable, and a product that would overflow does not fit.
TEST(BuildBudget, AChargeThatDoesNotFitTakesNothing) {
  BuildBudget budget(0, std::size_t(1) << 30);
  const std::size_t limit = budget.limit();
  EXPECT_FALSE(budget.take(std::numeric_limits<std::size_t>::max(), 16));
  EXPECT_FALSE(budget.take(limit + 1));
  EXPECT_TRUE(budget.take(limit / 16, 16));
  EXPECT_FALSE(budget.take(1, 16 + limit % 16));
  EXPECT_TRUE(budget.take(limit % 16));
  EXPECT_FALSE(budget.take(1));
  EXPECT_TRUE(budget.take(0, 16));
}

}  // namespace
}  // namespace pelvane
