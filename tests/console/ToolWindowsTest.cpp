// The tool windows as a window of their own: where they open, the shortcuts
// that reach them from every window, and Escape.
#include <QApplication>
#include <QScreen>

#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/SimProcess.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// The main window against a server that is not there: its opening fails with
// one box, and the tool windows' calls fail at once.
class ToolWindowsTest : public ConsoleWindowTest {
 protected:
  void SetUp() override {
    ServerHost = "127.0.0.1";
    ServerPort = UnusedLoopbackPort();
    Open();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
  }

  template <class Form>
  static Form* Shown() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<Form*>(w); form && form->isVisible()) return form;
    return nullptr;
  }

  // Types `key` with Ctrl into `window` as the active window.
  static void CtrlKey(QWidget& window, Qt::Key key) {
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, key, Qt::ControlModifier);
  }
};

}  // namespace

TEST_F(ToolWindowsTest, TheyOpenWithinTheFreeAreaOfTheScreen) {
  CtrlKey(*frm_, Qt::Key_M);
  CtrlKey(*frm_, Qt::Key_T);
  const QRect free = frm_->screen()->availableGeometry();
  struct Case {
    QWidget* form;
    QSize designed;
  } const cases[] = {{Shown<TfrmMessageReader>(), {720, 480}},
                     {Shown<TfrmSoapTrace>(), {760, 520}}};
  for (const Case& c : cases) {
    ASSERT_NE(c.form, nullptr);
    SCOPED_TRACE(c.form->objectName().toStdString());
    EXPECT_TRUE(free.contains(c.form->frameGeometry()))
        << "screen " << free.width() << "x" << free.height() << ", window at "
        << c.form->frameGeometry().x() << "," << c.form->frameGeometry().y() << " "
        << c.form->frameGeometry().width() << "x" << c.form->frameGeometry().height();
    EXPECT_EQ(c.form->size(), c.designed.boundedTo(c.form->size()));
    // Centred, as far as a window of its size can be.
    EXPECT_LE(std::abs(c.form->frameGeometry().center().x() - free.center().x()), 1);
  }
}

TEST_F(ToolWindowsTest, CtrlMAndCtrlTWorkInEveryWindowOfTheProgram) {
  CtrlKey(*frm_, Qt::Key_T);
  auto* trace = Shown<TfrmSoapTrace>();
  ASSERT_NE(trace, nullptr);
  CtrlKey(*trace, Qt::Key_M);
  auto* reader = Shown<TfrmMessageReader>();
  ASSERT_NE(reader, nullptr) << "Ctrl+M in the trace window opened nothing";

  trace->close();
  CtrlKey(*reader, Qt::Key_T);
  EXPECT_EQ(Shown<TfrmSoapTrace>(), trace) << "Ctrl+T in the message reader opened nothing";
  reader->close();
  CtrlKey(*trace, Qt::Key_M);
  EXPECT_EQ(Shown<TfrmMessageReader>(), reader);
}

TEST_F(ToolWindowsTest, EscapeClosesAToolWindowWhereverTheFocusIs) {
  CtrlKey(*frm_, Qt::Key_M);
  CtrlKey(*frm_, Qt::Key_T);
  struct Case {
    QWidget* form;
    QStringList controls;
  } const cases[] = {
      {Shown<TfrmMessageReader>(),
       {"CmbFilterType", "EdtSenderID", "EdtMessage", "BtnAddFilter", "LBFilters",
        "BtnRemoveFilter", "BtnPause", "BtnClear", "BtnSave", "GridMessages"}},
      {Shown<TfrmSoapTrace>(),
       {"CBShowSecrets", "BtnClear", "GridExchanges", "BtnCopyRequest", "MemoRequest",
        "BtnCopyAnswer", "MemoAnswer"}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.form, nullptr);
    for (const QString& name : c.controls) {
      SCOPED_TRACE(name.toStdString());
      c.form->show();
      QApplication::setActiveWindow(c.form);
      QWidget& control = *c.form->findChild<QWidget*>(name);
      control.setFocus(Qt::TabFocusReason);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      EXPECT_FALSE(c.form->isVisible());
    }
  }
  EXPECT_TRUE(frm_->isVisible()) << "Escape in a tool window closed the main window";
}
