// The tool windows as the keyboard and the eye meet them: the focus order
// and texts that fit with the fonts we install.
#include <QApplication>
#include <QLabel>

#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/gui/TextFits.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// Against a server that is not there: the reader's calls fail at once.
class ToolWindowLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerHost = "127.0.0.1";
    ServerPort = UnusedLoopbackPort();
  }

  // The names of the controls that Tab (or Shift+Tab) visits from `first`.
  static QStringList Walk(QWidget& first, int steps, bool back = false) {
    first.setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus) return visited << "(none)";
      // A spin box gives the focus to its edit field.
      while (focus->objectName().startsWith("qt_") && focus->parentWidget())
        focus = focus->parentWidget();
      visited << focus->objectName();
      QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return visited;
  }

  ErrorBoxCapture boxes_;
};

}  // namespace

TEST_F(ToolWindowLayoutTest, TabWalksEveryControlInOrder) {
  TfrmMessageReader reader;
  TfrmSoapTrace trace;
  struct Case {
    QWidget* form;
    const char* order;
  } const cases[] = {
      {&reader,
       "CmbFilterType EdtSenderID EdtMessage BtnAddFilter LBFilters BtnRemoveFilter BtnPause "
       "BtnClear BtnSave GridMessages CmbFilterType"},
      {&trace,
       "CBShowSecrets BtnClear GridExchanges BtnCopyRequest MemoRequest BtnCopyAnswer MemoAnswer "
       "CBShowSecrets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form->objectName().toStdString());
    c.form->show();
    QApplication::setActiveWindow(c.form);
    const QStringList forward = QString(c.order).split(' ');
    QWidget& first = *c.form->findChild<QWidget*>(forward.first());
    EXPECT_EQ(Walk(first, forward.size()).join(' '), c.order);
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(Walk(first, backward.size(), /*back=*/true), backward);
    c.form->close();
  }
}

TEST_F(ToolWindowLayoutTest, EveryTextFitsWithTheInstalledFonts) {
  const DejaVuOnly fonts;
  TfrmMessageReader reader;
  TfrmSoapTrace trace;
  for (QWidget* form : {static_cast<QWidget*>(&reader), static_cast<QWidget*>(&trace)}) {
    form->show();
    EXPECT_EQ(CutTexts(*form).join("; ").toStdString(), "") << form->objectName().toStdString();
  }
  // The box shown while a session starts fits its text too.
  QLabel& wait = *reader.findChild<QLabel*>("WaitBox");
  wait.adjustSize();
  wait.show();
  EXPECT_EQ(CutTexts(reader).join("; ").toStdString(), "");
  reader.close();
  trace.close();
}
