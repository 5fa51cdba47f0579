#include "console/HeaderMenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace pelvane {

THeaderMenu::THeaderMenu(QWidget& header) : QObject(&header), header_(header) {
  menu_ = new QMenu(&header);
  menu_->setObjectName(QStringLiteral("HeaderMenu"));
  menu_->setAccessibleName(QStringLiteral("Console menu"));
  // The header's menu is still its actions; this shows them in a menu of
  // its own, which unlike the toolkit's passing one carries a name.
  header.setContextMenuPolicy(Qt::ActionsContextMenu);
  header.installEventFilter(this);
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, &header);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &THeaderMenu::MenuKey);
  }
}

bool THeaderMenu::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &header_ || event->type() != QEvent::ContextMenu)
    return QObject::eventFilter(watched, event);
  Open(static_cast<QContextMenuEvent*>(event)->globalPos());
  return true;
}

void THeaderMenu::MenuKey() {
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == header_.window()) {
    // Sent as the platform sends it for the menu key, to the focused control
    // and on to its parents until one takes it. A control may show its menu
    // and still pass the event on (an editable combo box does), so an open
    // popup counts as taken too.
    const QPoint at = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent own(QContextMenuEvent::Keyboard, at, focus->mapToGlobal(at));
    QApplication::sendEvent(focus, &own);
    if (own.isAccepted() || QApplication::activePopupWidget()) return;
  }
  Open(header_.mapToGlobal(QPoint(0, header_.height())));
}

void THeaderMenu::Open(const QPoint& globalPos) {
  menu_->clear();
  menu_->addActions(header_.actions());
  if (!menu_->isEmpty()) menu_->popup(globalPos);
}

}  // namespace pelvane
