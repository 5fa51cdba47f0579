/*
 * Holds one replaceable Yes/No function, shared by the whole process, that AskYesNo calls with the
 * application's display name as caption. The standard function is a modal box whose default button
 * is No.
 */
#include "console/QuestionBox.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

namespace pelvane {

namespace {

bool StandardQuestionBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QuestionBoxFunction& CurrentBox() {
  static QuestionBoxFunction box = StandardQuestionBox;
  return box;
}

}  // namespace

QuestionBoxFunction SetQuestionBox(QuestionBoxFunction box) {
  QuestionBoxFunction previous = std::move(CurrentBox());
  // An empty function falls back to the standard box, so AskYesNo never calls an empty function.
  CurrentBox() = box ? std::move(box) : StandardQuestionBox;
  return previous;
}

bool AskYesNo(QWidget* parent, const QString& text) {
  return CurrentBox()(parent, QApplication::applicationDisplayName(), text);
}

}  // namespace pelvane
