// Asks for the user name and password a server (or the HTTP proxy on the
// way to it) demands, and whether to remember the password.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace pelvane {

class TfrmServerPassword : public QDialog {
  Q_OBJECT

 public:
  struct Demand {
    QString hostPort;  // the server the call is for
    bool proxy;        // the proxy on the way asks, not the server
    QString realm;     // as the server named it; may be empty
    bool refused;      // the last user name and password were turned down
    QString user;      // offered in the user name field
    // Whether the password can be remembered, and is now; the keyring's
    // trouble, when it cannot be reached.
    bool rememberable;
    bool remembered;
    QString keyringTrouble;
  };

  explicit TfrmServerPassword(const Demand& demand, QWidget* parent = nullptr);

  QString User() const;
  QString Password() const;
  bool Remember() const;

 private:
  QLineEdit* user_;
  QLineEdit* password_;
  QCheckBox* remember_;
};

}  // namespace pelvane
