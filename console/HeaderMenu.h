// A window's header menu: the actions of its header panel, opened by the
// mouse on the header and from the keyboard anywhere in the window, with a
// name a screen reader says.
#pragma once

#include <QObject>

class QMenu;
class QWidget;

namespace pelvane {

class THeaderMenu : public QObject {
  Q_OBJECT

 public:
  // The menu shows `header`'s actions as they are when it opens. The menu
  // key and Shift+F10 open the menu of the control that has the focus, as
  // they always have; where that control has no menu of its own, they open
  // this one.
  explicit THeaderMenu(QWidget& header);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MenuKey();
  void Open(const QPoint& globalPos);

  QWidget& header_;
  QMenu* menu_;
};

}  // namespace pelvane
