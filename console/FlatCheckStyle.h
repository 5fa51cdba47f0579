// The look of a flat check box: a plain white square with a thin dark
// border instead of the style's raised or sunken indicator.
#pragma once

#include <QProxyStyle>

namespace pelvane {

class TFlatCheckStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace pelvane
