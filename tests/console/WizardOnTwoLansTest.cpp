// The wizard with its default search on a machine with two LANs and a
// stand-in on each: both are listed and OK connects to the one chosen. Runs
// inside the network that NamespaceDiscoveryTest makes, which names the
// servers in PELVANE_NETNS_SERVERS; skipped anywhere else.
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

#include "api/UIPSKernel.h"
#include "console/FConnectionWizard.h"
#include "tests/support/gui/ErrorBoxCapture.h"

namespace pelvane {
namespace {

TEST(WizardOnTwoLans, ListsBothServersAndConnectsToOne) {
  const char* named = std::getenv("PELVANE_NETNS_SERVERS");
  if (!named) GTEST_SKIP() << "runs inside the namespace discovery test";
  QStringList expected = QString::fromUtf8(named).split(' ', Qt::SkipEmptyParts);
  expected.sort();
  ASSERT_EQ(expected.size(), 2);

  test::ErrorBoxCapture errorBoxes;
  // A warning box is noted and closed, so that a failure shows instead of blocking.
  QStringList warnings;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      warnings << box->text();
      box->close();
    }
  });
  closer.start(10);

  TfrmConnectionWizard wizard;
  QComboBox& servers = *wizard.findChild<QComboBox*>("cboServers");
  auto listed = [&] {
    QStringList items;
    for (int i = 0; i < servers.count(); ++i) items << servers.itemText(i);
    items.sort();
    return items;
  };
  wizard.show();
  const bool bothArrived = QTest::qWaitFor([&] { return servers.count() >= 2; }, 10000);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
  ASSERT_TRUE(bothArrived) << listed().join(' ').toStdString();
  ASSERT_EQ(listed().join(' ').toStdString(), expected.join(' ').toStdString());

  const QString chosen = expected.last();
  servers.setCurrentIndex(servers.findText(chosen));
  QTest::mouseClick(wizard.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
  EXPECT_TRUE(errorBoxes.boxes.empty());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_EQ(ServerHost, chosen.section(':', 0, 0).toStdString());
  EXPECT_EQ(ServerPort, chosen.section(':', 1).toInt());
}

}  // namespace
}  // namespace pelvane
