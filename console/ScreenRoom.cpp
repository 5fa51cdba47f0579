/*
 * Finds the free area of the owner window's screen, or of the primary screen, and measures the
 * window's frame as the margins between its outer and inner geometry.
 */
#include "console/ScreenRoom.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace pelvane {

std::optional<TScreenRoom> ScreenRoom(const QWidget* owner) {
  const QWidget* window = owner ? owner->window() : nullptr;
  const QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  TScreenRoom room{screen->availableGeometry(), {}};
  if (window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    // For example, an outer left of 100 and an inner left of 104 give a left margin of 4; right
    // and bottom subtract the inner edge from the outer.
    room.frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                          outer.right() - inner.right(), outer.bottom() - inner.bottom());
  }
  return room;
}

}  // namespace pelvane
