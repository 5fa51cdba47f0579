#include "console/FConnectionWizard.h"

#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>

#include "api/ServerTarget.h"
#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "api/soap/StrToInt.h"
#include "console/ConnectionTarget.h"
#include "console/ErrorBox.h"
#include "console/FitTexts.h"
#include "console/ServerDemands.h"
#include "discovery/DiscoveryProtocol.h"
#include "ui_FConnectionWizard.h"

namespace pelvane {

namespace {

// cboServers as the discovery rules see it.
class ComboServerList : public ServerList {
 public:
  explicit ComboServerList(QComboBox& combo) : combo_(combo) {}
  int Count() const override { return combo_.count(); }
  std::string Item(int index) const override { return combo_.itemText(index).toStdString(); }
  void Append(const std::string& entry) override { combo_.addItem(QString::fromStdString(entry)); }
  int Selected() const override { return combo_.currentIndex(); }
  void Select(int index) override { combo_.setCurrentIndex(index); }

 private:
  QComboBox& combo_;
};

// An entry as the user typed it: HOST:PORT (plain http), read as it always
// was, or a URL with its scheme.
TServerTarget EntryTarget(std::string entry) {
  if (HasScheme(entry)) return ParseServerTarget(entry);
  const std::string host = CutToken(entry, ":");
  return TServerTarget{.scheme = "http", .host = host, .port = StrToInt(entry)};
}

}  // namespace

TfrmConnectionWizard::TfrmConnectionWizard(QWidget* parent, uint16_t discoveryPort,
                                           std::string broadcastAddress)
    : QDialog(parent), ui_(std::make_unique<Ui::TfrmConnectionWizard>()) {
  ui_->setupUi(this);
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  ui_->chkUseProxy->setCheckState(Qt::PartiallyChecked);
  FitTexts(*this);
  focusOrder_ = TFocusOrder({ui_->cboServers, ui_->chkUseProxy, ui_->edProxyUser, ui_->edProxyPass,
                             ui_->btnManage, ui_->btnCancel, ui_->btnOK, ui_->btnRefresh});
  // Every handler runs guarded: an error that escapes it goes to the standard error box.
  connect(ui_->btnRefresh, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { btnRefreshClick(); }); });
  connect(ui_->btnManage, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { btnManageClick(); }); });
  connect(ui_->btnOK, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { btnOKClick(); }); });
  connect(ui_->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate(discoveryPort, std::move(broadcastAddress));
}

TfrmConnectionWizard::~TfrmConnectionWizard() {
  FormDestroy();
}

void TfrmConnectionWizard::done(int result) {
  calls_.Abort();
  QDialog::done(result);
}

bool TfrmConnectionWizard::focusNextPrevChild(bool next) {
  return focusOrder_.Move(next);
}

void TfrmConnectionWizard::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmConnectionWizard::keyPressEvent(QKeyEvent* event) {
  // Escape does not close the wizard; only "Cancel" or the title bar do.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return;
  QDialog::keyPressEvent(event);
}

void TfrmConnectionWizard::FormCreate(uint16_t discoveryPort, std::string broadcastAddress) {
  // Datagrams are handed to this (the GUI) thread as queued calls; the
  // listener waits for each, and a queued call is dropped with the dialog.
  auto post = [this](std::function<void()> task) {
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
  };
  FDiscoverySocket = std::make_unique<DiscoverySocket>(
      [this](std::string_view data, const std::string& sender) {
        Guarded(this, [&] { DiscoveryUDPRead(data, sender); });
      },
      post, discoveryPort, std::move(broadcastAddress));
}

void TfrmConnectionWizard::FormShow() {
  ui_->btnRefresh->click();
}

void TfrmConnectionWizard::FormDestroy() {
  try {
    FDiscoverySocket.reset();
  } catch (...) {
    // Nothing useful is left to do with a socket that fails to close.
  }
}

void TfrmConnectionWizard::btnRefreshClick() {
  try {
    ui_->cboServers->clear();
    FDiscoverySocket->Search();
  } catch (...) {
    warn("Error while searching...");
  }
}

void TfrmConnectionWizard::btnManageClick() {
  bool confirmed = false;
  const QString entry =
      QInputDialog::getText(this, QStringLiteral("Add Server"), QStringLiteral("Host:IP"),
                            QLineEdit::Normal, QStringLiteral("localhost:3773"), &confirmed);
  if (confirmed) ui_->cboServers->addItem(entry);
}

void TfrmConnectionWizard::btnOKClick() {
  if (calls_.Busy()) return;  // the server is being asked already
  if (ui_->cboServers->currentIndex() < 0)
    throw Exception("Please select a Server from the Dropdown Menu");
  SetServerTarget(EntryTarget(ui_->cboServers->currentText().toStdString()));
  AskAgain(CurrentTarget());
  UseTrustedServer(this);
  try {
    // Released at the end of this block, whichever way the call ends.
    const std::shared_ptr<IIPSKernel> kernel = std::make_shared<TIPSKernel>();
    calls_.Run([simple = kernel->GetSimpleKernel()] { simple->GetKernelVersion(); });
  } catch (const EAbort&) {
    throw;  // the wizard is closing: nothing to say
  } catch (...) {
    warn("The selected server does not respond.");
    return;
  }
  accept();
}

void TfrmConnectionWizard::DiscoveryUDPRead(std::string_view data,
                                            const std::string& senderAddress) {
  ComboServerList servers(*ui_->cboServers);
  pelvane::DiscoveryUDPRead(servers, data, senderAddress);
}

void TfrmConnectionWizard::warn(const char* text) {
  QMessageBox::warning(this, QStringLiteral("Warning"), QString::fromUtf8(text));
}

}  // namespace pelvane
