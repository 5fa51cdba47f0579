// The message reader against the stand-in writing its demo variable once a
// second: rows, filters, a server that restarts, and closing during a poll
// that never ends.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>

#include "api/SessionMessages.h"
#include "console/FMessageReader.h"
#include "tests/console/ConsoleWindowFixture.h"
#include "tests/support/TestDirectory.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

constexpr char kOutdoor[] = "40001 (Outdoor temperature)";
constexpr char kWritten[] = "10200 variable written";
constexpr char kApplied[] = "10300 settings applied";

class MessageReaderTest : public ConsoleWindowTest {
 protected:
  void TearDown() override { reader_.reset(); }

  TfrmMessageReader& ShowReader() {
    reader_ = std::make_unique<TfrmMessageReader>();
    reader_->show();
    return *reader_;
  }

  template <class W>
  W& ReaderControl(const char* name) {
    W* control = reader_->findChild<W*>(name);
    if (!control) throw std::runtime_error(std::string("no control ") + name);
    return *control;
  }

  struct Row {
    QString sender, message;
  };
  std::vector<Row> Rows() {
    const QAbstractItemModel& model = *ReaderControl<QTableView>("GridMessages").model();
    std::vector<Row> rows;
    for (int r = 0; r < model.rowCount(); ++r)
      rows.push_back({model.index(r, 1).data().toString(), model.index(r, 2).data().toString()});
    return rows;
  }
  // The index of the first row from `from` on with this message, or -1.
  int Find(const QString& message, int from = 0) {
    const std::vector<Row> rows = Rows();
    for (int r = from; r < static_cast<int>(rows.size()); ++r)
      if (rows[r].message == message) return r;
    return -1;
  }

  // Runs the event loop until `done` holds; false when it does not within
  // a generous bound.
  static bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > 30000) return false;
      QTest::qWait(50);
    }
    return true;
  }
  // Waits for `n` more polls to end, so that a change made before is in force.
  void Polls(int n) {
    QSignalSpy polled(reader_.get(), &TfrmMessageReader::Polled);
    ASSERT_TRUE(WaitFor([&] { return polled.count() >= n; }));
  }

  void ApplySettingsAsAnotherClient() { Module()->SetSettings(Settings(u"", 25, 5).get()); }

  std::unique_ptr<TfrmMessageReader> reader_;
};

}  // namespace

