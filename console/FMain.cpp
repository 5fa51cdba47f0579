/*
 * The main window acts as the TSessionView of a TConsoleSession and passes its buttons, timer
 * ticks, Reload action and window events on to the session. The constructor builds the widgets,
 * the enablers for the pages and "Apply", the client-list timer and the Reload action first. It
 * then creates the session over FModuleID, FModule, FSettings, FClientList and that timer, and
 * only after that connects user edits to Edited. Window events each feed one step: the first show
 * fits the texts, the first paint queues Open, and closing calls Close. The session's state comes
 * back through ShowState, which maps it onto the enablers, the wait cursor, the tooltips and the
 * header's connection line.
 */
#include "console/FMain.h"

#include <QAccessible>
#include <QAction>
#include <QCloseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include "console/AccessibleInterfaces.h"
#include "console/ConnectionLine.h"
#include "console/ErrorBox.h"
#include "console/FMainPictures.h"
#include "console/FitTexts.h"
#include "console/FlatCheckStyle.h"
#include "console/ListLines.h"
#include "console/NumericKeyFilter.h"
#include "console/QuestionBox.h"
#include "console/ServerText.h"
#include "console/SettingsForm.h"
#include "console/ToolWindows.h"
#include "ui_FMain.h"

namespace pelvane {

namespace {

// The session runs this timer, and each tick reaches RefreshClients through ClientlistUpdateTimer.
constexpr int kClientlistInterval = 4000;  // ms

// Why the pages take no input while no server answers.
constexpr char kNotConnectedTip[] =
    "Read-only while the server is not connected \u2014 F5 to retry";

// A field as its label names it, without the colon.
QString FieldName(QWidget& control) {
  // Falls back to the object name when the control has no accessible interface; "Sender:" becomes
  // "Sender".
  const QAccessibleInterface* account = QAccessible::queryAccessibleInterface(&control);
  QString name = account ? account->text(QAccessible::Name) : control.objectName();
  if (name.endsWith(u':')) name.chop(1);
  return name;
}

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TfrmMain>()) {
  ui_->setupUi(this);
  SetPictures(*ui_);
  // Smaller than the design would hide "Apply" and "Cancel".
  setMinimumSize(size());

  QTabBar* tabs = ui_->PageControl1->tabBar();
  QFont bold = tabs->font();
  bold.setBold(true);
  tabs->setFont(bold);
  // setStyle does not take ownership of the style, so the window is made its parent to delete it.
  auto* flat = new TFlatCheckStyle(style()->name());
  flat->setParent(this);
  ui_->CBUsePOP3->setStyle(flat);
  // One filter object serves both the port and the time edits.
  auto* numeric = new TNumericKeyFilter(this);
  ui_->EdtSMTPPort->installEventFilter(numeric);
  ui_->EdtTime->installEventFilter(numeric);
  NameEditField(*ui_->CmbScripts);
  focusOrder_ = TFocusOrder({tabs, ui_->EdtSender, ui_->EdtSMTPHost, ui_->EdtSMTPPort, ui_->EdtUser,
                             ui_->EdtPass, ui_->CBUsePOP3, ui_->EdtPOP3Host, ui_->EdtTime,
                             ui_->CmbScripts, ui_->LBClients, ui_->BtnSetupApply, ui_->BitBtn1});
  QList<QLineEdit*> edits;
  QList<QWidget*> others;
  // pages_ covers every field control, with the line edits apart from the rest, while apply_
  // covers only the Apply button. ShowState gives each of them one flag.
  for (QWidget* control : FieldControls(*ui_)) {
    if (auto* edit = qobject_cast<QLineEdit*>(control))
      edits << edit;
    else
      others << control;
  }
  pages_.emplace(*this, edits, others);
  apply_.emplace(*this, QList<QLineEdit*>{}, QList<QWidget*>{ui_->BtnSetupApply});

  // The timer must exist before the session, which keeps a reference to it.
  ClientlistUpdate = new QTimer(this);
  ClientlistUpdate->setObjectName(QStringLiteral("ClientlistUpdate"));
  ClientlistUpdate->setInterval(kClientlistInterval);
  connect(ClientlistUpdate, &QTimer::timeout, this, &TfrmMain::ClientlistUpdateTimer);
  connect(ui_->BtnSetupApply, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { ApplyClick(); }); });
  connect(ui_->BitBtn1, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { BitBtn1Click(); }); });

  // First in the header's menu, before the tool windows.
  ui_->Panel1->setContextMenuPolicy(Qt::ActionsContextMenu);
  reload_ = new QAction(QStringLiteral("&Reload"), ui_->Panel1);
  reload_->setShortcut(QKeySequence(Qt::Key_F5));
  // With WindowShortcut, F5 works from any widget in the window, not only from Panel1.
  reload_->setShortcutContext(Qt::WindowShortcut);
  ui_->Panel1->addAction(reload_);
  auto* separator = new QAction(ui_->Panel1);
  separator->setSeparator(true);
  ui_->Panel1->addAction(separator);
  connect(reload_, &QAction::triggered, this,
          [this] { Guarded(this, [this] { session_->Reload(); }); });
  connection_ = new TConnectionLine(*ui_->Panel1);
  new TToolWindows(*this, *ui_->Panel1);

  // These records must exist before the session, which holds references to them and fills and
  // sends them.
  FKernel = std::make_shared<TIPSKernel>();
  FSettings = std::make_unique<TQuillfernSettings>();
  FClientList = std::make_unique<TQuillfernClients>();

  session_ = std::make_unique<TConsoleSession>(
      static_cast<TSessionView&>(*this), calls_,
      TSessionServer{FKernel->GetObjectManager(),
                     [](uint16_t moduleID) {
                       // Each module ID gets its own proxy of the Quillfern service, bound to that
                       // ID.
                       return Bind<IIPSQuillfern>(
                           CreateServiceProxy(IIPSQuillfern::Service().name, moduleID));
                     }},
      TSessionRecords{FModuleID, FModule, FSettings, FClientList}, *ClientlistUpdate);
  connect(session_.get(), &TConsoleSession::OpeningEnded, this, &TfrmMain::OpeningEnded);
  // Connected only after session_ exists, since the callback calls it.
  WatchUserEdits(*ui_, [this] { session_->Edited(); });

  // Moves the window by the offset between its own center and the center of the screen's available
  // area.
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
  // opened_ lets only the first paint start the opening; singleShot(0) runs FormShow after this
  // paint has finished.
  if (opened_) return;
  opened_ = true;
  // The opening starts once the window is on the screen, so that the user
  // sees it while the server is asked, and an error shows over it.
  QTimer::singleShot(0, this, [this] { Guarded(this, [this] { FormShow(); }); });
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing never waits for the server, nor asks about changed fields: no
  // further tick or retry, and the call in flight ends at once.
  session_->Close();
  QWidget::closeEvent(event);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps Panel1 as wide as the window and leaves its height unchanged.
  ui_->Panel1->resize(event->size().width(), ui_->Panel1->height());
}

