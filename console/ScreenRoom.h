// The room a new window of the console has on the screen of the window it
// belongs to.
#pragma once

#include <QMargins>
#include <QRect>

#include <optional>

class QWidget;

namespace pelvane {

struct TScreenRoom {
  QRect free;      // the screen's available area, in global coordinates
  QMargins frame;  // what the window manager draws around a window's inside
  // The largest inside a window can have with its frame on the free area.
  QSize Inside() const { return free.size().shrunkBy(frame); }
};

// The screen of `owner`'s window, or the primary screen when `owner` is null;
// none without a screen. A window's frame is known only once it is shown:
// that of `owner`'s window, drawn by the same window manager, stands in for
// it (none known without an owner, or before the owner is shown).
std::optional<TScreenRoom> ScreenRoom(const QWidget* owner);

}  // namespace pelvane
