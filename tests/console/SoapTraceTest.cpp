// The "SOAP Messages" window against the stand-in: what the main window's
// calls leave in it, and the password it hides.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTableView>

#include "api/soap/Errors.h"
#include "api/soap/Trace.h"
#include "console/FSoapTrace.h"
#include "console/TraceModel.h"
#include "tests/console/ConsoleWindowFixture.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// Typed into EdtPass; it must show in the request only once secrets are shown.
constexpr char kPassword[] = "Tr4ce-Secret";

class SoapTraceTest : public ConsoleWindowTest {
 protected:
  // Opens the trace window the way a user does: Ctrl+T on the main window.
  TfrmSoapTrace& OpenTrace() {
    // The main window is made active first so the Ctrl+T click reaches it; the trace window is
    // then found as the visible TfrmSoapTrace among top-level widgets.
    QApplication::setActiveWindow(frm_.get());
    QTest::keyClick(frm_.get(), Qt::Key_T, Qt::ControlModifier);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* trace = qobject_cast<TfrmSoapTrace*>(w); trace && trace->isVisible()) return *trace;
    throw std::runtime_error("Ctrl+T opened no trace window");
  }

  static QTableView& Grid(TfrmSoapTrace& trace) {
    return *trace.findChild<QTableView*>("GridExchanges");
  }
  // The rows whose operation is `operation`.
  static QList<int> Rows(TfrmSoapTrace& trace, const QString& operation) {
    // Scans every row and collects those whose operation cell matches exactly.
    QAbstractItemModel& model = *Grid(trace).model();
    QList<int> rows;
    for (int row = 0; row < model.rowCount(); ++row)
      if (model.index(row, TTraceModel::colOperation).data().toString() == operation) rows << row;
    return rows;
  }
  static QString Memo(TfrmSoapTrace& trace, const char* name) {
    return trace.findChild<QPlainTextEdit*>(name)->toPlainText();
  }
  // Lets the records that worker threads posted reach the window.
  static void Deliver() {
    // Several rounds of event processing, since one pass may not deliver every record posted from
    // another thread.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace

TEST_F(SoapTraceTest, AnApplyShowsOneSetSettingsExchangeWithBothDocumentsAndAMaskedPassword) {
  StartSim();
  Open();
  ASSERT_TRUE(boxes_.boxes.empty());
  // Stopping the refresh timer keeps its periodic calls out, so the Apply's exchange is the only
  // row.
  Timer().stop();  // only the Apply's calls
  // Tracing is off until the window opens and off again once it closes.
  EXPECT_FALSE(TraceOn()) << "tracing runs before the window opens";
  TfrmSoapTrace& trace = OpenTrace();
  EXPECT_TRUE(TraceOn());

  Control<QLineEdit>("EdtPass").setText(kPassword);
  Apply();
  Deliver();
  ASSERT_TRUE(boxes_.boxes.empty());
  const QList<int> rows = Rows(trace, "IIPSQuillfern.SetSettings");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(Grid(trace).model()->rowCount(), 1) << "calls other than the Apply were traced";

  const QAbstractItemModel& model = *Grid(trace).model();
  const auto cell = [&](int column) { return model.index(rows[0], column).data().toString(); };
  EXPECT_EQ(cell(TTraceModel::colStatus), "200");
  EXPECT_EQ(cell(TTraceModel::colOutcome), "Result");
  EXPECT_NE(cell(TTraceModel::colSent), "0");
  EXPECT_NE(cell(TTraceModel::colReceived), "0");

  Grid(trace).selectRow(rows[0]);
  const QString request = Memo(trace, "MemoRequest");
  const QString answer = Memo(trace, "MemoAnswer");
  EXPECT_TRUE(request.contains("SetSettings")) << request.toStdString();
  // By default the password element shows as six asterisks, and the request document is shown
  // indented.
  EXPECT_TRUE(request.contains(">******</Pass>")) << request.toStdString();
  EXPECT_FALSE(request.contains(kPassword));
  EXPECT_TRUE(request.contains("\n  <")) << "the request is not indented";
  EXPECT_TRUE(answer.contains("SetSettingsResponse")) << answer.toStdString();

  // Checking CBShowSecrets reveals the real password, and the server's stored settings hold it, so
  // the masking is in the display only.
  trace.findChild<QCheckBox*>("CBShowSecrets")->setChecked(true);
  EXPECT_TRUE(Memo(trace, "MemoRequest").contains(QString(">") + kPassword + "</Pass>"));
  EXPECT_NE(ServerSettings().find(std::string("Pass=") + kPassword), std::string::npos);

  // Closed, it traces nothing more.
  trace.close();
  EXPECT_FALSE(TraceOn());
  // A second Apply after closing adds no row: still one SetSettings exchange.
  Apply();
  Deliver();
  EXPECT_EQ(Rows(trace, "IIPSQuillfern.SetSettings").size(), 1);
}

TEST_F(SoapTraceTest, FaultsAndTransportErrorsAreTracedAsSuch) {
  StartSim({"--inject-status", "503", "--inject-op", "SetSettings"});
  Open();
  Timer().stop();
  TfrmSoapTrace& trace = OpenTrace();
  Apply();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  const auto server = TIPSKernel().GetSOAPServer();
  // An unknown session ID makes the server answer a SOAP fault with status 500.
  EXPECT_THROW(server->GetSessionMessages(u"no such session"), ERemotableException);
  sim_->stop();
  Tick();  // the clients list, with nobody listening
  Deliver();
  const QAbstractItemModel& model = *Grid(trace).model();
  const auto cell = [&](int row, int column) { return model.index(row, column).data().toString(); };
  // Exactly three rows, in the order the calls were made.
  ASSERT_EQ(model.rowCount(), 3);
  struct Row {
    const char* operation;
    const char* status;
    const char* outcome;
  } const expected[] = {
      {"IIPSQuillfern.SetSettings", "503", "Transport error: "},
      {"IIPSSOAPServer.GetSessionMessages", "500", "SOAP fault: "},
      {"IIPSQuillfern.GetClients", "", "Transport error: "},
  };
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(cell(row, TTraceModel::colOperation), expected[row].operation);
    EXPECT_EQ(cell(row, TTraceModel::colStatus), expected[row].status);
    EXPECT_TRUE(cell(row, TTraceModel::colOutcome).startsWith(expected[row].outcome))
        << cell(row, TTraceModel::colOutcome).toStdString();
  }
  trace.close();
}
