// What a screen reader is told about the console's controls where the
// toolkit's own account is wrong: on this platform a combo box is named by
// its current value instead of its label, a half-checked check box is
// reported checked, a push button that stays down is reported as a check
// box, and the error box, a dialog of our own, would be no alert.
#pragma once

class QComboBox;

namespace pelvane {

// Puts the console's accounts of combo boxes, check boxes, toggle buttons
// and the error box in front of the toolkit's. Call once, after the
// application object exists and before any window is made; later calls do
// nothing.
void InstallAccessibleInterfaces();

// Gives the edit field of an editable combo box the box's own name (its
// label's): the toolkit leaves the field nameless, so a screen reader that
// enters it would announce an unnamed edit. Call once the label is set.
void NameEditField(QComboBox& box);

}  // namespace pelvane
