#include "console/ListLines.h"

#include <QHash>
#include <QListWidget>
#include <QScrollBar>

#include <optional>
#include <set>
#include <utility>

namespace pelvane {

namespace {

// A line's text, and how many lines of that text come before it.
using LineKey = std::pair<QString, int>;

// Calls `visit` with each row's key, in order.
template <class Visit>
void ForEachKey(const QStringList& lines, Visit visit) {
  QHash<QString, int> seen;
  for (int row = 0; row < lines.size(); ++row) visit(row, LineKey{lines[row], seen[lines[row]]++});
}

}  // namespace

void ReplaceLines(QListWidget& list, const QStringList& lines) {
  QStringList before;
  for (int row = 0; row < list.count(); ++row) before << list.item(row)->text();
  std::set<LineKey> selected;
  std::optional<LineKey> current;
  ForEachKey(before, [&](int row, const LineKey& key) {
    if (list.item(row)->isSelected()) selected.insert(key);
    if (row == list.currentRow()) current = key;
  });
  const int scrolled = list.verticalScrollBar()->value();

  list.clear();
  list.addItems(lines);
  ForEachKey(lines, [&](int row, const LineKey& key) {
    if (key == current) list.setCurrentRow(row, QItemSelectionModel::NoUpdate);
    if (selected.contains(key)) list.item(row)->setSelected(true);
  });
  list.verticalScrollBar()->setValue(scrolled);
}

}  // namespace pelvane