bool TfrmMain::focusNextPrevChild(bool next) {
  return focusOrder_.Move(next);
}

void TfrmMain::FormShow() {
  session_->Open();
}

void TfrmMain::ApplyClick() {
  session_->Apply();
}

void TfrmMain::ClientlistUpdateTimer() {
  session_->RefreshClients();
}

void TfrmMain::BitBtn1Click() {
  close();
}

void TfrmMain::ShowField(QLineEdit& field) {
  // Switches to the tab page that contains the field; if no page contains it, the current tab
  // stays. The text is then selected so the user can retype it.
  for (int page = 0; page < ui_->PageControl1->count(); ++page)
    if (ui_->PageControl1->widget(page)->isAncestorOf(&field))
      ui_->PageControl1->setCurrentIndex(page);
  field.setFocus(Qt::OtherFocusReason);
  field.selectAll();
}

bool TfrmMain::Shown() const {
  return isVisible();
}

QStringList TfrmMain::FieldTexts() const {
  return pelvane::FieldTexts(*ui_);
}

void TfrmMain::ShowSettings(const QStringList& scripts, const TQuillfernSettings& settings) {
  pelvane::ShowSettings(*ui_, scripts, settings);
}

// Only EFieldConvertError is caught here, and it names the failing field; any other exception
// passes to the caller. The error box is shown first, and the field is brought forward after it.
bool TfrmMain::ReadSettings(TQuillfernSettings& settings) {
  try {
    pelvane::ReadSettings(*ui_, settings);
    return true;
  } catch (const EFieldConvertError& e) {
    QLineEdit& field = *e.Field;
    ShowException(std::current_exception(), this);
    ShowField(field);
    return false;
  }
}

