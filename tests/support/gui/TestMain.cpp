// The console's tests run inside the console's own application object, on
// the offscreen platform unless another one is asked for.
#include <gtest/gtest.h>

#include <QStandardPaths>

#include "console/Application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  pelvane::TApplication app(argc, argv);
  // What the toolkit remembers, such as a file dialog's last folder, stays
  // out of the settings of whoever runs the tests.
  QStandardPaths::setTestModeEnabled(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
