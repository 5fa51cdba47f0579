// The standard error box: how an error that escaped a handler is shown.
#pragma once

#include <QString>

class QWidget;

#include <exception>
#include <functional>
#include <utility>

namespace pelvane {

// The box's text for an error message: a "." is added when the last
// character sorts after ".".
QString ErrorBoxText(const QString& message);

// Shows one box over `parent` (the active window when null): caption, error
// icon, a single OK button. Tests replace it to see what would be shown
// without a modal box.
using ErrorBoxFunction =
    std::function<void(QWidget* parent, const QString& caption, const QString& text)>;

// Replaces the box and returns the previous one; an empty function restores
// the standard box.
ErrorBoxFunction SetErrorBox(ErrorBoxFunction box);

// The text of an error as the box shows it, its "." not yet added: cut and
// escaped as ShownLines makes a server's text.
QString ErrorMessage(std::exception_ptr error);

// Whether the error is a silent cancellation, which no box reports.
bool IsSilent(std::exception_ptr error);

// Closes the standard boxes open over `parent`, as after the trouble they
// tell of has passed; boxes of a replaced function are left to it.
void CloseErrorBoxes(QWidget* parent);

// Reports an error that escaped a handler: the box with the error's text and
// the application title as caption, over `parent`; a silent cancellation
// shows nothing.
void ShowException(std::exception_ptr error, QWidget* parent = nullptr) noexcept;

// Runs an event handler of `owner` so that no error leaves it: what escapes
// is reported by ShowException over `owner`, and the event loop goes on.
template <class Handler>
void Guarded(QWidget* owner, Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowException(std::current_exception(), owner);
  }
}

template <class Handler>
void Guarded(Handler&& handler) noexcept {
  Guarded(nullptr, std::forward<Handler>(handler));
}

}  // namespace pelvane
