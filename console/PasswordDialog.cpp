/*
 * Builds a modal prompt from a Demand, saying who asks, the realm and whether the last try was
 * refused. It holds user name and password fields and a remember box whose visibility and state
 * follow the keyring. User, Password and Remember read the fields as they stand; Remember counts
 * the box only while it is shown, enabled and checked.
 */
#include "console/PasswordDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "console/ServerText.h"

namespace pelvane {

namespace {

QLabel* DialogLine(const QString& text, const char* name, const char* style = nullptr) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);  // a realm is the server's text, not markup
  if (style) label->setStyleSheet(QString::fromLatin1(style));
  return label;
}

}  // namespace

TfrmServerPassword::TfrmServerPassword(const Demand& demand, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmServerPassword"));
  setWindowTitle(QApplication::applicationName());
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DialogLine(
      demand.proxy ? QStringLiteral("The proxy for %1 asks for a user name and "
                                    "password")
                         .arg(demand.hostPort)
                   : QStringLiteral("%1 asks for a user name and password").arg(demand.hostPort),
      "LblPrompt"));
  // The realm is the server's text, so it goes through ShownLine; an empty realm gets no line.
  if (!demand.realm.isEmpty())
    layout->addWidget(DialogLine(
        QStringLiteral("Realm: %1").arg(ShownLine(demand.realm.toStdString())), "LblRealm"));
  if (demand.refused)
    layout->addWidget(
        DialogLine(demand.proxy ? QStringLiteral("The proxy refused this user name and password.")
                                : QStringLiteral("The server refused this user name and password."),
                   "LblRefused", "color: #c00000;"));

  user_ = new QLineEdit(demand.user);
  user_->setObjectName(QStringLiteral("EdtUser"));
  password_ = new QLineEdit;
  password_->setObjectName(QStringLiteral("EdtPassword"));
  password_->setEchoMode(QLineEdit::Password);
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&User name:"), user_);
  fields->addRow(QStringLiteral("&Password:"), password_);
  layout->addLayout(fields);

  remember_ = new QCheckBox(QStringLiteral("Remember password"));
  remember_->setObjectName(QStringLiteral("CBRemember"));
  remember_->setChecked(demand.remembered);
  // The box is hidden when the password cannot be remembered and disabled while the keyring is
  // unreachable. In both cases the checked state from demand.remembered is kept.
  remember_->setVisible(demand.rememberable);
  remember_->setEnabled(demand.keyringTrouble.isEmpty());
  layout->addWidget(remember_);
  // The keyring note appears only where remembering would otherwise be offered.
  if (demand.rememberable && !demand.keyringTrouble.isEmpty())
    layout->addWidget(
        DialogLine(QStringLiteral("The desktop keyring cannot be reached, so the password "
                                  "is not remembered (%1).")
                       .arg(demand.keyringTrouble),
                   "LblKeyring", "color: #808080;"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->setObjectName(QStringLiteral("Buttons"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // After this, the focus starts in the password field when a user name is already offered.
  setMinimumWidth(420);
  (demand.user.isEmpty() ? user_ : password_)->setFocus();
}

QString TfrmServerPassword::User() const {
  return user_->text();
}

QString TfrmServerPassword::Password() const {
  return password_->text();
}

bool TfrmServerPassword::Remember() const {
  // Uses isHidden rather than isVisible, since isVisible stays false until the dialog itself is
  // shown; a rememberable dialog that has not been shown yet still counts the box.
  return !remember_->isHidden() && remember_->isEnabled() && remember_->isChecked();
}

}  // namespace pelvane
