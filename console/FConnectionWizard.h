// The connection wizard: lists the servers that answer a LAN search, lets the
// user add one by hand, and on "OK" sets the connection target and proves it
// with one call before it closes with the result OK.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/CallRunner.h"
#include "console/FocusOrder.h"
#include "discovery/DiscoverySocket.h"

namespace Ui {
class TfrmConnectionWizard;
}

namespace pelvane {

class TfrmConnectionWizard : public QDialog {
  Q_OBJECT

 public:
  // Searches on `discoveryPort`, sending its requests to `broadcastAddress`.
  explicit TfrmConnectionWizard(QWidget* parent = nullptr,
                                uint16_t discoveryPort = DiscoverySocket::kDefaultPort,
                                std::string broadcastAddress = DiscoverySocket::kBroadcastAddress);
  ~TfrmConnectionWizard() override;

  // Every way of closing ends the proof call in flight at once.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void FormCreate(uint16_t discoveryPort, std::string broadcastAddress);
  void FormShow();
  void FormDestroy();
  void btnRefreshClick();
  void btnManageClick();
  void btnOKClick();
  void DiscoveryUDPRead(std::string_view data, const std::string& senderAddress);
  void warn(const char* text);

  std::unique_ptr<Ui::TfrmConnectionWizard> ui_;
  std::unique_ptr<DiscoverySocket> FDiscoverySocket;
  TFocusOrder focusOrder_;
  // Declared last, so destroyed first: it ends the proof call in flight.
  TCallRunner calls_{this};
};

}  // namespace pelvane
