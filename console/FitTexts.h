// Sizes a form's texts to the fonts found on this machine. The forms are laid
// out for fonts that few systems have, and their look-alikes run wider.
#pragma once

class QWidget;

namespace pelvane {

// Labels take the size of their text (right-aligned ones keep their right
// edge); a label that would then cross its parent's edge wraps at it instead.
// Check boxes grow to their text where it does not fit. Push buttons are
// wide enough for their captions in any of the look-alikes.
void FitTexts(QWidget& form);

}  // namespace pelvane
