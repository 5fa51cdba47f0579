// The console window against a stand-in that asks for a user name and
// password, in settings folders of the test's own.
#pragma once

#include <QDialogButtonBox>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

#include "tests/console/ConsoleWindowFixture.h"
#include "tests/console/DemandDialogs.h"

namespace pelvane::test {

class PasswordServerTest : public ConsoleWindowTest {
 protected:
  static constexpr char kUser[] = "admin";
  static constexpr char kPassword[] = "Tür-zu 4711";

  void SetUp() override {
    const std::filesystem::path file = settings_.path() / "password";
    std::ofstream(file) << kPassword << '\n';
    StartSim({"--user", kUser, "--password-file", file.string()});
    SetServerTarget(ParseServerTarget(sim_->origin()));
  }
  void TearDown() override { OwnSettings::Forget(CurrentTarget()); }

  std::string HostPort() const { return CurrentTarget().HostPort(); }

  // Fills the password dialog in and presses OK; a null user presses Cancel.
  static void Answer(QDialog& dialog, const char* user, const char* password) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>("Buttons");
    if (!user) return buttons->button(QDialogButtonBox::Cancel)->click();
    dialog.findChild<QLineEdit*>("EdtUser")->setText(QString::fromUtf8(user));
    dialog.findChild<QLineEdit*>("EdtPassword")->setText(QString::fromUtf8(password));
    buttons->button(QDialogButtonBox::Ok)->click();
  }

  OwnSettings settings_;
  DemandDialogs dialogs_;
};

}  // namespace pelvane::test
