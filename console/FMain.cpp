#include "FMain.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "ErrorBox.h"
#include "FlatCheckStyle.h"
#include "ModuleLookup.h"
#include "NumericKeyFilter.h"
#include "SettingsForm.h"
#include "WaitCursor.h"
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

// The form's fonts are not found on every system; these look alike.
void SubstituteFonts() {
  static const bool once = [] {
    const QStringList lookAlikes = {"Liberation Sans", "Arimo",     "Nimbus Sans",
                                    "Arial",           "Helvetica", "DejaVu Sans"};
    QFont::insertSubstitutions("Tahoma", lookAlikes);
    QFont::insertSubstitutions("MS Sans Serif", lookAlikes);
    return true;
  }();
  (void)once;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  InitConsoleResources();
  SubstituteFonts();
  ui_->setupUi(this);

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
  FitLabels();

  ClientlistUpdate = new QTimer(this);
  ClientlistUpdate->setObjectName(QStringLiteral("ClientlistUpdate"));
  ClientlistUpdate->setInterval(kClientlistInterval);
  connect(ClientlistUpdate, &QTimer::timeout, this, &TfrmMain::ClientlistUpdateTimer);
  connect(ui_->BtnSetupApply, &QPushButton::clicked, this,
          [this] { Guarded([this] { ApplyClick(); }); });
  connect(ui_->BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded([this] { BitBtn1Click(); }); });

  FKernel = std::make_shared<TIPSKernel>();
  FSettings = std::make_unique<TQuillfernSettings>();
  FClientList = std::make_unique<TQuillfernClients>();

  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - rect().center());
}

TfrmMain::~TfrmMain() {
  ClientlistUpdate->stop();
  FKernel.reset();  // ends the kernel connection with its proxies
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_) return;
  opened_ = true;
  Guarded([this] { FormShow(); });
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ui_->Panel1->resize(event->size().width(), ui_->Panel1->height());
}

void TfrmMain::FormShow() {
  const std::shared_ptr<IIPSObjectManager> objects = FKernel->GetObjectManager();
  FModuleID = FindModuleInstance(*objects, kModuleName);
  FModule = Bind<IIPSQuillfern>(CreateServiceProxy(IIPSQuillfern::Service().name, FModuleID));
  std::unique_ptr<TQuillfernSettings> settings =
      RemoteCall([this] { return FModule->GetSettings(); });
  if (!settings) throw Exception("The module answered without settings");
  FSettings = std::move(settings);
  FillScriptList(*objects, *ui_->CmbScripts);
  SelectScript(*ui_->CmbScripts, FSettings->PSScript);
  ShowSettings(*ui_, *FSettings);
  ClientlistUpdate->start();
}

void TfrmMain::ApplyClick() {
  // Without a proxy the opening failed before the module was found.
  if (!FModule) throw Exception("The Quillfern module is not connected");
  ReadSettings(*ui_, *FSettings);
  RemoteCall([this] { FModule->SetSettings(FSettings.get()); });
}

void TfrmMain::ClientlistUpdateTimer() {
  // Any failure shows the one line; the next tick tries again.
  try {
    FClientList = RemoteCall([this] { return FModule->GetClients(); });
    if (!FClientList) throw Exception("The module answered without a clients list");
    ui_->LBClients->clear();
    for (const std::u16string& client : FClientList->Clients)
      ui_->LBClients->addItem(QString::fromStdU16String(client));
  } catch (...) {
    ui_->LBClients->clear();
    ui_->LBClients->addItem(QStringLiteral("IPS SOAP-Entrypoint not found..."));
  }
}

void TfrmMain::BitBtn1Click() {
  close();
}

void TfrmMain::FitLabels() {
  // Labels take the size of their text in the font found here; right-aligned
  // ones keep their right edge.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;  // the logo
    const int right = label->geometry().right();
    label->adjustSize();
    if (label->alignment() & Qt::AlignRight) label->move(right - label->width() + 1, label->y());
  }
}

}  // namespace pelvane
