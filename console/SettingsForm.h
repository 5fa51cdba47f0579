// The module's settings record and the controls that show it. One table of
// the fields feeds showing, reading, locking and telling changed fields, so
// a field is added to the window in one place.
#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <string>

#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"

class QComboBox;
class QLineEdit;
class QWidget;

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

// Lists `scripts` in the script box and fills every field from the record.
void ShowSettings(Ui::TfrmMain& form, const QStringList& scripts,
                  const TQuillfernSettings& settings);

// Copies the controls into the record, field by field in declared order. An
// empty port or time edit is first given its default ("25", "0"). A port or
// time that is not a whole number stops the copy at that field with
// EFieldConvertError; the fields before it are already copied. Once all are
// copied, the script box shows the entry that was taken, so that text typed
// into it does not look sent.
void ReadSettings(Ui::TfrmMain& form, TQuillfernSettings& settings);

// What each field shows now, in the record's order: two forms that show the
// same texts hold the same settings.
QStringList FieldTexts(const Ui::TfrmMain& form);

// The control of each field, in the record's order.
QList<QWidget*> FieldControls(const Ui::TfrmMain& form);

// Calls `edited` whenever the user changes a field; changes made by the
// program are not reported.
void WatchUserEdits(Ui::TfrmMain& form, const std::function<void()>& edited);

}  // namespace pelvane
