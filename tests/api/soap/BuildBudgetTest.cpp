#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>
#include <string>

#include "api/soap/BuildBudget.h"
#include "api/soap/TreeBudget.h"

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

// What the budget charges for a block is what the heap gives for it: the
// usable size plus the chunk's header.
TEST(BuildBudget, ABlockCostsWhatTheHeapGivesForIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator lays blocks out in its own way";
#endif
  for (const std::size_t bytes : {std::size_t(1), std::size_t(23), std::size_t(24), std::size_t(25),
                                  std::size_t(104), std::size_t(1000)}) {
    SCOPED_TRACE(bytes);
    void* block = std::malloc(bytes);
    EXPECT_EQ(BuildBudget::heapBytes(bytes), malloc_usable_size(block) + sizeof(std::size_t));
    std::free(block);
  }
  EXPECT_EQ(BuildBudget::heapBytes(0), 0u);
  // Short texts stay inside the string object.
  EXPECT_EQ(BuildBudget::textBytes<char16_t>(std::u16string().capacity()), 0u);
  EXPECT_EQ(BuildBudget::textBytes<char>(std::string().capacity()), 0u);
  EXPECT_EQ(BuildBudget::textBytes<char16_t>(std::u16string().capacity() + 1),
            BuildBudget::heapBytes((std::u16string().capacity() + 2) * sizeof(char16_t)));
}

// The parser's blocks are taken from the budget while a TreeBudget lives; one
// the budget refuses fails the parse, and nothing is charged outside it.
TEST(TreeBudget, TheParseTreeIsChargedAndRefusedPastTheBudget) {
  std::string document = "<a>";
  for (int i = 0; i < 100000; ++i) document += "<b/>";
  document += "</a>";
  // Eight times the document is room for its tree; the allowance alone is not.
  struct Case {
    std::size_t documentBytes;
    bool parses;
  };
  for (const Case c : {Case{document.size(), true}, Case{0, false}}) {
    SCOPED_TRACE(c.documentBytes);
    BuildBudget budget(c.documentBytes, std::size_t(1) << 30);
    pugi::xml_document tree;
    pugi::xml_parse_result parsed;
    {
      const TreeBudget charged(budget);
      parsed = tree.load_buffer(document.data(), document.size());
      EXPECT_EQ(charged.refused(), !c.parses);
    }
    EXPECT_EQ(bool(parsed), c.parses);
    if (!c.parses) {
      EXPECT_EQ(parsed.status, pugi::status_out_of_memory);
      continue;
    }
    // More than the copy of the document the parser made was charged, and
    // a tree parsed after the scope charges nothing.
    const std::size_t left = budget.left();
    EXPECT_LT(left, budget.limit() - document.size());
    pugi::xml_document later;
    ASSERT_TRUE(later.load_buffer(document.data(), document.size()));
    EXPECT_EQ(budget.left(), left);
  }
}

}  // namespace
}  // namespace pelvane
