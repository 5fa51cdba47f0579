// The Yes/No box that asks before the user's work is dropped. Tests replace
// it to answer without a modal box.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace pelvane {

// Asks `text` over `parent` under `caption`; true for Yes.
using QuestionBoxFunction =
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;

// Replaces the box and returns the previous one; an empty function restores
// the standard box.
QuestionBoxFunction SetQuestionBox(QuestionBoxFunction box);

// Asks over `parent` with the application title as caption. "No" is the
// default, so that a hasty Enter keeps the user's work.
bool AskYesNo(QWidget* parent, const QString& text);

}  // namespace pelvane
