// Locking a window's inputs while it waits: edits read-only, the rest
// disabled, and the focus back where the user left it.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "console/InputLock.h"

using namespace pelvane;

namespace {

class InputLockTest : public ::testing::Test {
 protected:
  InputLockTest() {
    window_.resize(200, 100);
    window_.show();
    QApplication::setActiveWindow(&window_);
  }

  QWidget window_;
  QLineEdit* edit_ = new QLineEdit(&window_);
  QPushButton* apply_ = new QPushButton(QStringLiteral("Apply"), &window_);
  QPushButton* cancel_ = new QPushButton(QStringLiteral("Cancel"), &window_);
  TInputLock lock_{window_, {edit_}, {apply_}};
};

}  // namespace

TEST_F(InputLockTest, EditsTurnReadOnlyAndTheRestIsDisabledUntilUnlocked) {
  lock_.Set(true);
  EXPECT_TRUE(lock_.Locked());
  EXPECT_TRUE(edit_->isReadOnly());
  EXPECT_TRUE(edit_->isEnabled());  // its text can still be read and copied
  EXPECT_FALSE(apply_->isEnabled());
  EXPECT_TRUE(cancel_->isEnabled());
  lock_.Set(false);
  EXPECT_FALSE(lock_.Locked());
  EXPECT_FALSE(edit_->isReadOnly());
  EXPECT_TRUE(apply_->isEnabled());
}

TEST_F(InputLockTest, TheFocusReturnsUnlessTheUserMovedIt) {
  struct Case {
    const char* name;
    bool userMoves;
  };
  for (const Case c : {Case{"left alone", false}, Case{"moved by the user", true}}) {
    SCOPED_TRACE(c.name);
    apply_->setFocus();
    ASSERT_EQ(window_.focusWidget(), apply_);
    lock_.Set(true);
    EXPECT_NE(window_.focusWidget(), apply_);  // a disabled button cannot hold it
    if (c.userMoves) edit_->setFocus();
    lock_.Set(false);
    EXPECT_EQ(window_.focusWidget(), c.userMoves ? static_cast<QWidget*>(edit_) : apply_);
  }
}

TEST_F(InputLockTest, AnEditKeepsTheFocusThroughALock) {
  edit_->setFocus();
  lock_.Set(true);
  EXPECT_EQ(window_.focusWidget(), edit_);
  lock_.Set(false);
  EXPECT_EQ(window_.focusWidget(), edit_);
}
