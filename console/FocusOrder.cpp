#include "console/FocusOrder.h"

#include <QApplication>

namespace pelvane {

namespace {

bool TakesTabFocus(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

}  // namespace

TFocusOrder::TFocusOrder(const QList<QWidget*>& order) {
  for (QWidget* w : order) order_.append(w);
}

bool TFocusOrder::Move(bool next) const {
  const qsizetype n = order_.size();
  if (n == 0) return false;
  // The control that has the focus, or the one of ours that holds it (an
  // editable combo box gives it to its edit field).
  qsizetype at = -1;
  for (QWidget* w = QApplication::focusWidget(); w && at < 0; w = w->parentWidget())
    at = order_.indexOf(w);
  for (qsizetype step = 1; step <= n; ++step) {
    const qsizetype start = at < 0 ? (next ? -1 : n) : at;
    QWidget* candidate = order_[((start + (next ? step : -step)) % n + n) % n];
    if (!TakesTabFocus(candidate)) continue;
    candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

}  // namespace pelvane
