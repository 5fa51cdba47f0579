// Collects what the standard error box would show, instead of showing it.
#pragma once

#include <QString>

#include <functional>

#include <utility>
#include <vector>

#include "console/ErrorBox.h"

namespace pelvane::test {

class ErrorBoxCapture {
 public:
  struct Box {
    QWidget* parent;
    QString caption;
    QString text;
  };

  ErrorBoxCapture()
      : previous_(pelvane::SetErrorBox(
            [this](QWidget* parent, const QString& caption, const QString& text) {
              boxes.push_back({parent, caption, text});
              if (onBox) onBox();
            })) {}
  ~ErrorBoxCapture() { pelvane::SetErrorBox(std::move(previous_)); }
  ErrorBoxCapture(const ErrorBoxCapture&) = delete;
  ErrorBoxCapture& operator=(const ErrorBoxCapture&) = delete;

  std::vector<Box> boxes;
  // Runs where the modal box would run its own event loop.
  std::function<void()> onBox;

 private:
  pelvane::ErrorBoxFunction previous_;
};

}  // namespace pelvane::test