TEST_F(MessageReaderTest, RowsArriveAndAnIncludeFilterShowsOnlyItsSender) {
  StartSim({"--demo-messages", "--inject-delay", "700", "--inject-op", "StartSession"});
  ShowReader();
  // While the session starts, the box says so. The probe runs inside the
  // start's wait, as a timer does.
  QString waiting;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    if (QLabel& box = ReaderControl<QLabel>("WaitBox"); box.isVisible()) waiting = box.text();
  });
  probe.start(20);
  ASSERT_TRUE(WaitFor([&] { return Find(kWritten) >= 0; }));
  probe.stop();
  EXPECT_EQ(waiting, kWaitingText);
  EXPECT_FALSE(ReaderControl<QLabel>("WaitBox").isVisible());
  EXPECT_EQ(Rows()[Find(kWritten)].sender, kOutdoor);

  // Without filters every message shows, the module's own included.
  ApplySettingsAsAnotherClient();
  ASSERT_TRUE(WaitFor([&] { return Find(kApplied) >= 0; }));

  ReaderControl<QComboBox>("CmbFilterType").setCurrentIndex(ftIncludeFilter);
  ReaderControl<QSpinBox>("EdtSenderID").setValue(kDemoMessageVariable);
  QTest::mouseClick(&ReaderControl<QPushButton>("BtnAddFilter"), Qt::LeftButton);
  Polls(2);
  QTest::mouseClick(&ReaderControl<QPushButton>("BtnClear"), Qt::LeftButton);
  ASSERT_TRUE(Rows().empty());

  ApplySettingsAsAnotherClient();
  // The session keeps the order of its messages. Of the writes shown after
  // the clear, at most two were queued before the settings were applied, so
  // with four of them the settings' message has had its turn.
  ASSERT_TRUE(WaitFor([&] { return Rows().size() >= 4; }));
  for (const Row& row : Rows()) {
    EXPECT_EQ(row.sender, kOutdoor);
    EXPECT_EQ(row.message, kWritten);
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(MessageReaderTest, ARestartedServerGivesASessionRestartedRowAndRowsAfterIt) {
  StartSim({"--demo-messages"});
  ShowReader();
  ASSERT_TRUE(WaitFor([&] { return Find(kWritten) >= 0; }));
  const int port = sim_->port();
  sim_->stop();
  // The outage shows as one line, not as boxes.
  ASSERT_TRUE(WaitFor([&] { return !ReaderControl<QLabel>("LblStatus").text().isEmpty(); }));
  Polls(2);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_EQ(Find(kSessionRestarted), -1);

  sim_.reset();
  StartSim({"--demo-messages", "--port", std::to_string(port)});
  ASSERT_TRUE(WaitFor([&] {
    const int gap = Find(kSessionRestarted);
    return gap >= 0 && Find(kWritten, gap) > gap;
  }));
  EXPECT_EQ(ReaderControl<QLabel>("LblStatus").text(), "");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(MessageReaderTest, ClosingDuringAStalledPollEndsItAtOnce) {
  StartSim({"--inject-delay", "3600000", "--inject-op", "GetSessionMessages"});
  ShowReader();
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    const std::vector<std::string> calls = Calls();
    if (std::find(calls.begin(), calls.end(), "IIPSSOAPServer.GetSessionMessages none") !=
        calls.end())
      reader_->close();
  });
  closer.start(20);
  QElapsedTimer clock;
  clock.start();
  reader_->PollNow();  // returns once the close has ended the call
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_FALSE(reader_->isVisible());
  EXPECT_FALSE(ReaderControl<QTimer>("PollTimer").isActive());
  EXPECT_EQ(ReaderControl<QLabel>("LblStatus").text(), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(MessageReaderTest, CtrlMAndTheHeaderMenuOpenTheToolWindows) {
  ServerHost = "127.0.0.1";
  ServerPort = UnusedLoopbackPort();
  Open();
  ASSERT_EQ(boxes_.boxes.size(), 1u);  // nobody answers the opening
  QWidget& header = Control<QWidget>("Panel1");
  EXPECT_EQ(header.contextMenuPolicy(), Qt::ActionsContextMenu);
  QStringList menu;
  for (const QAction* a : header.actions())
    if (!a->isSeparator()) menu << a->text() + " " + a->shortcut().toString();
  EXPECT_EQ(menu, (QStringList{"&Reload F5", "&Messages... Ctrl+M", "&SOAP Messages... Ctrl+T"}));

  QApplication::setActiveWindow(frm_.get());
  QTest::keyClick(frm_.get(), Qt::Key_M, Qt::ControlModifier);
  TfrmMessageReader* opened = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* r = qobject_cast<TfrmMessageReader*>(w); r && r->isVisible()) opened = r;
  ASSERT_NE(opened, nullptr);
  // Closing the main window closes its tool windows.
  frm_->close();
  EXPECT_FALSE(opened->isVisible());
}

TEST_F(MessageReaderTest, AFilterChangeThatCanLoseMessagesLeavesAMarkedRow) {
  StartSim({"--demo-messages"});
  ShowReader();
  ASSERT_TRUE(WaitFor([&] { return Find(kWritten) >= 0; }));
  const TMessageModel& model = *reader_->findChild<TMessageModel*>();
  struct Case {
    const char* change;
    std::function<void()> make;
    bool marked;
  } const cases[] = {
      {"a filter added to an exclude session",
       [&] {
         ReaderControl<QSpinBox>("EdtSenderID").setValue(1);
         QTest::mouseClick(&ReaderControl<QPushButton>("BtnAddFilter"), Qt::LeftButton);
       },
       false},
      {"the type changed: a new session",
       [&] { ReaderControl<QComboBox>("CmbFilterType").setCurrentIndex(ftIncludeFilter); }, true},
      {"a filter added to an include session",
       [&] {
         ReaderControl<QSpinBox>("EdtSenderID").setValue(kDemoMessageVariable);
         QTest::mouseClick(&ReaderControl<QPushButton>("BtnAddFilter"), Qt::LeftButton);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    QTest::mouseClick(&ReaderControl<QPushButton>("BtnClear"), Qt::LeftButton);
    c.make();
    Polls(2);
    const int mark = Find(kFilterChanged);
    EXPECT_EQ(mark >= 0, c.marked);
    if (mark >= 0) {
      EXPECT_TRUE(model.Row(mark).gap);
    }
  }
  // What the include filter passes comes after the mark.
  ASSERT_TRUE(WaitFor([&] { return Find(kWritten, Find(kFilterChanged)) >= 0; }));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(MessageReaderTest, SaveAsCsvAddsTheExtensionAndShowsAFailureInABox) {
  ServerHost = "127.0.0.1";
  ServerPort = UnusedLoopbackPort();
  reader_ = std::make_unique<TfrmMessageReader>();
  reader_->findChild<TMessageModel*>()->Append(
      {{"2026-01-01 10:00:00.000", "40001 (Outdoor temperature)", "10200 variable written",
        "21.5, \"warm\""}});
  const TestDirectory dir("pelvane-csv");
  QString typed;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Typed into the name field as a user does: selectFile() leaves the field
    // as it is while it has the focus, and the dialog would wait for ever.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
      ADD_FAILURE() << "the save dialog has no name field";
      dialog->reject();
      return;
    }
    name->setText(typed);
    static_cast<QDialog*>(dialog)->accept();  // as its Save button does
  });
  answer.start(10);
  const auto save = [&](const QString& path) {
    typed = path;
    QTest::mouseClick(&ReaderControl<QPushButton>("BtnSave"), Qt::LeftButton);
  };
  const QString folder = QString::fromStdString(dir.path().string()) + "/";
  struct Case {
    const char* typed;
    const char* written;
  } const cases[] = {
      {"messages", "messages.csv"},
      {"messages.txt", "messages.txt"},
      {"week.2.csv", "week.2.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    save(folder + c.typed);
    QFile file(folder + c.written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), reader_->findChild<TMessageModel*>()->Csv());
  }
  EXPECT_FALSE(QFile::exists(folder + "messages")) << "saved without the extension";
  EXPECT_TRUE(boxes_.boxes.empty());

  // A folder nobody can write to, not even root: it is a file.
  QFile(folder + "plain").open(QIODevice::WriteOnly);
  save(folder + "plain/messages");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].caption, "Quillfern Pelvane");
  EXPECT_TRUE(boxes_.boxes[0].text.startsWith("Could not save " + folder + "plain/messages.csv: "))
      << boxes_.boxes[0].text.toStdString();
  EXPECT_EQ(boxes_.boxes[0].parent, reader_.get());
  EXPECT_EQ(ReaderControl<QLabel>("LblStatus").text(), "");
}
