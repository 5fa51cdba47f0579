#include "console/FSoapTrace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QScrollBar>

#include "console/TraceModel.h"
#include "console/XmlText.h"
#include "ui_FSoapTrace.h"

namespace pelvane {

TfrmSoapTrace::TfrmSoapTrace(QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::TfrmSoapTrace>()) {
  ui_->setupUi(this);
  model_ = new TTraceModel(this);
  QTableView& grid = *ui_->GridExchanges;
  grid.setModel(model_);
  grid.verticalHeader()->hide();
  grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 4);
  // Scrolled by pixels, the view can keep a picked row exactly where it was
  // as older rows go; by items, scrolled to the end it shows the last row
  // flush with the bottom, a part of a row off from every other position.
  grid.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  grid.horizontalHeader()->setStretchLastSection(true);
  for (const auto& [column, width] : {std::pair{TTraceModel::colTime, 90},
                                      {TTraceModel::colOperation, 250},
                                      {TTraceModel::colDuration, 75},
                                      {TTraceModel::colStatus, 45},
                                      {TTraceModel::colSent, 65},
                                      {TTraceModel::colReceived, 70}})
    grid.setColumnWidth(column, width);
  ui_->Splitter->setSizes({260, 220});
  focusOrder_ = TFocusOrder({ui_->CBShowSecrets, ui_->BtnClear, &grid, ui_->BtnCopyRequest,
                             ui_->MemoRequest, ui_->BtnCopyAnswer, ui_->MemoAnswer});

  connect(grid.selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmSoapTrace::ShowExchange);
  connect(ui_->CBShowSecrets, &QCheckBox::toggled, this, &TfrmSoapTrace::ShowExchange);
  connect(ui_->BtnClear, &QPushButton::clicked, this, [this] {
    model_->Clear();
    ShowExchange();
  });
  connect(ui_->BtnCopyRequest, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(ui_->MemoRequest->toPlainText()); });
  connect(ui_->BtnCopyAnswer, &QPushButton::clicked, this,
          [this] { QGuiApplication::clipboard()->setText(ui_->MemoAnswer->toPlainText()); });
  // Rows dropped at the top would slide the others under the pointer:
  // unless the view follows the newest, it scrolls back by what went.
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            const QTableView& grid = *ui_->GridExchanges;
            if (Following()) return;
            for (int row = first; row <= last; ++row) scrollBack_ += grid.rowHeight(row);
          });
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] {
    QTableView& grid = *ui_->GridExchanges;
    QScrollBar& bar = *grid.verticalScrollBar();
    if (Following())
      grid.scrollToBottom();
    else
      bar.setValue(bar.value() - scrollBack_);
    scrollBack_ = 0;
  });
}

TfrmSoapTrace::~TfrmSoapTrace() {
  StopTracing();
}

void TfrmSoapTrace::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  StartTracing();
}

void TfrmSoapTrace::hideEvent(QHideEvent* event) {
  // Minimised, it goes on tracing; closed, it stops.
  if (!event->spontaneous()) StopTracing();
  QWidget::hideEvent(event);
}

bool TfrmSoapTrace::focusNextPrevChild(bool next) {
  return focusOrder_.Move(next);
}

bool TfrmSoapTrace::Following() const {
  // Not once the user picked a row or scrolled away from the newest.
  const QScrollBar& bar = *ui_->GridExchanges->verticalScrollBar();
  return !ui_->GridExchanges->selectionModel()->hasSelection() && bar.value() >= bar.maximum() - 1;
}

void TfrmSoapTrace::StartTracing() {
  // Calls report on their worker threads; the model lives on this one. A
  // record posted to a model that is gone by then is dropped with it.
  SetTraceSink([model = model_](TTraceRecord&& record) {
    auto shared = std::make_shared<TTraceRecord>(std::move(record));
    QMetaObject::invokeMethod(
        model, [model, shared] { model->Append(std::move(*shared)); }, Qt::QueuedConnection);
  });
}

void TfrmSoapTrace::StopTracing() {
  SetTraceSink({});
}

void TfrmSoapTrace::ShowExchange() {
  const QModelIndex current = ui_->GridExchanges->selectionModel()->currentIndex();
  if (!current.isValid()) {
    ui_->MemoRequest->clear();
    ui_->MemoAnswer->clear();
    return;
  }
  const TTraceRecord& record = model_->Record(current.row());
  const bool secrets = ui_->CBShowSecrets->isChecked();
  ui_->MemoRequest->setPlainText(IndentedXml(record.request, secrets));
  ui_->MemoAnswer->setPlainText(record.answer.empty() ? model_->Outcome(current.row())
                                                      : IndentedXml(record.answer, secrets));
}

}  // namespace pelvane
