#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "soap/Errors.h"

namespace pelvane {

namespace {

void StandardErrorBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                  parent ? parent : QApplication::activeWindow());
  box.exec();
}

ErrorBoxFunction& CurrentBox() {
  static ErrorBoxFunction box = StandardErrorBox;
  return box;
}

}  // namespace

QString ErrorBoxText(const QString& message) {
  if (!message.isEmpty() && message.back() > u'.') return message + u'.';
  return message;
}

ErrorBoxFunction SetErrorBox(ErrorBoxFunction box) {
  ErrorBoxFunction previous = std::move(CurrentBox());
  CurrentBox() = box ? std::move(box) : StandardErrorBox;
  return previous;
}

void ShowException(std::exception_ptr error, QWidget* parent) noexcept {
  QString message;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());  // our messages are UTF-8
  } catch (...) {
    message = QStringLiteral("Unknown error");
  }
  try {
    CurrentBox()(parent, QApplication::applicationDisplayName(), ErrorBoxText(message));
  } catch (...) {
    // Nothing is left to report a failing box with.
  }
}

}  // namespace pelvane
