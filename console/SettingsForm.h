// The module's settings record and the controls that show it.
#pragma once

#include <string>

#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"

class QComboBox;
class QLineEdit;

namespace Ui {
class TfrmMain;
}

namespace pelvane {

// A number edit whose text is not a whole number: the conversion error, and
// the edit that holds the text, so that the window can take the user there.
class EFieldConvertError : public EConvertError {
 public:
  EFieldConvertError(const std::string& message, QLineEdit& field)
      : EConvertError(message), Field(&field) {}
  QLineEdit* Field;
};

// Selects the first script entry whose whole ID part is `script`; selects
// none when no entry has it.
void SelectScript(QComboBox& scripts, const std::u16string& script);

// Fills the edits and the check box from the record.
void ShowSettings(Ui::TfrmMain& form, const TQuillfernSettings& settings);

// Copies the controls into the record, field by field in declared order. An
// empty port or time edit is first given its default ("25", "0"). A port or
// time that is not a whole number stops the copy at that field with
// EFieldConvertError; the fields before it are already copied.
void ReadSettings(Ui::TfrmMain& form, TQuillfernSettings& settings);

}  // namespace pelvane
