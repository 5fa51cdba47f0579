#include "console/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "api/soap/Errors.h"
#include "api/soap/Text.h"

namespace pelvane {

namespace {

// A server's fault text can run to megabytes: a box laid out for all of it
// holds the window for minutes (10 MB: nearly two), and even 4 KiB makes a
// box taller than the screen, its OK button out of reach.
constexpr std::size_t kLongestMessage = 1024;

// How CloseErrorBoxes tells the standard boxes from other message boxes.
constexpr char kStandardBoxName[] = "StandardErrorBox";

void StandardErrorBox(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                  parent ? parent : QApplication::activeWindow());
  box.setObjectName(QLatin1String(kStandardBoxName));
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

QString ErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(ShortText(e.what(), kLongestMessage));  // our messages are UTF-8
  } catch (...) {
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
  for (QMessageBox* box : parent->findChildren<QMessageBox*>(QLatin1String(kStandardBoxName),
                                                             Qt::FindDirectChildrenOnly))
    box->done(QMessageBox::Ok);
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
