// The standard error box: how an error that escaped a handler is shown.
#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace pelvane {

// The box's text for an error message: a "." is added when the last
// character sorts after ".".
QString ErrorBoxText(const QString& message);

// Shows one box: caption, error icon, a single OK button. Tests replace it to
// see what would be shown without a modal box.
using ErrorBoxFunction = std::function<void(const QString& caption, const QString& text)>;

// Replaces the box and returns the previous one; an empty function restores
// the standard box.
ErrorBoxFunction SetErrorBox(ErrorBoxFunction box);

// Reports an error that escaped a handler: the box with the error's text and
// the application title as caption; a silent cancellation shows nothing.
void ShowException(std::exception_ptr error) noexcept;

// Runs an event handler so that no error leaves it: what escapes is reported
// by ShowException, and the event loop goes on.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowException(std::current_exception());
  }
}

}  // namespace pelvane
