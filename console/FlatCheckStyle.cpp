/*
 * Draws check box indicators as a flat square with a polyline tick, and hands every other
 * primitive to the wrapped style unchanged.
 */
#include "console/FlatCheckStyle.h"

#include <QPainter>
#include <QStyleOption>

namespace pelvane {

void TFlatCheckStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  if (element != PE_IndicatorCheckBox) {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    return;
  }
  const bool enabled = option->state & State_Enabled;
  // Inset by half a pixel so the one-pixel border, drawn without antialiasing, lands on whole
  // pixels.
  const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QColor(enabled ? 0x404040 : 0xa0a0a0));
  painter->setBrush(enabled ? QColor(Qt::white) : option->palette.window().color());
  painter->drawRect(box);
  // Checked and partly checked boxes get the same tick.
  if (option->state & (State_On | State_NoChange)) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(enabled ? QColor(Qt::black) : QColor(0x808080), 1.6, Qt::SolidLine,
                         Qt::SquareCap, Qt::MiterJoin));
    // Tick points are fractions of the box: a box 10 wide and high at 0,0 gives x 2.2, 4.2, 7.8
    // and y 5, 7.2, 2.8.
    const QPointF mark[] = {
        {box.left() + box.width() * 0.22, box.top() + box.height() * 0.50},
        {box.left() + box.width() * 0.42, box.top() + box.height() * 0.72},
        {box.left() + box.width() * 0.78, box.top() + box.height() * 0.28},
    };
    painter->drawPolyline(mark, 3);
  }
  painter->restore();
}

}  // namespace pelvane
