// A push button that shows its picture and its caption side by side, with a
// set gap between them, the pair centred on the button.
#pragma once

#include <QPushButton>

namespace pelvane {

class TBitBtn : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(int spacing READ spacing WRITE setSpacing)

 public:
  using QPushButton::QPushButton;

  // Pixels between the picture and the caption.
  int spacing() const { return spacing_; }
  void setSpacing(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int spacing_ = 4;
};

}  // namespace pelvane
