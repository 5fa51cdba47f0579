// The baseline of the console's start: a bare Qt Widgets program that shows
// one empty QMainWindow and, at its first paint, prints the CLOCK_MONOTONIC
// time and ends.
//   bare_window           the empty window
//   bare_window --label   the same with one line of text in it: the least any
//                         window that shows text pays (the font set-up that an
//                         empty window does not reach before its first paint)
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

#include "bench/Measure.h"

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
  if (argc == 2 && std::strcmp(argv[1], "--label") == 0)
    window.setCentralWidget(new QLabel("25 is standard port for most hosts"));
  window.show();
  return app.exec();
}
