/*
 * Resizes each label and check box under a form to fit its text in the current font.
 */
#include "console/FitTexts.h"

#include <QCheckBox>
#include <QLabel>

namespace pelvane {

namespace {

void FitLabel(QLabel& label) {
  if (label.text().isEmpty()) return;  // a picture
  const int right = label.geometry().right();
  label.adjustSize();
  // Keeps the old right edge: with right 200 and new width 80, x becomes 121, since right is x
  // plus width minus one.
  if (label.alignment() & Qt::AlignRight) label.move(right - label.width() + 1, label.y());
  const QWidget* parent = label.parentWidget();
  if (!parent || label.geometry().right() < parent->width()) return;
  label.setWordWrap(true);
  // The label wraps across the room from its left edge to the parent's.
  const int width = parent->width() - label.x();
  label.resize(width, label.heightForWidth(width));
}

void FitCheckBox(QCheckBox& box) {
  const int needed = box.sizeHint().width();
  if (needed > box.width()) box.resize(needed, box.height());
}

}  // namespace

void FitTexts(QWidget& form) {
  for (QLabel* label : form.findChildren<QLabel*>()) FitLabel(*label);
  for (QCheckBox* box : form.findChildren<QCheckBox*>()) FitCheckBox(*box);
}

}  // namespace pelvane
