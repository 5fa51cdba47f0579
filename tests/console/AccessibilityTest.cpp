// What a screen reader learns about every window's controls: each control
// that takes input has a name, taken from its label, the half-checked
// "Authentication" box is reported as such, "Pause" is a toggle button, and
// the header's menu has a name and opens from the keyboard.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>

#include "api/UIPSKernel.h"
#include "console/FConnectionWizard.h"
#include "console/FMain.h"
#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UdpProbe.h"
#include "tests/support/gui/ErrorBoxCapture.h"

using namespace pelvane;

namespace {

QAccessibleInterface& Interface(QObject& object) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&object);
  if (!iface) throw std::runtime_error("no accessible interface");
  return *iface;
}

QString Name(QObject& object) {
  return Interface(object).text(QAccessible::Name);
}

// Controls a user types into, picks from or reads, and buttons: the ones a
// screen reader has to name. Their own parts (a spin box's edit field, a
// table's headers) speak through them.
bool TakesInput(QWidget& w) {
  return qobject_cast<QLineEdit*>(&w) || qobject_cast<QComboBox*>(&w) ||
         qobject_cast<QAbstractItemView*>(&w) || qobject_cast<QAbstractSpinBox*>(&w) ||
         qobject_cast<QPlainTextEdit*>(&w) || qobject_cast<QTextEdit*>(&w) ||
         qobject_cast<QAbstractButton*>(&w);
}

using Names = std::map<std::string, std::string>;

// Every input control inside `parent`'s window, with the name it reports.
void CollectNames(QWidget& parent, Names& names) {
  for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow()) continue;  // a popup list, or another window
    if (TakesInput(*child))
      names[child->objectName().toStdString()] = Name(*child).toStdString();
    else
      CollectNames(*child, names);
  }
}

// The windows are made, not shown: nothing calls a server or searches, and
// the target is one nobody serves should anything try.
struct TargetNobodyServes {
  TargetNobodyServes() {
    ServerHost = "127.0.0.1";
    ServerPort = test::UnusedLoopbackPort();
  }
};

class AccessibilityTest : public ::testing::Test {
 protected:
  TargetNobodyServes target_;
  TfrmConnectionWizard wizard_{nullptr, test::freeUdpPort(), "127.0.0.1"};
  TfrmMain main_;
  TfrmMessageReader reader_;
  TfrmSoapTrace trace_;
};

}  // namespace

TEST_F(AccessibilityTest, EveryInputControlOfEveryWindowIsNamedAfterItsLabel) {
  struct Window {
    QWidget* form;
    Names expected;
  } const windows[] = {
      {&wizard_,
       {{"cboServers", "Server:"},
        {"chkUseProxy", "Authentication"},
        {"edProxyUser", "Username:"},
        {"edProxyPass", "Password:"},
        {"btnManage", "Manage"},
        {"btnRefresh", "Refresh"},
        {"btnOK", "OK"},
        {"btnCancel", "Cancel"}}},
      {&main_,
       {{"EdtSender", "Sender:"},
        {"EdtSMTPHost", "SMTP Host:"},
        {"EdtSMTPPort", "SMTP Port:"},
        {"EdtUser", "Username:"},
        {"EdtPass", "Password:"},
        {"CBUsePOP3", "Use POP3 Authentification"},
        {"EdtPOP3Host", "POP3 Host:"},
        {"CmbScripts", "Script:"},
        {"EdtTime", "Time:"},
        {"LBClients", "Clients online"},
        {"BitBtn1", "Cancel"},
        {"BtnSetupApply", "Apply"},
        // Picture-only: the tab row's arrows, shown when the tabs do not fit.
        {"ScrollLeftButton", "Scroll Left"},
        {"ScrollRightButton", "Scroll Right"}}},
      {&reader_,
       {{"CmbFilterType", "Filter:"},
        {"EdtSenderID", "Sender ID:"},
        {"EdtMessage", "Message:"},
        {"BtnAddFilter", "Add"},
        {"LBFilters", "Filters"},
        {"BtnRemoveFilter", "Remove"},
        {"BtnPause", "Pause"},
        {"BtnClear", "Clear"},
        {"BtnSave", "Save as CSV..."},
        {"GridMessages", "Messages"}}},
      {&trace_,
       {{"CBShowSecrets", "Show secrets"},
        {"BtnClear", "Clear"},
        {"GridExchanges", "Exchanges"},
        {"BtnCopyRequest", "Copy request"},
        {"MemoRequest", "Request"},
        {"BtnCopyAnswer", "Copy answer"},
        {"MemoAnswer", "Answer"}}},
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.form->objectName().toStdString());
    Names names;
    CollectNames(*w.form, names);
    for (const auto& [control, name] : names)
      EXPECT_FALSE(QString::fromStdString(name).trimmed().isEmpty()) << control << " has no name";
    // The list is complete, so a control added later without a label shows up.
    EXPECT_EQ(names, w.expected);
  }
}

