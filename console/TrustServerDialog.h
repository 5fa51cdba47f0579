// Asks whether to trust a server whose certificate no authority this
// computer knows vouches for: the server, what its certificate says, and the
// fingerprint of its public key for the user to compare with the one its
// administrator gave.
#pragma once

#include <QDialog>

#include "api/ServerTarget.h"
#include "api/soap/Certificate.h"

namespace pelvane {

class TfrmTrustServer : public QDialog {
  Q_OBJECT

 public:
  // "Trust this server" accepts, "Cancel" (and Escape) rejects.
  TfrmTrustServer(const TServerTarget& target, const TCertificateInfo& certificate,
                  QWidget* parent = nullptr);
};

}  // namespace pelvane
