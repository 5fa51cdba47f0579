// Answers the dialogs a server's demands bring up (the trust dialog, the
// password dialog, the warnings), from inside their own event loops, and
// records what each showed.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "api/ServerAccess.h"
#include "api/UIPSKernel.h"
#include "console/ServerDemands.h"
#include "tests/support/TestDirectory.h"

namespace pelvane::test {

class DemandDialogs {
 public:
  // What a dialog showed when it came up.
  struct Seen {
    QString name;  // its object name
    QString title;
    std::map<QString, QString> labels;  // text by object name
    QStringList buttons;                // captions, in the order they stand
    QString text;                       // a message box's text
  };

  DemandDialogs() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
    timer_.start();
  }

  // How to answer the dialog named `name`; a dialog without an answer is
  // recorded and left standing.
  void On(const QString& name, std::function<void(QDialog&)> answer) {
    answers_[name] = std::move(answer);
  }

  QStringList Names() const {
    QStringList names;
    for (const Seen& s : seen) names << s.name;
    return names;
  }

  std::vector<Seen> seen;

  static QString Label(QDialog& dialog, const char* name) {
    auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    return label && !label->isHidden() ? label->text() : QString();
  }
  static void Click(QDialog& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
  }

 private:
  void Answer() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog == answered_) return;
    const auto answer = answers_.find(dialog->objectName());
    if (answer == answers_.end()) return;
    answered_ = dialog;
    Seen s{dialog->objectName(), dialog->windowTitle(), {}, {}, {}};
    for (QLabel* label : dialog->findChildren<QLabel*>())
      if (!label->objectName().isEmpty() && !label->isHidden())
        s.labels[label->objectName()] = label->text();
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (!button->isHidden()) s.buttons << button->text();
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) s.text = box->text();
    seen.push_back(std::move(s));
    timer_.stop();  // the answer may run an event loop of its own
    answer->second(*dialog);
    timer_.start();
  }

  QTimer timer_;
  std::map<QString, std::function<void(QDialog&)>> answers_;
  QPointer<QDialog> answered_;
};

// A test's own configuration and keyring folders, and a server forgotten
// again afterwards: what was trusted, given or turned down for it stays in
// the test.
class OwnSettings {
 public:
  OwnSettings() : directory_("pelvane-settings") {
    Set("XDG_CONFIG_HOME", directory_.path() / "config");
    Set("XDG_DATA_HOME", directory_.path() / "data");
  }
  ~OwnSettings() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  OwnSettings(const OwnSettings&) = delete;
  OwnSettings& operator=(const OwnSettings&) = delete;

  const std::filesystem::path& path() const { return directory_.path(); }

  // The server is forgotten by this process when the test ends.
  static void Forget(const TServerTarget& target) {
    const std::shared_ptr<TServerAccess> access = ServerAccessFor(target);
    access->SetPinnedKey({});
    access->SetCredentials(std::nullopt);
    AskAgain(target);
  }

 private:
  void Set(const std::string& name, const std::filesystem::path& value) {
    std::filesystem::create_directories(value);
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name.c_str(), value.c_str(), 1);
  }

  TestDirectory directory_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace pelvane::test
