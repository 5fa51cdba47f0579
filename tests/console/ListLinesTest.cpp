// Rebuilding a list box keeps the lines the user selected, the current line
// and the scroll position, wherever those lines are still listed.
#include <QListWidget>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "console/ListLines.h"

using namespace pelvane;

namespace {

// One rebuild of the list. `before`, `selected` and `current` are the state the user leaves;
// `after` is what ReplaceLines is handed; `selectedAfter` and `currentAfter` are the expected
// rows, with -1 for no current row.
struct Case {
  const char* what;
  QStringList before;
  QList<int> selected;
  int current;
  QStringList after;
  QList<int> selectedAfter;
  int currentAfter;
};

// Lets gtest name a failing case by its description instead of dumping the lists.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

// Rows come out ascending, so every `selectedAfter` in the cases is written in ascending order
// too.
QList<int> SelectedRows(const QListWidget& list) {
  QList<int> rows;
  for (int row = 0; row < list.count(); ++row)
    if (list.item(row)->isSelected()) rows << row;
  return rows;
}

class ReplaceLinesTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ReplaceLinesTest, KeepsTheUsersLinesWhereTheyAreStillListed) {
  const Case& c = GetParam();
  QListWidget list;
  list.setSelectionMode(QAbstractItemView::ExtendedSelection);
  list.addItems(c.before);
  // NoUpdate makes the row current without selecting it, so the current row can differ from the
  // selection, as the "current apart from the selection" case needs.
  list.setCurrentRow(c.current, QItemSelectionModel::NoUpdate);
  for (int row : c.selected) list.item(row)->setSelected(true);

  ReplaceLines(list, c.after);
  QStringList lines;
  for (int row = 0; row < list.count(); ++row) lines << list.item(row)->text();
  EXPECT_EQ(lines, c.after);
  EXPECT_EQ(SelectedRows(list), c.selectedAfter);
  EXPECT_EQ(list.currentRow(), c.currentAfter);
}

// For equal lines, the occurrence counts. With x, x, y and row 1 selected, the new y, x, x keeps
// the second x, now at row 2. With x, x and row 1 selected, the new single x is the first one, so
// nothing stays selected and the current row is -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceLinesTest,
    ::testing::Values(
        Case{"same lines", {"a", "b", "c"}, {1}, 1, {"a", "b", "c"}, {1}, 1},
        Case{"a line before goes", {"a", "b", "c"}, {2}, 2, {"b", "c"}, {1}, 1},
        Case{"a line comes before", {"a", "b"}, {1}, 1, {"new", "a", "b"}, {2}, 2},
        Case{"the selected line goes", {"a", "b", "c"}, {1}, 1, {"a", "c"}, {}, -1},
        Case{"current apart from the selection",
             {"a", "b", "c"},
             {0, 2},
             1,
             {"c", "b", "a"},
             {0, 2},
             1},
        Case{"the second of equal lines", {"x", "x", "y"}, {1}, 1, {"y", "x", "x"}, {2}, 2},
        Case{"one of two equal lines goes", {"x", "x"}, {1}, 1, {"x"}, {}, -1},
        Case{"failure line in place of the list", {"a", "b"}, {0}, 0, {"not found"}, {}, -1}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in parameter names, so the spaces in
      // the description become underscores.
      std::string name = info.param.what;
      std::ranges::replace(name, ' ', '_');
      return name;
    });

TEST(ReplaceLinesScrollTest, TheListStaysScrolledWhereTheUserLeftIt) {
  QListWidget list;
  QStringList lines;
  // Two hundred lines in an 80-pixel list give the scroll bar a range. The ASSERT makes sure 40 is
  // a reachable value, so an unchanged 40 after the rebuild shows it was kept and not clamped.
  for (int i = 0; i < 200; ++i) lines << QString("client %1").arg(i);
  list.addItems(lines);
  list.resize(120, 80);
  list.show();
  QScrollBar& bar = *list.verticalScrollBar();
  ASSERT_GT(bar.maximum(), 40);
  bar.setValue(40);
  ReplaceLines(list, lines);
  EXPECT_EQ(bar.value(), 40);
}
