// Answers the Yes/No box as the test says, instead of showing it, and keeps
// what was asked.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "console/QuestionBox.h"

namespace pelvane::test {

class QuestionBoxAnswer {
 public:
  struct Question {
    QWidget* parent;
    QString caption;
    QString text;
  };

  explicit QuestionBoxAnswer(bool yes = false)
      : answer(yes),
        previous_(pelvane::SetQuestionBox(
            [this](QWidget* parent, const QString& caption, const QString& text) {
              asked.push_back({parent, caption, text});
              return answer;
            })) {}
  ~QuestionBoxAnswer() { pelvane::SetQuestionBox(std::move(previous_)); }
  QuestionBoxAnswer(const QuestionBoxAnswer&) = delete;
  QuestionBoxAnswer& operator=(const QuestionBoxAnswer&) = delete;

  bool answer;
  std::vector<Question> asked;

 private:
  pelvane::QuestionBoxFunction previous_;
};

}  // namespace pelvane::test
