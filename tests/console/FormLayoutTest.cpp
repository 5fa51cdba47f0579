// The console window as the keyboard and the eye meet it: the focus order,
// texts that fit with the fonts we install, the caption and the least size.
#include <QApplication>
#include <QTabBar>

#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/gui/TextFits.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// The window against a server that is not there: its opening fails at once.
class FormLayoutTest : public ConsoleWindowTest {
 protected:
  void SetUp() override {
    ServerHost = "127.0.0.1";
    ServerPort = UnusedLoopbackPort();
  }

  // The names of the controls that Tab (or Shift+Tab) visits, `steps` of
  // them, starting at the one that has the focus.
  QStringList Walk(int steps, bool back = false) {
    QStringList visited;
    for (int i = 0; i < steps; ++i) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus) return visited << "(none)";
      visited << (focus == Control<QTabWidget>("PageControl1").tabBar() ? "tabs"
                                                                        : focus->objectName());
      QTest::keyClick(focus, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return visited;
  }
};

}  // namespace

TEST_F(FormLayoutTest, TabWalksEachPageThenApplyAndCancel) {
  StartSim();  // without a server the pages are locked, and locked controls are not visited
  Open();
  QApplication::setActiveWindow(frm_.get());
  auto& pages = Control<QTabWidget>("PageControl1");
  struct Page {
    int index;
    const char* forward;
  } const cases[] = {
      {0,
       "tabs EdtSender EdtSMTPHost EdtSMTPPort EdtUser EdtPass CBUsePOP3 EdtPOP3Host "
       "BtnSetupApply BitBtn1 tabs"},
      {1, "tabs EdtTime CmbScripts BtnSetupApply BitBtn1 tabs"},
      {2, "tabs LBClients BtnSetupApply BitBtn1 tabs"},
  };
  for (const Page& page : cases) {
    SCOPED_TRACE(page.index);
    pages.setCurrentIndex(page.index);
    pages.tabBar()->setFocus(Qt::TabFocusReason);
    const QStringList forward = QString(page.forward).split(' ');
    EXPECT_EQ(Walk(forward.size()).join(' '), page.forward);

    pages.tabBar()->setFocus(Qt::TabFocusReason);
    QStringList backward = forward;
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(Walk(backward.size(), /*back=*/true), backward);
  }
}

TEST_F(FormLayoutTest, EveryTextFitsWithTheInstalledFonts) {
  const DejaVuOnly fonts;
  Open();
  auto& pages = Control<QTabWidget>("PageControl1");
  for (int page = 0; page < pages.count(); ++page) {
    pages.setCurrentIndex(page);  // hidden pages have no size yet
    EXPECT_EQ(CutTexts(*frm_).join("; ").toStdString(), "") << "page " << page;
  }
}

TEST_F(FormLayoutTest, CaptionStandsAloneAndTheWindowKeepsItsDesignSize) {
  Open();
  EXPECT_EQ(frm_->windowTitle(), "Dunmarsh Pelvane");
  EXPECT_EQ(QApplication::applicationName(), "Quillfern Pelvane");
  EXPECT_EQ(frm_->minimumSize(), QSize(477, 414));
  frm_->resize(300, 200);
  EXPECT_EQ(frm_->size(), QSize(477, 414));
  auto& apply = Control<QPushButton>("BtnSetupApply");
  EXPECT_TRUE(frm_->rect().contains(apply.geometry()));
}
