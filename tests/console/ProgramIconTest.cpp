// The program icon on every window the console opens: the wizard, the main
// window, the tool windows and the standard error box.
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "console/ErrorBox.h"
#include "console/ErrorDialog.h"
#include "console/FConnectionWizard.h"
#include "console/FMain.h"
#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "console/ProgramIcon.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UdpProbe.h"

using namespace pelvane;

namespace {

QImage Picture(const QIcon& icon) {
  return icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

TEST(ProgramIconTest, EveryWindowAndTheErrorBoxCarryIt) {
  const QImage program = Picture(ProgramIcon());
  ASSERT_FALSE(program.isNull());

  ServerHost = "127.0.0.1";
  ServerPort = test::UnusedLoopbackPort();
  TfrmConnectionWizard wizard(nullptr, test::freeUdpPort(), "127.0.0.1");
  TfrmMain main;
  TfrmMessageReader reader;
  TfrmSoapTrace trace;
  for (QWidget* window : {static_cast<QWidget*>(&wizard), static_cast<QWidget*>(&main),
                          static_cast<QWidget*>(&reader), static_cast<QWidget*>(&trace)}) {
    SCOPED_TRACE(window->objectName().toStdString());
    EXPECT_EQ(Picture(window->windowIcon()), program);
  }

  // The standard box itself, as an error that escapes a handler shows it.
  QImage boxIcon;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<TErrorDialog*>(QApplication::activeModalWidget())) {
      boxIcon = Picture(box->windowIcon());
      box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }
  });
  answer.start(10);
  Guarded([] { throw Exception("Something failed"); });
  EXPECT_EQ(boxIcon, program);
}
