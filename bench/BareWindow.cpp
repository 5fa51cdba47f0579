// The baselines of the console's start: bare Qt Widgets programs that print
// the CLOCK_MONOTONIC time of their window's first paint and end.
//   bare_window          one empty QMainWindow: no text, so no font is set up
//                        before its first paint
//   bare_window --form   the console's main window form as uic makes it, with
//                        its pictures, in a plain QWidget: what the console
//                        shows, without its logic, libraries or network
#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/FirstPaint.h"
#include "console/FMainPictures.h"
#include "ui_FMain.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::unique_ptr<QWidget> window;
  Ui::TfrmMain form;
  if (argc == 2 && std::strcmp(argv[1], "--form") == 0) {
    window = std::make_unique<QWidget>();
    form.setupUi(window.get());
    pelvane::SetPictures(form);
  } else {
    window = std::make_unique<QMainWindow>();
  }
  const pelvane::bench::FirstPaint painted(*window, [](double time) {
    std::printf("%.9f\n", time);
    std::fflush(stdout);
    // Queued, so that the painted frame is flushed before the window goes.
    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
  });
  window->show();
  return app.exec();
}
