#include "console/ErrorDialog.h"

#include <QAccessible>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

#include <algorithm>
#include <optional>

#include "console/ScreenRoom.h"

namespace pelvane {

TErrorDialog::TErrorDialog(QWidget* parent, const QString& caption, const QString& message)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TErrorDialog"));
  setWindowTitle(caption);
  setModal(true);

  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("LblIcon"));
  const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  icon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(extent, extent));
  icon->setAlignment(Qt::AlignTop);

  message_ = new QLabel(message);
  message_->setObjectName(QStringLiteral("LblMessage"));
  message_->setTextFormat(Qt::PlainText);  // a server's text, not markup
  message_->setWordWrap(true);
  message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message_->setTextInteractionFlags(Qt::TextInteractionFlags(
      style()->styleHint(QStyle::SH_MessageBox_TextInteractionFlags, nullptr, this)));
  auto* scroller = new QScrollArea;
  scroller->setObjectName(QStringLiteral("ScrollMessage"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  scroller->setWidget(message_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  buttons->setObjectName(QStringLiteral("Buttons"));
  buttons->setCenterButtons(
      style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this) != 0);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0);
  layout->addWidget(scroller, 0, 1);
  layout->addWidget(buttons, 1, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(0, 1);

  // The whole message, as the toolkit's box copies it, also when it scrolls.
  connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
          [this] { QGuiApplication::clipboard()->setText(Message()); });

  FitTheScreen(*message_, *scroller, *buttons);
  buttons->button(QDialogButtonBox::Ok)->setFocus();
}

QString TErrorDialog::Message() const {
  return message_->text();
}

void TErrorDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A screen reader reads it out as it does the toolkit's message box.
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void TErrorDialog::FitTheScreen(QWidget& text, QWidget& scroller, QWidget& buttons) {
  std::optional<TScreenRoom> room = ScreenRoom(parentWidget());
  if (!room) return;
  // Before the owner is shown its frame is not known: a title bar's height
  // stands in for it.
  if (room->frame.isNull())
    room->frame.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
  const QSize inside = room->Inside();
  setMaximumSize(inside);

  // As wide as the longest line, up to half the screen; then as tall as the
  // lines wrapped to that width, up to what the screen leaves for them.
  const QFontMetrics metrics = text.fontMetrics();
  const int width =
      std::min(metrics.size(0, Message()).width() + 1, std::max(inside.width() / 2, 1));
  const int height = text.heightForWidth(width);
  const QMargins margins = layout()->contentsMargins();
  const int chrome =
      margins.top() + margins.bottom() + layout()->spacing() + buttons.sizeHint().height();
  const int shown = std::max(inside.height() - chrome, metrics.height());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  scroller.setMinimumSize(width + (height > shown ? bar : 0), std::min(height, shown));
  adjustSize();
}

}  // namespace pelvane
