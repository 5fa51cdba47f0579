/*
 * Keeps the current error box in one function-local static that SetErrorBox swaps. ErrorMessage
 * and IsSilent learn an error's type by rethrowing its exception_ptr. ShowException ties these
 * together: it skips EAbort and passes the application display name as the caption, with
 * ErrorBoxText's final period.
 */
#include "console/ErrorBox.h"

#include <QApplication>

#include "api/soap/Errors.h"
#include "console/ErrorDialog.h"
#include "console/ServerText.h"

namespace pelvane {

namespace {

void StandardErrorBox(QWidget* parent, const QString& caption, const QString& text) {
  TErrorDialog box(parent ? parent : QApplication::activeWindow(), caption, text);
  box.exec();
}

ErrorBoxFunction& CurrentBox() {
  // A function-local static is built on its first use, so no other static's initialization order
  // can find it empty.
  static ErrorBoxFunction box = StandardErrorBox;
  return box;
}

}  // namespace

QString ErrorBoxText(const QString& message) {
  // "Failed" ends in 'd', which sorts after '.', so it becomes "Failed."; "Done!" ends in '!',
  // which sorts before '.', so it stays as it is. An empty message stays empty.
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

ErrorBoxFunction SetErrorBox(ErrorBoxFunction box) {
  ErrorBoxFunction previous = std::move(CurrentBox());
  // An empty function falls back to StandardErrorBox, so CurrentBox always holds a callable when
  // ShowException uses it.
  CurrentBox() = box ? std::move(box) : StandardErrorBox;
  return previous;
}

QString ErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Our messages are UTF-8, and many carry a server's text.
    return ShownLines(e.what());
  } catch (...) {
    // Any exception not derived from std::exception ends up here.
    return QStringLiteral("Unknown error");
  }
}

bool IsSilent(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

void CloseErrorBoxes(QWidget* parent) {
  if (!parent) return;
  // Only direct children are closed, which are the boxes StandardErrorBox opened with this widget
  // as parent. accept() ends each box's exec.
  for (TErrorDialog* box : parent->findChildren<TErrorDialog*>(Qt::FindDirectChildrenOnly))
    box->accept();
}

void ShowException(std::exception_ptr error, QWidget* parent) noexcept {
  if (IsSilent(error)) return;
  try {
    CurrentBox()(parent, QApplication::applicationDisplayName(), ErrorBoxText(ErrorMessage(error)));
  } catch (...) {
    // Nothing is left to report a failing box with.
  }
}

}  // namespace pelvane
