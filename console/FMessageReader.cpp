#include "console/FMessageReader.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "api/soap/Errors.h"
#include "console/ErrorBox.h"
#include "console/MessageText.h"
#include "console/ServerDemands.h"
#include "console/ServerText.h"
#include "ui_FMessageReader.h"

namespace pelvane {

namespace {

constexpr int kPollInterval = 1000;  // ms

QString FilterText(const TMessageFilter& f) {
  const auto any = [](int32_t value) {
    return value == 0 ? QStringLiteral("any") : QString::number(value);
  };
  return QStringLiteral("Sender %1, message %2").arg(any(f.SenderID), any(f.Message_));
}

}  // namespace

TfrmMessageReader::TfrmMessageReader(QWidget* parent, int capacity)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::TfrmMessageReader>()) {
  ui_->setupUi(this);
  // Excluding nothing shows everything: the reader starts with all messages.
  ui_->CmbFilterType->setCurrentIndex(ftExcludeFilter);
  setup_.FilterType = ftExcludeFilter;

  model_ = new TMessageModel(this, capacity);
  held_ = std::make_unique<TMessageModel>(nullptr, capacity);
  QTableView& grid = *ui_->GridMessages;
  grid.setModel(model_);
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
  grid.horizontalHeader()->setStretchLastSection(true);
  grid.setColumnWidth(TMessageModel::colTime, 160);
  grid.setColumnWidth(TMessageModel::colSender, 180);
  grid.setColumnWidth(TMessageModel::colMessage, 160);

  waitBox_ = new QLabel(QString::fromLatin1(kWaitingText), this);
  waitBox_->setObjectName(QStringLiteral("WaitBox"));
  waitBox_->setFrameShape(QFrame::Box);
  waitBox_->setAlignment(Qt::AlignCenter);
  waitBox_->setAutoFillBackground(true);
  waitBox_->setMargin(12);
  waitBox_->hide();
  PlaceWaitBox();

  focusOrder_ = TFocusOrder({ui_->CmbFilterType, ui_->EdtSenderID, ui_->EdtMessage,
                             ui_->BtnAddFilter, ui_->LBFilters, ui_->BtnRemoveFilter, ui_->BtnPause,
                             ui_->BtnClear, ui_->BtnSave, &grid});

  pollTimer_ = new QTimer(this);
  pollTimer_->setObjectName(QStringLiteral("PollTimer"));
  pollTimer_->setInterval(kPollInterval);
  connect(pollTimer_, &QTimer::timeout, this, &TfrmMessageReader::PollTimer);
  connect(ui_->BtnAddFilter, &QPushButton::clicked, this, &TfrmMessageReader::AddFilter);
  connect(ui_->BtnRemoveFilter, &QPushButton::clicked, this, &TfrmMessageReader::RemoveFilter);
  connect(ui_->CmbFilterType, &QComboBox::currentIndexChanged, this,
          &TfrmMessageReader::FilterTypeChanged);
  connect(ui_->BtnPause, &QPushButton::toggled, this, &TfrmMessageReader::PauseToggled);
  connect(ui_->BtnClear, &QPushButton::clicked, this, [this] {
    held_->Clear();
    model_->Clear();
  });
  connect(ui_->BtnSave, &QPushButton::clicked, this,
          [this] { Guarded(this, [this] { SaveClick(); }); });
  // The newest row stays in sight unless the user scrolled away from it.
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
    QScrollBar& bar = *ui_->GridMessages->verticalScrollBar();
    if (bar.value() >= bar.maximum() - 1) ui_->GridMessages->scrollToBottom();
  });

  // Proxies of its own: a proxy serves one call at a time, and the main
  // window's run beside these.
  const auto kernel = std::make_shared<TIPSKernel>();
  session_ = std::make_shared<TMessageSessionClient>(kernel->GetSOAPServer(), setup_);
  objects_ = kernel->GetObjectManager();
}

TfrmMessageReader::~TfrmMessageReader() = default;

void TfrmMessageReader::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Opening the window asks the user again what was turned down before.
  AskAgain(CurrentTarget());
  pollTimer_->start();
  QTimer::singleShot(0, this, &TfrmMessageReader::PollTimer);
}

void TfrmMessageReader::closeEvent(QCloseEvent* event) {
  // Polling ends at once, the call in flight with it.
  pollTimer_->stop();
  calls_.Abort();
  QWidget::closeEvent(event);
}

void TfrmMessageReader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceWaitBox();
}

bool TfrmMessageReader::focusNextPrevChild(bool next) {
  return focusOrder_.Move(next);
}

void TfrmMessageReader::PollNow() {
  PollTimer();
}

void TfrmMessageReader::PollTimer() {
  if (calls_.Busy() || !isVisible()) return;  // a tick during a call is skipped
  try {
    Poll();
    SetStatus({});
  } catch (const EAbort&) {
    return;  // closed meanwhile; the window may be gone
  } catch (const std::exception& e) {
    // One line, replaced by the next outcome: never a box a second.
    SetStatus(ShownLine(e.what()));
  }
  emit Polled();
}

