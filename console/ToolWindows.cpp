#include "ToolWindows.h"

#include <QAction>
#include <QEvent>
#include <QWidget>

#include "FMessageReader.h"
#include "FSoapTrace.h"

namespace pelvane {

namespace {

template <class Form>
Form& Raise(std::unique_ptr<Form>& form) {
  if (!form) form = std::make_unique<Form>();
  form->show();
  form->raise();
  form->activateWindow();
  return *form;
}

}  // namespace

TToolWindows::TToolWindows(QWidget& window, QWidget& header) : QObject(&window) {
  header.setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(AddAction(header, QStringLiteral("&Messages..."), QKeySequence(Qt::CTRL | Qt::Key_M)),
          &QAction::triggered, this, [this] { OpenMessageReader(); });
  connect(
      AddAction(header, QStringLiteral("&SOAP Messages..."), QKeySequence(Qt::CTRL | Qt::Key_T)),
      &QAction::triggered, this, [this] { OpenSoapTrace(); });
  window.installEventFilter(this);
}

TToolWindows::~TToolWindows() = default;

TfrmMessageReader& TToolWindows::OpenMessageReader() {
  return Raise(reader_);
}

TfrmSoapTrace& TToolWindows::OpenSoapTrace() {
  return Raise(trace_);
}

bool TToolWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close) {
    if (reader_) reader_->close();
    if (trace_) trace_->close();
  }
  return QObject::eventFilter(watched, event);
}

QAction* TToolWindows::AddAction(QWidget& header, const QString& text, const QKeySequence& keys) {
  auto* action = new QAction(text, &header);
  action->setShortcut(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  header.addAction(action);
  return action;
}

}  // namespace pelvane
