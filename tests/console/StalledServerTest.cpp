// The console window against a stand-in that answers late or never: the
// window stays alive while a call runs, the user's click ends a background
// refresh instead of being dropped, "Apply" is disabled while the window
// waits for the user's own call, and closing ends the call in flight at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>

#include <functional>
#include <optional>

#include "tests/console/ConsoleWindowFixture.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  std::function<void()> onPaint;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    ++paints;
    if (onPaint) onPaint();
    return false;
  }
};

constexpr char kHour[] = "3600000";

class StalledServerTest : public ConsoleWindowTest {};

}  // namespace

TEST_F(StalledServerTest, WhileTheOpeningStallsTheWindowLivesAndClosingEndsItAtOnce) {
  StartSim({"--inject-delay", kHour, "--inject-op", "GetObjectList"});
  QElapsedTimer clock;
  clock.start();
  Show();
  PaintCounter counter;
  frm_->installEventFilter(&counter);

  // Timers posted to the window's thread fire while the call is in flight.
  int paintsBeforeResize = -1;
  bool waitCursor = false;
  QTimer::singleShot(300, [&] {
    paintsBeforeResize = counter.paints;
    waitCursor =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    frm_->resize(600, 480);
  });
  QSize sizeAfterResize;
  int headerWidth = 0;
  int paintsAfterResize = -1;
  QTimer::singleShot(700, [&] {
    sizeAfterResize = frm_->size();
    headerWidth = frm_->findChild<QWidget*>("Panel1")->width();
    paintsAfterResize = counter.paints;
    frm_->close();
  });

  ASSERT_TRUE(opened_->wait(30000)) << "closing did not end the stalled opening";
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(sizeAfterResize, QSize(600, 480));
  EXPECT_EQ(headerWidth, 600);
  EXPECT_GT(paintsAfterResize, paintsBeforeResize);
  // The aborted call is a silent cancellation: no box, and nothing after it.
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_FALSE(Timer().isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Items("CmbScripts").isEmpty());
}

TEST_F(StalledServerTest, TheWindowIsPaintedBeforeTheOpeningAsksTheServer) {
  StartSim({"--inject-delay", kHour, "--inject-op", "GetObjectList"});
  Show();
  // What the stand-in had been asked when the window was first painted.
  std::optional<std::vector<std::string>> callsAtFirstPaint;
  PaintCounter counter;
  counter.onPaint = [&] {
    if (!callsAtFirstPaint) callsAtFirstPaint = Calls();
  };
  frm_->installEventFilter(&counter);
  // Runs inside the opening's wait: closes once the stand-in has the call.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (!Calls().empty()) frm_->close();
  });
  closer.start(20);
  ASSERT_TRUE(opened_->wait(30000));
  ASSERT_TRUE(callsAtFirstPaint.has_value());
  EXPECT_TRUE(callsAtFirstPaint->empty());
}

