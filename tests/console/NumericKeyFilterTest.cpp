// The key filter of the port and time edits on the console window.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "api/UIPSKernel.h"
#include "console/FMain.h"

using namespace pelvane;

namespace {

// The window is never shown, so it never asks the server.
void SetTarget() {
  // Runs before each TfrmMain is built, so the window reads the loopback host at port 9 from these
  // globals and not values left by an earlier test.
  ServerHost = "127.0.0.1";
  ServerPort = 9;
}

class NumericKeyFilterTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    SetTarget();
    frm_ = std::make_unique<TfrmMain>();
    // GetParam() gives the object name of the edit under test; each name listed in the
    // instantiation below runs the whole suite once.
    edit_ = frm_->findChild<QLineEdit*>(GetParam());
    ASSERT_NE(edit_, nullptr);
    // Clearing makes every case start from an empty text.
    edit_->clear();
  }

  std::unique_ptr<TfrmMain> frm_;
  QLineEdit* edit_ = nullptr;
};

}  // namespace

TEST_P(NumericKeyFilterTest, OnlyDigitsAndBackspaceAreTyped) {
  // Of these twelve characters only 1, 2, 3 and 4 reach the edit; letters, minus, dot, space, plus
  // and comma are all dropped.
  QTest::keyClicks(edit_, "a1-2.3 x+4Z,");
  EXPECT_EQ(edit_->text(), "1234");
  QTest::keyClick(edit_, Qt::Key_Backspace);
  EXPECT_EQ(edit_->text(), "123");
  // Left puts the cursor before the 3, so Delete removes it, which shows Delete is let through
  // like Backspace.
  QTest::keyClick(edit_, Qt::Key_Left);
  QTest::keyClick(edit_, Qt::Key_Delete);
  EXPECT_EQ(edit_->text(), "12");
}

TEST_P(NumericKeyFilterTest, ClipboardKeysAreDroppedButPastingFromTheMenuWorks) {
  QApplication::clipboard()->setText("99a");
  edit_->setText("5");
  edit_->selectAll();
  // Ctrl+X, Ctrl+V and Shift+Insert are all dropped: the text stays "5" and the clipboard keeps
  // "99a", so the cut did not run either.
  QTest::keyClick(edit_, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(edit_, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit_, Qt::Key_Insert, Qt::ShiftModifier);
  EXPECT_EQ(edit_->text(), "5");
  EXPECT_EQ(QApplication::clipboard()->text(), "99a");

  // paste() goes round the key filter, so the non-digits of "99a" arrive too: the filter acts on
  // keys only.
  edit_->end(false);
  edit_->paste();  // what the context menu's "Paste" does
  EXPECT_EQ(edit_->text(), "599a");
}

TEST_P(NumericKeyFilterTest, SelectingAndTypingOverTheSelectionWork) {
  edit_->setText("25");
  edit_->end(false);
  // Ctrl+A selects "25" and the typed digits replace it.
  QTest::keyClick(edit_, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit_, "2525");
  EXPECT_EQ(edit_->text(), "2525");

  // Two Shift+Left select the last two digits; typing "x7" then drops the x and puts 7 in place of
  // "25", giving "257".
  QTest::keyClick(edit_, Qt::Key_Left, Qt::ShiftModifier);
  QTest::keyClick(edit_, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(edit_->selectedText(), "25");
  QTest::keyClicks(edit_, "x7");
  EXPECT_EQ(edit_->text(), "257");

  // Dragging with the mouse from the left edge selects everything it passes.
  edit_->show();
  // The press at the left edge is followed by a hand-built move whose held buttons include
  // LeftButton, so the edit treats it as a drag.
  QTest::mousePress(edit_, Qt::LeftButton, {}, QPoint(2, edit_->height() / 2));
  QMouseEvent drag(QEvent::MouseMove, QPointF(edit_->width() - 2, edit_->height() / 2),
                   edit_->mapToGlobal(QPointF(edit_->width() - 2, edit_->height() / 2)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(edit_, &drag);
  QTest::mouseRelease(edit_, Qt::LeftButton, {}, QPoint(edit_->width() - 2, edit_->height() / 2));
  EXPECT_EQ(edit_->selectedText(), "257");
}

INSTANTIATE_TEST_SUITE_P(Edits, NumericKeyFilterTest, ::testing::Values("EdtSMTPPort", "EdtTime"));

// Plain test outside the parameter list: the sender edit is not filtered and keeps every character
// typed.
TEST(NumericKeyFilterTest, OtherEditsTakeAnyText) {
  SetTarget();
  TfrmMain frm;
  auto* sender = frm.findChild<QLineEdit*>("EdtSender");
  ASSERT_NE(sender, nullptr);
  QTest::keyClicks(sender, "a-1. b");
  EXPECT_EQ(sender->text(), "a-1. b");
}
