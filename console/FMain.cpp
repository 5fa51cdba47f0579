#include "console/FMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTime>
#include <QTimer>

#include "api/soap/Errors.h"
#include "console/ConnectionLine.h"
#include "console/ErrorBox.h"
#include "console/FMainPictures.h"
#include "console/FitTexts.h"
#include "console/FlatCheckStyle.h"
#include "console/ModuleLookup.h"
#include "console/NumericKeyFilter.h"
#include "console/ServerDemands.h"
#include "console/SettingsForm.h"
#include "console/ToolWindows.h"
#include "console/WaitCursor.h"
#include "ui_FMain.h"

namespace pelvane {

namespace {

constexpr char16_t kModuleName[] = u"Quillfern";
constexpr int kClientlistInterval = 4000;  // ms
// Soon enough that the window is there just after its server, seldom enough
// that a server still starting is not flooded.
constexpr int kRetryInterval = 3000;  // ms

}  // namespace

// A call the user waits for: the wait cursor shows, and neither "Apply" nor
// "Reload" starts another meanwhile.
class TfrmMain::TUserWait {
 public:
  explicit TUserWait(TfrmMain& form) : form_(&form) {
    form.userWaits_ = true;
    form.UpdateInputs();
  }
  ~TUserWait() {
    if (!form_) return;
    form_->userWaits_ = false;
    form_->UpdateInputs();
  }
  TUserWait(const TUserWait&) = delete;
  TUserWait& operator=(const TUserWait&) = delete;

 private:
  const TWaitCursor cursor_;
  const QPointer<TfrmMain> form_;
};

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  ui_->setupUi(this);
  SetPictures(*ui_);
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
  pages_.emplace(*this,
                 QList<QLineEdit*>{ui_->EdtSender, ui_->EdtSMTPHost, ui_->EdtSMTPPort, ui_->EdtUser,
                                   ui_->EdtPass, ui_->EdtPOP3Host, ui_->EdtTime},
                 QList<QWidget*>{ui_->CBUsePOP3, ui_->CmbScripts});
  apply_.emplace(*this, QList<QLineEdit*>{}, QList<QWidget*>{ui_->BtnSetupApply});

  ClientlistUpdate = new QTimer(this);
  ClientlistUpdate->setObjectName(QStringLiteral("ClientlistUpdate"));
  ClientlistUpdate->setInterval(kClientlistInterval);
  connect(ClientlistUpdate, &QTimer::timeout, this, &TfrmMain::ClientlistUpdateTimer);
  connect(ui_->BtnSetupApply, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { ApplyClick(); }); });
  connect(ui_->BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { BitBtn1Click(); }); });

  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(kRetryInterval);
  connect(retry_, &QTimer::timeout, this,
          [this] { Guarded(this, [this] { RunOpening(TOpening::Retry); }); });
  // First in the header's menu, before the tool windows.
  ui_->Panel1->setContextMenuPolicy(Qt::ActionsContextMenu);
  reload_ = new QAction(QStringLiteral("&Reload"), ui_->Panel1);
  reload_->setShortcut(QKeySequence(Qt::Key_F5));
  reload_->setShortcutContext(Qt::WindowShortcut);
  ui_->Panel1->addAction(reload_);
  auto* separator = new QAction(ui_->Panel1);
  separator->setSeparator(true);
  ui_->Panel1->addAction(separator);
  connect(reload_, &QAction::triggered, this,
          [this] { Guarded(this, [this] { RunOpening(TOpening::User); }); });
  connection_ = new TConnectionLine(*ui_->Panel1);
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
  QTimer::singleShot(0, this, [this] { Guarded(this, [this] { RunOpening(TOpening::User); }); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing never waits for the server: no further tick, and the call in
  // flight ends at once.
  ClientlistUpdate->stop();
  retry_->stop();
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

void TfrmMain::RunOpening(TOpening who) {
  const QPointer<TfrmMain> self(this);
  if (!isVisible()) {  // closed before its first paint was handled
    emit OpeningEnded();
    return;
  }
  if (userWaits_) {  // "Reload" is disabled meanwhile; a retry waits its turn
    if (who == TOpening::Retry) retry_->start();
    return;
  }
  EndBackgroundCall();
  retry_->stop();
  ClientlistUpdate->stop();
  const int run = ++openings_;
  std::exception_ptr failure;
  {
    std::optional<TUserWait> wait;
    if (who == TOpening::User) {
      // What the user turned down is asked again when the user asks.
      AskAgain(CurrentTarget());
      wait.emplace(*this);
      connection_->ClearSaved();
      connection_->ShowConnecting();
      SetPagesLocked(true);
    }
    try {
      FormShow();
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) return;
    SetPagesLocked(false);
  }
  // An opening that a newer one took over, or that closing ended, leaves
  // the window as it is.
  if (run == openings_ && isVisible()) {
    if (failure)
      OpeningFailed(who, failure);
    else
      connection_->ShowConnected();
  }
  if (self) emit OpeningEnded();
}

// Half-open: the window says so and tries again by itself, even while the
// box below waits for its OK. The user hears of the failure of an opening
// they waited for, as before; retries are quiet.
void TfrmMain::OpeningFailed(TOpening who, std::exception_ptr failure) {
  // A silent end here is a retry that gave way to "Apply": the line stands.
  if (!IsSilent(failure)) connection_->ShowNotConnected(ErrorBoxText(ErrorMessage(failure)));
  retry_->start();
  if (who == TOpening::User) ShowException(failure, this);
}

void TfrmMain::FormShow() {
  const std::shared_ptr<IIPSObjectManager> objects = FKernel->GetObjectManager();
  FModuleID = FindModuleInstance(calls_, *objects, kModuleName);
  // A retry takes the pages only once the server answers, so that typing in
  // a window without a server is not cut off every few seconds.
  SetPagesLocked(true);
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
  if (userWaits_ || pagesLocked_) return;  // "Apply" is disabled meanwhile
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
  EndBackgroundCall();
  AskAgain(CurrentTarget());
  connection_->ClearSaved();
  const TUserWait wait(*this);
  calls_.Run([module = FModule, settings = FSettings.get()] { module->SetSettings(settings); });
  connection_->ShowSaved(QTime::currentTime());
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
    // The user's own call took over, which leaves the list as it was, or the
    // window is closing and may already be gone.
  } catch (...) {
    ui_->LBClients->clear();
    ui_->LBClients->addItem(QStringLiteral("IPS SOAP-Entrypoint not found..."));
  }
}

void TfrmMain::EndBackgroundCall() {
  if (!userWaits_ && calls_.Busy()) calls_.Abort();
}

void TfrmMain::SetPagesLocked(bool locked) {
  pagesLocked_ = locked;
  UpdateInputs();
}

void TfrmMain::UpdateInputs() {
  pages_->Set(pagesLocked_);
  apply_->Set(pagesLocked_ || userWaits_);
  reload_->setEnabled(!userWaits_);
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
