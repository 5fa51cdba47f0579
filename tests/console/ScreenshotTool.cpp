// Takes the README's pictures headless, against a stand-in it starts: the
// connection wizard, every page of the main window and the two tool windows.
//   window_screenshots DIR
// Fails when a window does not come up, shows an error, or paints nothing.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

#include "api/UIPSKernel.h"
#include "api/UIPSQuillfern.h"
#include "api/soap/Errors.h"
#include "console/Application.h"
#include "console/FConnectionWizard.h"
#include "console/FMain.h"
#include "console/FMessageReader.h"
#include "console/FSoapTrace.h"
#include "console/TraceModel.h"
#include "tests/support/SimProcess.h"
#include "tests/support/UdpProbe.h"
#include "tests/support/gui/ErrorBoxCapture.h"

using namespace pelvane;

namespace {

void Fail(const QString& why) {
  throw std::runtime_error(why.toStdString());
}

// Waits for `done`; a window that is not there by then has not come up.
template <class Done>
void WaitFor(Done done, const char* what, int ms = 30000) {
  if (!QTest::qWaitFor(done, ms)) Fail(QString("timed out waiting for ") + what);
}

// Any box a window opens (the standard error box or a warning) is a failure:
// it is noted and closed, so that it cannot block the run.
class BoxWatch {
 public:
  BoxWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown_ << box->text();
        box->close();
      }
    });
    timer_.start(50);
  }
  void Check() const {
    QStringList all = shown_;
    for (const auto& box : errors_.boxes) all << box.text;
    if (!all.isEmpty()) Fail("a window showed: " + all.join(" | "));
  }

 private:
  test::ErrorBoxCapture errors_;
  QStringList shown_;
  QTimer timer_;
};

// A window that came up paints more than one colour.
void Save(QWidget& window, const QString& path, const BoxWatch& boxes) {
  QTest::qWait(100);
  boxes.Check();
  const QImage image = window.grab().toImage();
  if (image.isNull()) Fail(path + ": nothing to grab");
  const QRgb first = image.pixel(0, 0);
  bool painted = false;
  for (int y = 0; y < image.height() && !painted; ++y)
    for (int x = 0; x < image.width() && !painted; ++x) painted = image.pixel(x, y) != first;
  if (!painted) Fail(path + ": the window is blank");
  if (!image.save(path)) Fail("cannot write " + path);
  std::printf("%s\n", qPrintable(path));
}

// The wizard with the stand-in found by its search, kept to loopback.
void Wizard(uint16_t discoveryPort, const QString& dir, const BoxWatch& boxes) {
  TfrmConnectionWizard wizard(nullptr, discoveryPort, "127.255.255.255");
  wizard.show();
  auto& servers = *wizard.findChild<QComboBox*>("cboServers");
  WaitFor([&] { return servers.count() > 0; }, "the wizard to list the stand-in", 10000);
  Save(wizard, dir + "/wizard.png", boxes);
}

// Each page of the main window, named after its tab: "Mail Setup" is
// main-mail-setup.png.
void MainWindow(const QString& dir, const BoxWatch& boxes) {
  TfrmMain main;
  QSignalSpy opened(&main, &TfrmMain::OpeningEnded);
  main.show();
  WaitFor([&] { return opened.count() > 0; }, "the main window to open");
  // The online clients arrive with the list's first refresh.
  auto& clients = *main.findChild<QListWidget*>("LBClients");
  WaitFor([&] { return clients.count() > 0; }, "the online clients to be listed", 10000);
  auto& pages = *main.findChild<QTabWidget*>("PageControl1");
  for (int page = 0; page < pages.count(); ++page) {
    pages.setCurrentIndex(page);
    const QString name = pages.tabText(page).remove('&').toLower().replace(' ', '-');
    Save(main, dir + "/main-" + name + ".png", boxes);
  }
}

uint16_t ModuleID(IIPSObjectManager& objects) {
  for (const auto& o : objects.GetObjects(objects.GetObjectList()))
    if (o->ObjectType == otInstance && o->ObjectInfo == u"Quillfern") return o->ObjectID;
  throw Exception("the stand-in has no Quillfern instance");
}

// What the console asks when it opens and applies, and one fault.
void MakeCalls() {
  TIPSKernel kernel;
  kernel.GetSimpleKernel()->GetKernelVersion();
  const auto module = Bind<IIPSQuillfern>(
      CreateServiceProxy("IIPSQuillfern", ModuleID(*kernel.GetObjectManager())));
  const auto settings = module->GetSettings();
  module->GetClients();
  module->SetSettings(settings.get());
  try {
    kernel.GetSOAPServer()->GetSessionMessages(u"{ended}");
  } catch (const ERemotableException&) {
  }
}

void ToolWindows(const QString& dir, const BoxWatch& boxes) {
  TfrmSoapTrace trace;
  trace.show();
  MakeCalls();
  auto& grid = *trace.findChild<QTableView*>("GridExchanges");
  const auto selectSetSettings = [&] {
    for (int row = 0; row < grid.model()->rowCount(); ++row)
      if (grid.model()->index(row, TTraceModel::colOperation).data() ==
          "IIPSQuillfern.SetSettings") {
        grid.selectRow(row);
        return true;
      }
    return false;
  };
  WaitFor(selectSetSettings, "the exchanges to be listed");
  Save(trace, dir + "/soap-trace.png", boxes);
  trace.close();

  TfrmMessageReader reader;
  reader.show();
  QTest::qWait(1500);
  MakeCalls();  // a "settings applied" among the demo's writes
  QTest::qWait(3500);
  Save(reader, dir + "/message-reader.png", boxes);
  reader.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  try {
    const uint16_t discoveryPort = test::freeUdpPort();
    // Demo messages give the message reader something to list.
    test::SimProcess sim({"--demo-messages", "--discovery-port", std::to_string(discoveryPort)});
    ServerHost = sim.host();
    ServerPort = sim.port();
    BoxWatch boxes;
    Wizard(discoveryPort, dir, boxes);
    MainWindow(dir, boxes);
    ToolWindows(dir, boxes);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
