#include "FMain.h"

#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "ErrorBox.h"
#include "FitTexts.h"
#include "FlatCheckStyle.h"
#include "ModuleLookup.h"
#include "NumericKeyFilter.h"
#include "SettingsForm.h"
#include "ToolWindows.h"
#include "soap/Errors.h"
#include "ui_FMain.h"

// The pictures are linked into a static library, which has to register them
// itself; this cannot stand inside a namespace.
static void InitConsoleResources() {
  Q_INIT_RESOURCE(console);
}

namespace pelvane {

namespace {

constexpr char16_t kModuleName[] = u"Quillfern";
constexpr int kClientlistInterval = 4000;  // ms

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  InitConsoleResources();
  ui_->setupUi(this);
  // Smaller than the design would hide "Apply" and "Cancel".
  setMinimumSize(size());

  QTabBar* tabs = ui_->PageControl1->tabBar();
  QFont bold = tabs->font();
  bold.setBold(true);
  tabs->setFont(bold);
  auto* flat = new TFlatCheckStyle(style()->name());
  flat->setParent(this);
  ui_->CBUsePOP3->setStyle(flat);
  auto* numeric = new TNumericKeyFilter(this);
  ui_->EdtSMTPPort->installEventFilter(numeric);
  ui_->EdtTime->installEventFilter(numeric);
  focusOrder_ = TFocusOrder({tabs, ui_->EdtSender, ui_->EdtSMTPHost, ui_->EdtSMTPPort, ui_->EdtUser,
                             ui_->EdtPass, ui_->CBUsePOP3, ui_->EdtPOP3Host, ui_->EdtTime,
                             ui_->CmbScripts, ui_->LBClients, ui_->BtnSetupApply, ui_->BitBtn1});

  ClientlistUpdate = new QTimer(this);
  ClientlistUpdate->setObjectName(QStringLiteral("ClientlistUpdate"));
  ClientlistUpdate->setInterval(kClientlistInterval);
  connect(ClientlistUpdate, &QTimer::timeout, this, &TfrmMain::ClientlistUpdateTimer);
  connect(ui_->BtnSetupApply, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { ApplyClick(); }); });
  connect(ui_->BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { BitBtn1Click(); }); });
  new TToolWindows(*this, *ui_->Panel1);

  FKernel = std::make_shared<TIPSKernel>();
  FSettings = std::make_unique<TQuillfernSettings>();
  FClientList = std::make_unique<TQuillfernClients>();

  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The pages have their size only once the window is shown.
  if (!fitted_) FitTexts(*this);
  fitted_ = true;
}

void TfrmMain::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (opened_) return;
  opened_ = true;
  // The opening starts once the window is on the screen, so that the user
  // sees it while the server is asked, and an error shows over it.
  QTimer::singleShot(0, this, [this] {
    const QPointer<TfrmMain> self(this);
    Guarded(this, [this] { FormShow(); });
    if (self) emit self->OpeningEnded();
  });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing never waits for the server: no further tick, and the call in
  // flight ends at once.
  ClientlistUpdate->stop();
  calls_.Abort();
  QWidget::closeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ui_->Panel1->resize(event->size().width(), ui_->Panel1->height());
}

bool TfrmMain::focusNextPrevChild(bool next) {
  return focusOrder_.Move(next);
}

void TfrmMain::FormShow() {
  if (!isVisible()) return;  // closed before its first paint was handled
  const std::shared_ptr<IIPSObjectManager> objects = FKernel->GetObjectManager();
  FModuleID = FindModuleInstance(calls_, *objects, kModuleName);
  FModule = Bind<IIPSQuillfern>(CreateServiceProxy(IIPSQuillfern::Service().name, FModuleID));
  std::unique_ptr<TQuillfernSettings> settings =
      calls_.Run([module = FModule] { return module->GetSettings(); });
  if (!settings) throw Exception("The module answered without settings");
  FSettings = std::move(settings);
  FillScriptList(calls_, *objects, *ui_->CmbScripts);
  SelectScript(*ui_->CmbScripts, FSettings->PSScript);
  ShowSettings(*ui_, *FSettings);
  ClientlistUpdate->start();
}

void TfrmMain::ApplyClick() {
  if (calls_.Busy()) return;  // one call at a time: a click meanwhile is dropped
  // Without a proxy the opening failed before the module was found.
  if (!FModule) throw Exception("The Quillfern module is not connected");
  try {
    ReadSettings(*ui_, *FSettings);
  } catch (const EFieldConvertError& e) {
    QLineEdit& field = *e.Field;
    ShowException(std::current_exception(), this);
    ShowField(field);
    return;
  }
  calls_.Run([module = FModule, settings = FSettings.get()] { module->SetSettings(settings); });
}

void TfrmMain::ClientlistUpdateTimer() {
  if (calls_.Busy()) return;  // a tick that falls due during a call is skipped
  // Any failure shows the one line; the next tick tries again.
  try {
    FClientList = calls_.Run([module = FModule] { return module->GetClients(); });
    if (!FClientList) throw Exception("The module answered without a clients list");
    ui_->LBClients->clear();
    for (const std::u16string& client : FClientList->Clients)
      ui_->LBClients->addItem(QString::fromStdU16String(client));
  } catch (const EAbort&) {
    // The window is closing; it may already be gone.
  } catch (...) {
    ui_->LBClients->clear();
    ui_->LBClients->addItem(QStringLiteral("IPS SOAP-Entrypoint not found..."));
  }
}

void TfrmMain::BitBtn1Click() {
  close();
}

void TfrmMain::ShowField(QLineEdit& field) {
  for (int page = 0; page < ui_->PageControl1->count(); ++page)
    if (ui_->PageControl1->widget(page)->isAncestorOf(&field))
      ui_->PageControl1->setCurrentIndex(page);
  field.setFocus(Qt::OtherFocusReason);
  field.selectAll();
}

}  // namespace pelvane
