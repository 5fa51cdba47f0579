// Rebuilding a list box without losing the user's place in it.
#pragma once

#include <QStringList>

class QListWidget;

namespace pelvane {

// Replaces the lines of `list` with `lines`. The lines the user selected,
// the current line and the scroll position stay where those lines are still
// listed. A line listed twice is told apart by how many equal lines come
// before it.
void ReplaceLines(QListWidget& list, const QStringList& lines);

}  // namespace pelvane
