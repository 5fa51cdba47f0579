/*
 * Builds the modal dialog shown for a server whose certificate no trusted authority vouches for.
 * It lists the server's host and port, the certificate's subject, issuer, validity dates and key
 * fingerprint, each in a selectable plain-text label, with the subject, issuer and dates passed
 * through ShownLine first. The caller learns the answer from the dialog's result: "Trust this
 * server" accepts and Cancel rejects. Cancel is both the default button and the one with focus, so
 * a stray key press refuses.
 */
#include "console/TrustServerDialog.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "console/ServerText.h"

namespace pelvane {

namespace {

// Every certificate value goes through this helper, so each one is plain text the user can select
// and copy, wraps instead of widening the dialog, and can be found by its object name.
QLabel* CertValue(const QString& text, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);  // the certificate's texts are not markup
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

// Sixteen pairs a line: the whole key is compared at a glance, without a
// line too long for the screen.
QString Fingerprint(const std::string& hexPairs) {
  // Splits at the colons and regroups the pairs. For example, 20 pairs make one line of 16 and a
  // second line of 4.
  QStringList pairs = QString::fromStdString(hexPairs).split(u':');
  QStringList lines;
  while (!pairs.isEmpty()) {
    lines << pairs.mid(0, 16).join(u':');
    // On the last, shorter line std::min keeps the removal within the list, because removing 16
    // from 4 remaining pairs would go past its end.
    pairs.remove(0, std::min<qsizetype>(16, pairs.size()));
  }
  return lines.join(u'\n');
}

}  // namespace

TfrmTrustServer::TfrmTrustServer(const TServerTarget& target, const TCertificateInfo& certificate,
                                 QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("TfrmTrustServer"));
  setWindowTitle(QStringLiteral("Untrusted certificate"));
  setModal(true);

  // The host and port come from the target the user asked for, not from the certificate, so they
  // are shown without ShownLine.
  const QString server = QString::fromStdString(target.HostPort());
  auto* intro = new QLabel(
      QStringLiteral("No authority this computer trusts vouches for the certificate %1 "
                     "presents. Trust the server only if the fingerprint below is the one its "
                     "administrator gave you.")
          .arg(server));
  intro->setObjectName(QStringLiteral("LblIntro"));
  intro->setWordWrap(true);

  // What the certificate says is the server's to choose: cut and escaped.
  QString validity = QStringLiteral("%1 to %2")
                         .arg(ShownLine(certificate.notBefore), ShownLine(certificate.notAfter));
  auto* valid = CertValue(validity, "LblValidity");
  // One flag covers both a certificate that has not yet started and one that has ended. The
  // warning goes after the dates, in bold red.
  if (certificate.expired) {
    valid->setText(validity + QStringLiteral(" \u2014 expired or not yet valid"));
    valid->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
  }
  auto* fingerprint = CertValue(Fingerprint(certificate.fingerprint), "LblFingerprint");
  // A fixed-width font lines up the pairs in columns, which makes comparing them easier.
  fingerprint->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

  auto* details = new QFormLayout;
  details->addRow(QStringLiteral("Server:"), CertValue(server, "LblServer"));
  details->addRow(QStringLiteral("Subject:"),
                  CertValue(ShownLine(certificate.subject), "LblSubject"));
  details->addRow(QStringLiteral("Issuer:"), CertValue(ShownLine(certificate.issuer), "LblIssuer"));
  details->addRow(QStringLiteral("Valid:"), valid);
  details->addRow(QStringLiteral("SHA-256 fingerprint\nof the public key:"), fingerprint);

  auto* trust = new QPushButton(QStringLiteral("Trust this server"));
  trust->setObjectName(QStringLiteral("BtnTrust"));
  // An auto-default button would become the default whenever it had focus. Turning that off keeps
  // Enter from pressing Trust after the user tabs to it.
  trust->setAutoDefault(false);
  // Enter does not trust a server by mistake: the default is to refuse.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("BtnCancel"));
  cancel->setDefault(true);
  connect(trust, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(trust);
  buttons->addWidget(cancel);

  // Passing this makes the layout the dialog's own, and the dialog takes ownership of every widget
  // added under it.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addLayout(details);
  layout->addLayout(buttons);
  setMinimumWidth(560);
  cancel->setFocus();
}

}  // namespace pelvane
