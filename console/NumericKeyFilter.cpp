#include "console/NumericKeyFilter.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace pelvane {

namespace {

// The clipboard and undo combinations: none of them types a digit.
constexpr QKeySequence::StandardKey kEditingKeys[] = {
    QKeySequence::Paste, QKeySequence::Cut,  QKeySequence::Copy,
    QKeySequence::Undo,  QKeySequence::Redo,
};

bool Passes(const QKeyEvent& key) {
  // Selecting changes no text, so typing over a selection still only ever
  // brings digits in.
  if (key.matches(QKeySequence::SelectAll)) return true;
  for (QKeySequence::StandardKey editing : kEditingKeys)
    if (key.matches(editing)) return false;
  // With Control a key types a control character, or nothing.
  const bool control = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  switch (key.key()) {
    case Qt::Key_Backspace:
      return !control;
    // Keys that type nothing, even where the platform gives them a text.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return true;
    default:
      break;
  }
  const QString text = key.text();
  if (text.isEmpty()) return true;  // cursor and function keys
  return !control && text.size() == 1 && text[0] >= u'0' && text[0] <= u'9';
}

}  // namespace

bool TNumericKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && !Passes(*static_cast<QKeyEvent*>(event))) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace pelvane
