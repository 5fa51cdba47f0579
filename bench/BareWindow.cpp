// The baseline of the console's start: a bare Qt Widgets program that shows
// one empty QMainWindow and, at its first paint, prints the CLOCK_MONOTONIC
// time and ends.
#include <QApplication>
#include <QMainWindow>

#include <cstdio>

#include "Measure.h"

namespace {

class Window : public QMainWindow {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QMainWindow::paintEvent(event);
    if (painted_) return;
    painted_ = true;
    std::printf("%.9f\n", pelvane::bench::Now());
    std::fflush(stdout);
    // Queued, so that the painted frame is flushed before the window goes.
    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.show();
  return app.exec();
}