TEST_F(StalledServerTest, ClosingDuringAStalledTickEndsItSilently) {
  StartSim({"--inject-delay", kHour, "--inject-op", "GetClients"});
  Open();
  ASSERT_TRUE(boxes_.boxes.empty());
  ASSERT_TRUE(Timer().isActive());
  QTimer::singleShot(300, [&] { Control<QPushButton>("BitBtn1").click(); });

  Tick();  // returns once the close has ended the call
  EXPECT_FALSE(frm_->isVisible());
  EXPECT_FALSE(Timer().isActive());
  EXPECT_TRUE(Items("LBClients").isEmpty());  // not the "not found" line
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(StalledServerTest, DuringARunningApplyTicksAndFurtherAppliesStartNoCall) {
  StartSim({"--inject-delay", "1500", "--inject-op", "SetSettings"});
  Open();
  const std::string id = std::to_string(ModuleID());
  const std::size_t from = Calls(0, 6).size();  // the opening's four, our two

  bool inputHandled = false;
  bool applyEnabledMeanwhile = true;
  QTimer::singleShot(300, [&] {
    applyEnabledMeanwhile = Control<QPushButton>("BtnSetupApply").isEnabled();
    Apply();
    Tick();
    Timer().setInterval(50);  // ticks that fall due meanwhile are skipped, not queued
    inputHandled = true;
  });
  Apply();
  Timer().stop();
  QTest::qWait(300);

  EXPECT_TRUE(inputHandled);
  EXPECT_FALSE(applyEnabledMeanwhile);
  EXPECT_EQ(Calls(from, 1), (std::vector<std::string>{"IIPSQuillfern.SetSettings " + id}));
  EXPECT_TRUE(Items("LBClients").isEmpty());
  EXPECT_TRUE(boxes_.boxes.empty());

  // Once the call has ended, the next tick goes out.
  Tick();
  EXPECT_EQ(Calls(from, 2).back(), "IIPSQuillfern.GetClients " + id);
}

TEST_F(StalledServerTest, ApplyEndsAStalledRefreshAndIsSaved) {
  StartSim({"--inject-delay", "600000", "--inject-op", "GetClients"});
  Open();
  const std::string id = std::to_string(ModuleID());
  const std::size_t from = Calls(0, 6).size();  // the opening's four, our two
  Control<QLineEdit>("EdtSender").setText("during@example.com");

  // Runs inside the refresh's wait: clicks "Apply" once the server has it.
  bool clicked = false;
  const QCursor* cursorDuringRefresh = nullptr;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (clicked || Calls(from).empty()) return;
    clicked = true;
    cursorDuringRefresh = QApplication::overrideCursor();
    Apply();
  });
  clicker.start(20);
  Tick();  // returns once "Apply" has ended the refresh
  clicker.stop();

  ASSERT_TRUE(clicked);
  EXPECT_EQ(cursorDuringRefresh, nullptr);  // the user asked for no refresh
  EXPECT_EQ(Calls(from, 2), (std::vector<std::string>{"IIPSQuillfern.GetClients " + id,
                                                      "IIPSQuillfern.SetSettings " + id}));
  EXPECT_EQ(Module()->GetSettings()->Sender, u"during@example.com");
  EXPECT_TRUE(boxes_.boxes.empty());
  // An ended refresh is no failure: the list is as it was, and the next
  // tick comes as usual.
  EXPECT_TRUE(Items("LBClients").isEmpty());
  EXPECT_TRUE(Timer().isActive());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Control<QPushButton>("BtnSetupApply").isEnabled());
}

TEST_F(StalledServerTest, WhileTheSettingsAreReadThePagesTakeNoInput) {
  StartSim({"--inject-delay", kHour, "--inject-op", "GetSettings"});
  Show();
  struct Seen {
    QStringList editable;  // inputs that took input
    bool applyEnabled = true;
    bool waitCursor = false;
    QString line;
  };
  std::optional<Seen> seen;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (seen) return;
    const std::vector<std::string> calls = Calls();
    if (calls.empty() || !calls.back().starts_with("IIPSQuillfern.GetSettings")) return;
    seen.emplace();
    for (auto* edit : frm_->findChildren<QLineEdit*>())
      if (edit->parentWidget()->inherits("QComboBox") ? edit->isEnabled() : !edit->isReadOnly())
        seen->editable << edit->objectName();
    for (const char* name : {"CBUsePOP3", "CmbScripts"})
      if (Control<QWidget>(name).isEnabled()) seen->editable << name;
    seen->applyEnabled = Control<QPushButton>("BtnSetupApply").isEnabled();
    seen->waitCursor =
        QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    seen->line = Control<QLabel>("LblConnection").text();
    // What the user tries meanwhile changes nothing and sends nothing.
    QTest::keyClicks(&Control<QLineEdit>("EdtSender"), "typed");
    Apply();
    frm_->close();
  });
  watcher.start(20);
  ASSERT_TRUE(opened_->wait(30000));
  watcher.stop();

  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->editable, QStringList());
  EXPECT_FALSE(seen->applyEnabled);
  EXPECT_TRUE(seen->waitCursor);
  EXPECT_EQ(seen->line, QString("Connecting to 127.0.0.1:%1...").arg(ServerPort));
  EXPECT_EQ(Text("EdtSender"), "");
  for (const std::string& call : Calls()) EXPECT_FALSE(call.starts_with("IIPSQuillfern.Set"));
  // Once the opening has ended, everything takes input again.
  EXPECT_FALSE(Control<QLineEdit>("EdtSender").isReadOnly());
  EXPECT_TRUE(Control<QComboBox>("CmbScripts").isEnabled());
  EXPECT_TRUE(Control<QPushButton>("BtnSetupApply").isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