void TfrmMain::ShowClients(const TQuillfernClients* clients) {
  QStringList lines;
  // A null list means the clients could not be read, and one message line replaces the whole list.
  // Each client name passes through ShownLine.
  if (clients) {
    for (const std::u16string& client : clients->Clients)
      lines << ShownLine(QString::fromStdU16String(client).toStdString());
  } else {
    lines << QStringLiteral("IPS SOAP-Entrypoint not found...");
  }
  ReplaceLines(*ui_->LBClients, lines);
}

void TfrmMain::ShowState(const TSessionState& state) {
  pages_->Set(state.PagesLocked());
  apply_->Set(!state.ApplyEnabled());
  reload_->setEnabled(state.ReloadEnabled());
  // The wait cursor is created only when none exists, so repeated states with userWaits keep a
  // single cursor.
  if (!state.userWaits)
    waitCursor_.reset();
  else if (!waitCursor_)
    waitCursor_.emplace();
  const bool away = state.link == TServerLink::NotConnected;
  // While the server is NotConnected, every field control gets the read-only tip; otherwise the
  // tip is cleared.
  for (QWidget* control : FieldControls(*ui_))
    control->setToolTip(away ? QString::fromUtf8(kNotConnectedTip) : QString());

  switch (state.link) {
    // None leaves the connection line as it is.
    case TServerLink::None:
      break;
    case TServerLink::Connecting:
      connection_->ShowConnecting();
      break;
    case TServerLink::Connected:
      connection_->ShowConnected();
      break;
    case TServerLink::NotConnected:
      connection_->ShowNotConnected(
          state.whyNotConnected ? ErrorBoxText(ErrorMessage(state.whyNotConnected)) : QString());
      break;
    case TServerLink::Back:
      connection_->ShowBack();
      break;
  }
  // Changed fields win over the saved time. changed holds indexes into FieldControls, so {0, 2}
  // names the first and third controls, joined by ", ".
  if (!state.changed.isEmpty()) {
    const QList<QWidget*> controls = FieldControls(*ui_);
    QStringList names;
    for (int field : state.changed) names << FieldName(*controls[field]);
    connection_->ShowChanged(QStringLiteral("Changed: %1").arg(names.join(QStringLiteral(", "))));
  } else if (state.savedAt) {
    connection_->ShowSaved(*state.savedAt);
  } else {
    connection_->ClearSaved();
  }
}

bool TfrmMain::AskDiscardChanges() {
  // True only when the user answers yes.
  return AskYesNo(this,
                  QStringLiteral("Discard your changes and load the settings from the server?"));
}

void TfrmMain::ShowError(std::exception_ptr failure) {
  ShowException(failure, this);
}

// Closes the standard boxes that ShowException opened over this window.
void TfrmMain::CloseErrorBoxes() {
  pelvane::CloseErrorBoxes(this);
}

}  // namespace pelvane