TEST_F(AccessibilityTest, ComboBoxesKeepTheirLabelAsNameWhateverTheyShow) {
  auto& scripts = *main_.findChild<QComboBox*>("CmbScripts");
  scripts.addItem("12345 - Lights off");
  auto& servers = *wizard_.findChild<QComboBox*>("cboServers");
  servers.addItem("192.168.1.20:3773");
  for (auto [box, label] : {std::pair{&scripts, "Script:"}, {&servers, "Server:"}}) {
    SCOPED_TRACE(label);
    box->setCurrentIndex(0);
    EXPECT_EQ(Name(*box), label);
    EXPECT_EQ(Interface(*box).text(QAccessible::Value), box->itemText(0));
    EXPECT_EQ(Interface(*box).role(), QAccessible::ComboBox);
  }
  // The editable one types into its edit field; the text typed is its value.
  scripts.setEditText("99 - typed");
  EXPECT_EQ(Interface(scripts).text(QAccessible::Value), "99 - typed");
  EXPECT_EQ(Name(scripts), "Script:");
}

// A screen reader that enters an editable box's field announces the field:
// it carries the box's name, and still its own text as value.
TEST_F(AccessibilityTest, EveryEditableComboBoxsFieldIsNamedLikeTheBox) {
  int editable = 0;
  for (QWidget* form : std::initializer_list<QWidget*>{&wizard_, &main_, &reader_, &trace_}) {
    for (QComboBox* box : form->findChildren<QComboBox*>()) {
      if (!box->isEditable()) continue;
      SCOPED_TRACE(box->objectName().toStdString());
      ++editable;
      QAccessibleInterface* field = Interface(*box).child(1);
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->object(), box->lineEdit());
      EXPECT_EQ(field->role(), QAccessible::EditableText);
      EXPECT_FALSE(Name(*box).isEmpty());
      EXPECT_EQ(field->text(QAccessible::Name), Name(*box));
      EXPECT_EQ(Interface(*box).focusChild()->text(QAccessible::Name), Name(*box));
      box->setEditText("99 - typed");
      EXPECT_EQ(field->text(QAccessible::Value), "99 - typed");
    }
  }
  EXPECT_EQ(editable, 1) << "the Script box is the one editable box";
  EXPECT_EQ(Name(*main_.findChild<QComboBox*>("CmbScripts")->lineEdit()), "Script:");
}

TEST_F(AccessibilityTest, AComboBoxStillOffersItsChoicesAndEditField) {
  QWidget form;
  QComboBox scripts(&form);
  scripts.setEditable(true);
  scripts.addItems({"1 - One", "2 - Two"});
  form.show();
  QAccessibleInterface& box = Interface(scripts);
  ASSERT_EQ(box.childCount(), 2);
  EXPECT_EQ(box.child(0)->object(), scripts.view());
  EXPECT_EQ(box.child(1)->object(), scripts.lineEdit());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(box.indexOfChild(box.child(i)), i);
  EXPECT_EQ(box.focusChild()->object(), scripts.lineEdit());

  QAccessibleActionInterface& actions = *box.actionInterface();
  ASSERT_TRUE(actions.actionNames().contains(QAccessibleActionInterface::showMenuAction()));
  actions.doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_TRUE(scripts.view()->isVisible());
  actions.doAction(QAccessibleActionInterface::showMenuAction());
  EXPECT_FALSE(scripts.view()->isVisible());

  auto& servers = *wizard_.findChild<QComboBox*>("cboServers");
  ASSERT_EQ(Interface(servers).childCount(), 1) << "a list without an edit field";
  EXPECT_EQ(Interface(servers).child(0)->object(), servers.view());
}

