// Takes the README's pictures of the tool windows, headless, against a
// stand-in given by its port: tool_window_screenshots PORT DIR.
#include <QEventLoop>
#include <QTableView>
#include <QTimer>

#include <cstdio>

#include "Application.h"
#include "FMessageReader.h"
#include "FSoapTrace.h"
#include "TraceModel.h"
#include "UIPSKernel.h"
#include "UIPSQuillfern.h"
#include "soap/Errors.h"

using namespace pelvane;

namespace {

void Run(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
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

void Save(QWidget& form, const QString& path) {
  if (!form.grab().save(path)) throw Exception("cannot write " + path.toStdString());
  std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PORT DIR\n", argv[0]);
    return 2;
  }
  ServerHost = "127.0.0.1";
  ServerPort = std::atoi(argv[1]);
  const QString dir = QString::fromLocal8Bit(argv[2]);
  try {
    TfrmSoapTrace trace;
    trace.show();
    MakeCalls();
    Run(200);
    auto& grid = *trace.findChild<QTableView*>("GridExchanges");
    for (int row = 0; row < grid.model()->rowCount(); ++row)
      if (grid.model()->index(row, TTraceModel::colOperation).data() == "IIPSQuillfern.SetSettings")
        grid.selectRow(row);
    Save(trace, dir + "/soap-trace.png");
    trace.close();

    TfrmMessageReader reader;
    reader.show();
    Run(1500);
    MakeCalls();  // a "settings applied" among the demo's writes
    Run(3500);
    Save(reader, dir + "/message-reader.png");
    reader.close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
