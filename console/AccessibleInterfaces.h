// What a screen reader is told about the console's controls where the
// toolkit's own account is wrong: on this platform a combo box is named by
// its current value instead of its label, and a half-checked check box is
// reported checked.
#pragma once

class QComboBox;

namespace pelvane {

// Puts the console's accounts of combo boxes and check boxes in
// front of the toolkit's. Call once, after the application object exists
// and before any window is made; later calls do nothing.
void InstallAccessibleInterfaces();

// Gives the edit field of an editable combo box the box's own name (its
// label's): the toolkit leaves the field nameless, so a screen reader that
// enters it would announce an unnamed edit. Call once the label is set.
void NameEditField(QComboBox& box);

}  // namespace pelvane
