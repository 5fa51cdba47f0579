#include "console/SettingsForm.h"

#include "api/soap/StrToInt.h"
#include "console/ModuleLookup.h"
#include "ui_FMain.h"

namespace pelvane {

namespace {

std::u16string Text(const QLineEdit& edit) {
  return edit.text().toStdU16String();
}

int32_t Number(QLineEdit& edit) {
  try {
    return StrToInt(Text(edit));
  } catch (const EConvertError& e) {
    throw EFieldConvertError(e.what(), edit);
  }
}

}  // namespace

void SelectScript(QComboBox& scripts, const std::u16string& script) {
  const QString id = QString::fromStdU16String(script);
  for (int i = 0; i < scripts.count(); ++i) {
    if (ScriptIDPart(scripts.itemText(i)) == id) {
      scripts.setCurrentIndex(i);
      return;
    }
  }
}

void ShowSettings(Ui::TfrmMain& form, const TQuillfernSettings& settings) {
  form.EdtSender->setText(QString::fromStdU16String(settings.Sender));
  form.EdtSMTPHost->setText(QString::fromStdU16String(settings.SMTPHost));
  form.EdtSMTPPort->setText(QString::number(settings.SMTPPort));
  form.EdtUser->setText(QString::fromStdU16String(settings.User));
  form.EdtPass->setText(QString::fromStdU16String(settings.Pass));
  form.CBUsePOP3->setChecked(settings.POP3Auth);
  form.EdtPOP3Host->setText(QString::fromStdU16String(settings.POP3Host));
  form.EdtTime->setText(QString::number(settings.PSTime));
}

void ReadSettings(Ui::TfrmMain& form, TQuillfernSettings& settings) {
  // Both defaults are shown before anything is converted.
  if (form.EdtSMTPPort->text().isEmpty()) form.EdtSMTPPort->setText(QStringLiteral("25"));
  if (form.EdtTime->text().isEmpty()) form.EdtTime->setText(QStringLiteral("0"));

  settings.Sender = Text(*form.EdtSender);
  settings.SMTPHost = Text(*form.EdtSMTPHost);
  settings.SMTPPort = Number(*form.EdtSMTPPort);
  settings.User = Text(*form.EdtUser);
  settings.Pass = Text(*form.EdtPass);
  settings.POP3Auth = form.CBUsePOP3->isChecked();
  settings.POP3Host = Text(*form.EdtPOP3Host);
  const int selected = form.CmbScripts->currentIndex();
  settings.PSScript = selected < 0
                          ? std::u16string()
                          : ScriptIDPart(form.CmbScripts->itemText(selected)).toStdU16String();
  settings.PSTime = Number(*form.EdtTime);
}

}  // namespace pelvane
