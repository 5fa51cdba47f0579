/*
 * Drives every settings control from one table, kFields, whose entries pair a form control with a
 * record field, each held as one of four variant kinds. ForEachField walks the table in order with
 * one lambda per kind, merged by Overloaded. Showing, reading, listing texts and controls, and
 * watching edits therefore all cover the same fields in the same order. ReadSettings makes three
 * passes: it fills empty number edits, copies the fields, then resets the script box's edit text.
 */
#include "console/SettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <variant>

#include "api/soap/StrToInt.h"
#include "console/ModuleLookup.h"
#include "ui_FMain.h"

namespace pelvane {

namespace {

// Two member pointers: one to the control within the generated form, one to the value within the
// settings record. Applying both joins one control to one field.
template <class Control, class Value>
struct Field {
  Control* Ui::TfrmMain::*control;
  Value TQuillfernSettings::*value;
};

using TextField = Field<QLineEdit, std::u16string>;
// An empty number edit counts as `whenEmpty`, which is shown before it is read.
struct NumberField : Field<QLineEdit, int32_t> {
  const char* whenEmpty;
};
using CheckField = Field<QCheckBox, bool>;
// The script box: the value is the ID part of the selected entry.
using ScriptField = Field<QComboBox, std::u16string>;

using AnyField = std::variant<TextField, NumberField, CheckField, ScriptField>;

// In the record's order, which is the order a reading copies them in.
const AnyField kFields[] = {
    TextField{&Ui::TfrmMain::EdtSender, &TQuillfernSettings::Sender},
    TextField{&Ui::TfrmMain::EdtSMTPHost, &TQuillfernSettings::SMTPHost},
    NumberField{{&Ui::TfrmMain::EdtSMTPPort, &TQuillfernSettings::SMTPPort}, "25"},
    TextField{&Ui::TfrmMain::EdtUser, &TQuillfernSettings::User},
    TextField{&Ui::TfrmMain::EdtPass, &TQuillfernSettings::Pass},
    CheckField{&Ui::TfrmMain::CBUsePOP3, &TQuillfernSettings::POP3Auth},
    TextField{&Ui::TfrmMain::EdtPOP3Host, &TQuillfernSettings::POP3Host},
    ScriptField{&Ui::TfrmMain::CmbScripts, &TQuillfernSettings::PSScript},
    NumberField{{&Ui::TfrmMain::EdtTime, &TQuillfernSettings::PSTime}, "0"},
};

// Merges the handlers into one callable, so std::visit picks the handler that takes each
// alternative; a generic lambda catches the kinds a pass ignores.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

// Runs the matching handler on each field, in the table's order.
template <class... Handlers>
void ForEachField(Handlers... handlers) {
  // Every alternative needs a matching handler or the visit does not compile. Passes that handle
  // only some kinds add a catch-all lambda.
  for (const AnyField& field : kFields) std::visit(Overloaded{handlers...}, field);
}

QWidget* ControlOf(const Ui::TfrmMain& form, const AnyField& field) {
  return std::visit([&](const auto& f) -> QWidget* { return form.*f.control; }, field);
}

int32_t Number(QLineEdit& edit) {
  try {
    return StrToInt(edit.text().toStdU16String());
  } catch (const EConvertError& e) {
    throw EFieldConvertError(e.what(), edit);
  }
}

QString SelectedEntry(const QComboBox& box) {
  // With nothing selected the index is -1, and an empty text is returned instead of asking for
  // item -1.
  return box.currentIndex() < 0 ? QString() : box.itemText(box.currentIndex());
}

}  // namespace

void SelectScript(QComboBox& scripts, const std::u16string& script) {
  const QString id = QString::fromStdU16String(script);
  // Stops at the first match. With no match the selection stays as it was; ShowSettings clears it
  // before calling this.
  for (int i = 0; i < scripts.count(); ++i) {
    if (ScriptIDPart(scripts.itemText(i)) == id) {
      scripts.setCurrentIndex(i);
      return;
    }
  }
}

void ShowSettings(Ui::TfrmMain& form, const QStringList& scripts,
                  const TQuillfernSettings& settings) {
  ForEachField(
      [&](const TextField& f) {
        (form.*f.control)->setText(QString::fromStdU16String(settings.*f.value));
      },
      [&](const NumberField& f) { (form.*f.control)->setText(QString::number(settings.*f.value)); },
      [&](const CheckField& f) { (form.*f.control)->setChecked(settings.*f.value); },
      [&](const ScriptField& f) {
        QComboBox& box = *(form.*f.control);
        box.clear();
        box.addItems(scripts);
        box.setCurrentIndex(-1);  // filling an empty box selects its first item
        SelectScript(box, settings.*f.value);
      });
}

void ReadSettings(Ui::TfrmMain& form, TQuillfernSettings& settings) {
  // The defaults are shown before anything is converted.
  ForEachField(
      [&](const NumberField& f) {
        QLineEdit& edit = *(form.*f.control);
        if (edit.text().isEmpty()) edit.setText(QLatin1String(f.whenEmpty));
      },
      [](const auto&) {});
  // Copies in table order. A NumberField that throws leaves it and every later field of the record
  // unchanged.
  ForEachField(
      [&](const TextField& f) { settings.*f.value = (form.*f.control)->text().toStdU16String(); },
      [&](const NumberField& f) { settings.*f.value = Number(*(form.*f.control)); },
      [&](const CheckField& f) { settings.*f.value = (form.*f.control)->isChecked(); },
      [&](const ScriptField& f) {
        // Takes the selected entry, not the edit text, so text typed into the box but not chosen
        // is not read.
        settings.*f.value = ScriptIDPart(SelectedEntry(*(form.*f.control))).toStdU16String();
      });
  ForEachField(
      [&](const ScriptField& f) {
        QComboBox& box = *(form.*f.control);
        // Runs only when every field was copied, because a throw in the copy pass skips it.
        box.setEditText(SelectedEntry(box));
      },
      [](const auto&) {});
}

// A checkbox shows as the word checked or unchecked; the script box shows its current text, which
// may be typed text.
QStringList FieldTexts(const Ui::TfrmMain& form) {
  QStringList texts;
  ForEachField([&](const TextField& f) { texts << (form.*f.control)->text(); },
               [&](const NumberField& f) { texts << (form.*f.control)->text(); },
               [&](const CheckField& f) {
                 texts << ((form.*f.control)->isChecked() ? QStringLiteral("checked")
                                                          : QStringLiteral("unchecked"));
               },
               [&](const ScriptField& f) { texts << (form.*f.control)->currentText(); });
  return texts;
}

// Same order as kFields, so each control sits at the same index as its text in FieldTexts.
QList<QWidget*> FieldControls(const Ui::TfrmMain& form) {
  QList<QWidget*> controls;
  for (const AnyField& field : kFields) controls << ControlOf(form, field);
  return controls;
}

void WatchUserEdits(Ui::TfrmMain& form, const std::function<void()>& edited) {
  const auto typed = [&](QLineEdit& edit) {
    // textEdited fires only for the user's typing, not for setText, so ShowSettings and
    // ReadSettings report nothing. The edit is the context, so the connection ends with it.
    QObject::connect(&edit, &QLineEdit::textEdited, &edit, edited);
  };
  ForEachField([&](const TextField& f) { typed(*(form.*f.control)); },
               [&](const NumberField& f) { typed(*(form.*f.control)); },
               [&](const CheckField& f) {
                 QCheckBox& box = *(form.*f.control);
                 // clicked fires for a user's click or key press, but not for setChecked.
                 QObject::connect(&box, &QCheckBox::clicked, &box, edited);
               },
               [&](const ScriptField& f) {
                 QComboBox& box = *(form.*f.control);
                 // activated is emitted only when the user chooses an entry, not when code changes
                 // the index.
                 QObject::connect(&box, &QComboBox::activated, &box, edited);
                 // An editable box has a line edit of its own, watched like the other edits so
                 // that typing in it counts as an edit.
                 if (box.lineEdit()) typed(*box.lineEdit());
               });
}

}  // namespace pelvane
