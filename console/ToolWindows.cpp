#include "console/ToolWindows.h"

#include <QAction>
#include <QEvent>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "console/HeaderMenu.h"
#include "console/ScreenRoom.h"

namespace pelvane {

namespace {

// Sizes `form` to fit the free area of `owner`'s screen, frame included, and
// centres it there.
void PlaceOnScreen(QWidget& form, const QWidget& owner) {
  const std::optional<TScreenRoom> room = ScreenRoom(&owner);
  if (!room) return;
  form.resize(form.size().boundedTo(room->Inside()).expandedTo(form.minimumSizeHint()));
  QRect framed = QRect(QPoint(), form.size()).marginsAdded(room->frame);
  framed.moveCenter(room->free.center());
  // A form larger than the screen even at its smallest keeps its top left
  // corner, and with it the title bar, on the screen.
  form.move(std::max(framed.left(), room->free.left()), std::max(framed.top(), room->free.top()));
}

}  // namespace

TToolWindows::TToolWindows(QWidget& window, QWidget& header) : QObject(&window), window_(window) {
  new THeaderMenu(header);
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

template <class Form>
Form& TToolWindows::Raise(std::unique_ptr<Form>& form) {
  if (!form) {
    form = std::make_unique<Form>();
    PlaceOnScreen(*form, window_);
    new QShortcut(QKeySequence(Qt::Key_Escape), form.get(), form.get(), &QWidget::close);
  }
  form->show();
  form->raise();
  form->activateWindow();
  return *form;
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
  // The tool windows answer them too, and so does any window opened later.
  action->setShortcutContext(Qt::ApplicationShortcut);
  header.addAction(action);
  return action;
}

}  // namespace pelvane