TEST_F(AccessibilityTest, TheAuthenticationBoxReportsTheStateItShows) {
  auto& box = *wizard_.findChild<QCheckBox*>("chkUseProxy");
  // As the wizard opens: greyed, half-checked.
  ASSERT_EQ(box.checkState(), Qt::PartiallyChecked);
  struct Case {
    Qt::CheckState shown;
    bool checked;
    bool mixed;
  } const cases[] = {
      {Qt::PartiallyChecked, false, true},
      {Qt::Checked, true, false},
      {Qt::Unchecked, false, false},
      {Qt::PartiallyChecked, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    box.setCheckState(c.shown);
    const QAccessible::State state = Interface(box).state();
    EXPECT_TRUE(state.checkable);
    EXPECT_EQ(bool(state.checked), c.checked);
    EXPECT_EQ(bool(state.checkStateMixed), c.mixed);
    EXPECT_TRUE(state.disabled);
  }
  EXPECT_EQ(Interface(box).role(), QAccessible::CheckBox);
  EXPECT_EQ(Name(box), "Authentication");
}

// "Pause" stays down while the list is paused: a button named "Pause" that
// says it is pressed, not a check box whose name flips.
TEST_F(AccessibilityTest, PauseIsAToggleButtonNamedPauseThatSaysWhetherItIsPressed) {
  auto& pause = *reader_.findChild<QPushButton*>("BtnPause");
  QAccessibleInterface& button = Interface(pause);
  for (const bool paused : {false, true, false}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    if (pause.isChecked() != paused) QTest::mouseClick(&pause, Qt::LeftButton);
    ASSERT_EQ(pause.isChecked(), paused);
    EXPECT_EQ(button.role(), QAccessible::Button);
    EXPECT_EQ(Name(pause), "Pause");
    EXPECT_EQ(pause.text(), "Pause");
    EXPECT_TRUE(button.state().checkable);
    EXPECT_EQ(bool(button.state().checked), paused);
    EXPECT_EQ(bool(button.state().pressed), paused);
  }
  // A screen reader's user presses it through its action.
  QAccessibleActionInterface& actions = *button.actionInterface();
  ASSERT_TRUE(actions.actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions.doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(pause.isChecked());
  EXPECT_TRUE(button.state().pressed);
}

namespace {

// The header's menu, when it is the open popup.
QMenu* HeaderMenuOpen() {
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return menu && menu->objectName() == "HeaderMenu" ? menu : nullptr;
}

void ClosePopups() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

}  // namespace

// The menu key and Shift+F10 open the focused control's own menu where it
// has one (an edit's Cut, Copy, Paste), and the header's menu elsewhere.
TEST_F(AccessibilityTest, TheMenuKeyAndShiftF10OpenTheHeadersMenuWhereTheControlHasNone) {
  test::ErrorBoxCapture boxes;  // the opening fails: nobody serves the target
  main_.show();
  QApplication::setActiveWindow(&main_);
  auto& pages = *main_.findChild<QTabWidget*>("PageControl1");
  struct Case {
    const char* control;
    int page;
    bool headerMenu;
  } const cases[] = {
      {"BtnSetupApply", 0, true}, {"BitBtn1", 0, true},     {"CBUsePOP3", 0, true},
      {"LBClients", 2, true},     {"EdtSender", 0, false},  {"EdtSMTPPort", 0, false},
      {"EdtTime", 1, false},      {"CmbScripts", 1, false},
  };
  const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                            {Qt::Key_F10, Qt::ShiftModifier}};
  for (const Case& c : cases) {
    for (const auto& [key, modifiers] : keys) {
      SCOPED_TRACE(std::string(c.control) + (key == Qt::Key_Menu ? " Menu" : " Shift+F10"));
      pages.setCurrentIndex(c.page);
      auto& control = *main_.findChild<QWidget*>(c.control);
      control.setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(control.hasFocus() || control.isAncestorOf(QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), key, modifiers);
      ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "no menu opened";
      EXPECT_EQ(HeaderMenuOpen() != nullptr, c.headerMenu);
      ClosePopups();
    }
  }

  // Opened by the mouse on the header it is the same menu.
  auto& header = *main_.findChild<QWidget*>("Panel1");
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), header.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&header, &click);
  QMenu* menu = HeaderMenuOpen();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Name(*menu), "Console menu");
  EXPECT_EQ(Interface(*menu).role(), QAccessible::PopupMenu);
  QStringList items;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, (QStringList{"&Reload", "&Messages...", "&SOAP Messages..."}));
  ClosePopups();
}
