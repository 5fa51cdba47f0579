#include "console/AccessibleInterfaces.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "console/ErrorDialog.h"

namespace pelvane {

namespace {

// A caption without its mnemonic marks, "&&" standing for a plain "&".
QString Caption(QString text) {
  text.replace(QStringLiteral("&&"), QChar(0));
  text.remove(u'&');
  return text.replace(QChar(0), u'&');
}

// A combo box as the toolkit describes it (the list of choices and the edit
// field as children, one action that opens the list), but named by its label
// or accessible name; its current text is its value.
class TAccessibleComboBox : public QAccessibleWidget {
 public:
  explicit TAccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Box().currentText();
    return QAccessibleWidget::text(t);
  }

  int childCount() const override { return Box().isEditable() ? 2 : 1; }

  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box().view());
    if (index == 1 && Box().isEditable())
      return QAccessible::queryAccessibleInterface(Box().lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == Box().view()) return 0;
    if (Box().isEditable() && child->object() == Box().lineEdit()) return 1;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    if (!Box().isEditable()) return nullptr;
    const QLineEdit& edit = *Box().lineEdit();
    return QRect(edit.mapToGlobal(QPoint()), edit.size()).contains(x, y) ? child(1) : nullptr;
  }

  // The edit field has the keyboard while the combo box has the focus.
  QAccessibleInterface* focusChild() const override {
    return Box().isEditable() ? child(1) : nullptr;
  }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    if (action != showMenuAction() && action != pressAction()) return;
    if (Box().view()->isVisible())
      Box().hidePopup();
    else
      Box().showPopup();
  }

  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QComboBox& Box() const { return *static_cast<QComboBox*>(widget()); }
};

// A check box, reported mixed while half-checked rather than checked. Every
// check box gets it: a form may make a box tri-state after the toolkit has
// asked for its account.
class TAccessibleCheckBox : public QAccessibleWidget {
 public:
  explicit TAccessibleCheckBox(QCheckBox* box) : QAccessibleWidget(box, QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Box().checkState() == Qt::Checked;
    s.checkStateMixed = Box().checkState() == Qt::PartiallyChecked;
    s.pressed = Box().isDown();
    return s;
  }

  // Its own caption, not the title of a group box around it.
  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    if (!Box().accessibleName().isEmpty()) return Box().accessibleName();
    return Caption(Box().text());
  }

  QStringList actionNames() const override {
    QStringList names;
    if (Box().isEnabled()) names << toggleAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction())
      Box().click();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  QCheckBox& Box() const { return *static_cast<QCheckBox*>(widget()); }
};

// A push button that stays down until pressed again: a button, named by its
// caption, that says whether it is down. The toolkit reports it as a check
// box, which a screen reader announces as a box to tick, not a button.
class TAccessibleToggleButton : public QAccessibleWidget {
 public:
  explicit TAccessibleToggleButton(QPushButton* button)
      : QAccessibleWidget(button, QAccessible::Button) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button().isChecked();
    s.pressed = Button().isChecked() || Button().isDown();
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name || !Button().accessibleName().isEmpty())
      return QAccessibleWidget::text(t);
    return Caption(Button().text());
  }

  QStringList actionNames() const override {
    QStringList names;
    if (Button().isEnabled()) names << toggleAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == toggleAction() || action == pressAction())
      Button().click();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  QPushButton& Button() const { return *static_cast<QPushButton*>(widget()); }
};

// The error box, announced as an alert whose value is its message, as the
// toolkit's own message box is.
class TAccessibleErrorBox : public QAccessibleWidget {
 public:
  explicit TAccessibleErrorBox(TErrorDialog* box)
      : QAccessibleWidget(box, QAccessible::AlertMessage) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return static_cast<TErrorDialog*>(widget())->Message();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* ConsoleInterfaces(const QString& className, QObject* object) {
  if (className == QLatin1String("QComboBox"))
    if (auto* box = qobject_cast<QComboBox*>(object)) return new TAccessibleComboBox(box);
  if (className == QLatin1String("QCheckBox"))
    if (auto* box = qobject_cast<QCheckBox*>(object)) return new TAccessibleCheckBox(box);
  // Asked once a button exists, so a form makes a button a toggle before
  // anyone asks for its account.
  if (className == QLatin1String("QPushButton"))
    if (auto* button = qobject_cast<QPushButton*>(object); button && button->isCheckable())
      return new TAccessibleToggleButton(button);
  if (auto* box = qobject_cast<TErrorDialog*>(object)) return new TAccessibleErrorBox(box);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // Factories installed last are asked first, so these come before the
  // toolkit's own.
  static const bool installed = [] {
    QAccessible::installFactory(ConsoleInterfaces);
    return true;
  }();
  (void)installed;
}

void NameEditField(QComboBox& box) {
  QLineEdit* edit = box.lineEdit();
  QAccessibleInterface* account = QAccessible::queryAccessibleInterface(&box);
  if (edit && account) edit->setAccessibleName(account->text(QAccessible::Name));
}

}  // namespace pelvane
