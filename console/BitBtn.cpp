/*
 * Paints the button itself: the style's bevel first, then the picture and caption laid out as one
 * run centred in the content area, then the focus frame. setSpacing stores the gap and asks for a
 * repaint, and each paint reads it again.
 */
#include "console/BitBtn.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace pelvane {

void TBitBtn::setSpacing(int pixels) {
  spacing_ = pixels;
  update();
}

void TBitBtn::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_PushButtonBevel, option);

  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QPixmap glyph = icon().pixmap(iconSize(), devicePixelRatio(), mode);
  const QSize glyphSize = glyph.isNull() ? QSize() : glyph.deviceIndependentSize().toSize();
  // Without a picture the gap is dropped too, so a caption alone sits exactly centred.
  const int gap = glyph.isNull() ? 0 : spacing_;
  const int textWidth = fontMetrics().size(Qt::TextShowMnemonic, text()).width();

  QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  // A pressed or checked button shifts its content by the style's offsets, as the standard button
  // does.
  if (option.state & (QStyle::State_Sunken | QStyle::State_On))
    content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                      style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
  // Example: content 100 wide, picture 16, gap 4 and caption 40 leave 40 spare, so the run starts
  // 20 pixels in.
  const int left = content.left() + (content.width() - glyphSize.width() - gap - textWidth) / 2;
  if (!glyph.isNull())
    painter.drawPixmap(left, content.top() + (content.height() - glyphSize.height()) / 2, glyph);
  const QRect textRect(left + glyphSize.width() + gap, content.top(), textWidth, content.height());
  painter.drawItemText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                       isEnabled(), text(), QPalette::ButtonText);

  if (option.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace pelvane