void TfrmMessageReader::Poll() {
  // A new type takes a new session, which gets nothing that the old one
  // still held; while the filters of an include session are replaced, it
  // passes nothing. Either way the row marks where messages may be missing.
  if (!session_->Running() || newSession_) {
    if (session_->Running()) AddRows({GapRow(QString::fromLatin1(kFilterChanged))});
    StartSession();
  }
  if (filtersApplied_ != filtersChanged_) {
    const std::vector<TMessageFilter> filters = setup_.Filters;
    const int version = filtersChanged_;
    calls_.Run([session = session_, &filters] { session->ReplaceFilters(filters); });
    filtersApplied_ = version;
    if (setup_.FilterType == ftIncludeFilter)
      AddRows({GapRow(QString::fromLatin1(kFilterChanged))});
  }
  TMessagePoll result = calls_.Run([session = session_] { return session->Poll(); });
  if (result.lost) {
    restarting_ = true;
    StartSession();
    return;
  }
  NameSenders(result.messages);
  std::vector<TMessageRow> rows;
  rows.reserve(result.messages.size());
  for (const auto& m : result.messages)
    if (m) rows.push_back(MessageRow(*m, names_[m->SenderID]));
  AddRows(std::move(rows));
}

void TfrmMessageReader::StartSession() {
  const TSessionSetup setup = setup_;
  // Changes made while the call runs are for the next tick.
  newSession_ = false;
  filtersApplied_ = filtersChanged_;
  PlaceWaitBox();
  waitBox_->show();
  waitBox_->raise();
  // The window may be gone when an aborted call returns.
  struct Hide {
    QPointer<QLabel> box;
    ~Hide() {
      if (box) box->hide();
    }
  } hide{waitBox_};
  calls_.Run([session = session_, &setup] { session->Start(setup); });
  if (restarting_) AddRows({GapRow(QString::fromLatin1(kSessionRestarted))});
  restarting_ = false;
}

void TfrmMessageReader::NameSenders(const TIPSMessages& messages) {
  TIPSIDs unknown;
  for (const auto& m : messages)
    if (m && m->SenderID != 0 && !names_.contains(m->SenderID) &&
        std::find(unknown.begin(), unknown.end(), m->SenderID) == unknown.end())
      unknown.push_back(m->SenderID);
  if (unknown.empty()) return;
  try {
    const TIPSObjects found =
        calls_.Run([objects = objects_, &unknown] { return objects->GetObjects(unknown); });
    for (const auto& o : found)
      if (o) names_[o->ObjectID] = QString::fromStdU16String(o->ObjectName);
  } catch (const ERemotableException&) {
    // Some of them are not in the tree: they are shown by number.
  }
  for (uint16_t id : unknown) names_.try_emplace(id);
}

void TfrmMessageReader::AddRows(std::vector<TMessageRow> rows) {
  (ui_->BtnPause->isChecked() ? held_.get() : model_)->Append(std::move(rows));
}

void TfrmMessageReader::AddFilter() {
  const TMessageFilter filter{ui_->EdtSenderID->value(), ui_->EdtMessage->value()};
  if (std::find(setup_.Filters.begin(), setup_.Filters.end(), filter) != setup_.Filters.end())
    return;
  setup_.Filters.push_back(filter);
  ui_->LBFilters->addItem(FilterText(filter));
  ++filtersChanged_;
  PollNow();
}

void TfrmMessageReader::RemoveFilter() {
  const int row = ui_->LBFilters->currentRow();
  if (row < 0) return;
  setup_.Filters.erase(setup_.Filters.begin() + row);
  delete ui_->LBFilters->takeItem(row);
  ++filtersChanged_;
  PollNow();
}

void TfrmMessageReader::FilterTypeChanged() {
  setup_.FilterType = static_cast<TIPSFilterType>(ui_->CmbFilterType->currentIndex());
  // The type is fixed for a session's life: a new one takes it.
  newSession_ = true;
  PollNow();
}

void TfrmMessageReader::PauseToggled(bool paused) {
  // The caption stays "Pause": the button shows by staying down that the
  // list is paused, and a screen reader says "pressed"; a caption that
  // changed would name the button after what clicking it does next.
  if (!paused) model_->Append(held_->Take());
}

void TfrmMessageReader::SaveClick() {
  QFileDialog dialog(this, QStringLiteral("Save messages"), {},
                     QStringLiteral("CSV files (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name without an extension gets ".csv", before the dialog asks
  // whether to replace a file of that name.
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().constFirst();
  QSaveFile file(path);
  // A box, not the status line, which the next poll would clear.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(model_->Csv().toUtf8()) < 0 || !file.commit())
    throw Exception(
        QStringLiteral("Could not save %1: %2").arg(path, file.errorString()).toStdString());
}

void TfrmMessageReader::SetStatus(const QString& text) {
  QLabel& status = *ui_->LblStatus;
  status.setToolTip(text);
  status.setText(status.fontMetrics().elidedText(text, Qt::ElideRight, status.width()));
}

void TfrmMessageReader::PlaceWaitBox() {
  waitBox_->adjustSize();
  waitBox_->move(rect().center() - waitBox_->rect().center());
}

}  // namespace pelvane
