// The keyboard focus order of a form, kept in a list of our own. The chain
// that the toolkit builds from a form's tab stops falls apart once compound
// controls such as list boxes and tab pages are in it, and then Tab never
// leaves a page; a form that walks this list instead always gets there.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace pelvane {

class TFocusOrder {
 public:
  TFocusOrder() = default;
  explicit TFocusOrder(const QList<QWidget*>& order);

  // Moves the focus to the next (or previous) control after the one that has
  // it, skipping hidden and disabled ones and those Tab does not stop at, and
  // wrapping around. Call it from the form's focusNextPrevChild; false when no
  // control can take the focus.
  bool Move(bool next) const;

 private:
  QList<QPointer<QWidget>> order_;
};

}  // namespace pelvane
