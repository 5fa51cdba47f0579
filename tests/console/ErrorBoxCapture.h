// Collects what the standard error box would show, instead of showing it.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "ErrorBox.h"

class ErrorBoxCapture {
 public:
  struct Box {
    QString caption;
    QString text;
  };

  // Swaps in a function that records each caption and text instead of showing a box, keeping the
  // one it replaces.
  ErrorBoxCapture()
      : previous_(pelvane::SetErrorBox([this](const QString& caption, const QString& text) {
          boxes.push_back({caption, text});
        })) {}
  // Puts the replaced function back when the capture ends.
  ~ErrorBoxCapture() { pelvane::SetErrorBox(std::move(previous_)); }
  ErrorBoxCapture(const ErrorBoxCapture&) = delete;
  ErrorBoxCapture& operator=(const ErrorBoxCapture&) = delete;

  std::vector<Box> boxes;

 private:
  pelvane::ErrorBoxFunction previous_;
};
