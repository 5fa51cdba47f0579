// The moment a window's first frame is painted: taken from outside by an event
// filter, so that the console and its baselines are timed at the same point
// without a hook in the product.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <utility>

#include "bench/Measure.h"

namespace pelvane::bench {

// The frame is painted when the window's expose or update request has been
// handled and the window itself received a paint event in it; the filter
// hands those events on itself so as to see them end.
class FirstPaint : public QObject {
 public:
  // Calls `then` with the time (Now()) at the end of that frame. Creates the
  // native window to watch it.
  FirstPaint(QWidget& window, std::function<void(double)> then)
      : window_(&window), then_(std::move(then)) {
    window.winId();
    window.installEventFilter(this);
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!then_) return false;
    if (watched == window_ && event->type() == QEvent::Paint) {
      painted_ = true;
      return false;
    }
    const bool frame = (watched == window_ && event->type() == QEvent::UpdateRequest) ||
                       (watched == window_->windowHandle() && event->type() == QEvent::Expose);
    if (!frame) return false;
    watched->event(event);
    if (painted_) std::exchange(then_, nullptr)(Now());
    return true;
  }

 private:
  QWidget* window_;
  std::function<void(double)> then_;
  bool painted_ = false;
};

}  // namespace pelvane::bench
