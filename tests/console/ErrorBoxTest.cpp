// The standard error box: its text, its caption, the silent cancellation,
// errors that escape an event handler without stopping the event loop, and a
// box that fits the screen whatever its text.
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "api/soap/Errors.h"
#include "console/ErrorBox.h"
#include "console/ErrorDialog.h"
#include "tests/support/gui/ErrorBoxCapture.h"

using namespace pelvane;

namespace {

struct TextCase {
  const char16_t* message;
  const char16_t* shown;
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << '"' << QString::fromUtf16(c.message).toStdString() << '"';
}

class ErrorBoxTextTest : public ::testing::TestWithParam<TextCase> {};

// An object whose event handler fails, outside any guard of ours.
class FailingObject : public QObject {
 public:
  int handled = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++handled;
    throw ESOAPHTTPException("Verbindung abgelehnt");
  }
};

}  // namespace

TEST_P(ErrorBoxTextTest, DotIsAddedOnlyAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(ErrorBoxText(QString::fromUtf16(GetParam().message)),
            QString::fromUtf16(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Texts, ErrorBoxTextTest,
                         ::testing::Values(TextCase{u"Server not found", u"Server not found."},
                                           TextCase{u"Already ends.", u"Already ends."},
                                           TextCase{u"Warning!",
                                                    u"Warning!"},  // '!' sorts before '.'
                                           TextCase{u"(see log)", u"(see log)"},  // so does ')'
                                           TextCase{u"path /", u"path /."},       // '/' sorts after
                                           TextCase{u"Port 25", u"Port 25."},  // digits sort after
                                           TextCase{u"'x' ist kein gültiger Integerwert",
                                                    u"'x' ist kein gültiger Integerwert."},
                                           TextCase{u"Grüße", u"Grüße."}, TextCase{u"", u""}));

TEST(ErrorBoxTest, ShowsTheTextWithTheApplicationTitleAndDropsACancellation) {
  test::ErrorBoxCapture capture;
  QWidget owner;
  Guarded(&owner, [] { throw ERemotableException("Instanz #0 ist keine Quillfern-Instanz"); });
  Guarded([] { throw EAbort(); });
  Guarded([] { throw std::runtime_error("Ungültige URL"); });
  Guarded([] { throw 42; });

  ASSERT_EQ(capture.boxes.size(), 3u);
  // The application object gives every box the application's title.
  EXPECT_EQ(capture.boxes[0].caption, QStringLiteral("Quillfern Pelvane"));
  EXPECT_EQ(capture.boxes[0].parent, &owner);
  EXPECT_EQ(capture.boxes[1].parent, nullptr);
  EXPECT_EQ(capture.boxes[0].text, QStringLiteral("Instanz #0 ist keine Quillfern-Instanz."));
  EXPECT_EQ(capture.boxes[1].text, QStringLiteral("Ungültige URL."));
  EXPECT_FALSE(capture.boxes[2].text.isEmpty());
}

// A fault text of megabytes once held the window for minutes while the box
// laid it out.
TEST(ErrorBoxTest, AHugeServerTextIsCutSayingHowMuchIsLeftOut) {
  test::ErrorBoxCapture capture;
  // "ä" is two bytes: a cut after 1024 bytes would fall inside the last one.
  std::string fault = "x";
  for (int i = 0; i < 512; ++i) fault += "ä";
  fault += std::string(10 << 20, 'f');
  Guarded([&] { throw ERemotableException(fault); });
  ASSERT_EQ(capture.boxes.size(), 1u);
  const QString expected = QStringLiteral("x") + QString(511, u'ä') + "... (" +
                           QString::number(fault.size() - 1023) + " more bytes)";
  EXPECT_EQ(capture.boxes[0].text.toStdString(), expected.toStdString());
}

TEST(ErrorBoxTest, AnErrorEscapingAnEventHandlerIsShownAndTheLoopGoesOn) {
  test::ErrorBoxCapture capture;
  FailingObject object;
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::sendPostedEvents(&object);

  EXPECT_EQ(object.handled, 2);
  ASSERT_EQ(capture.boxes.size(), 2u);
  EXPECT_EQ(capture.boxes[0].text, QStringLiteral("Verbindung abgelehnt."));
}

// A text cut at 1 KiB can still be hundreds of short lines: the box once grew
// taller than the screen, its OK button below the edge.
TEST(ErrorBoxTest, TheBoxStaysOnTheScreenAndItsTextScrolls) {
  std::string manyLines;
  for (int i = 0; i < 5000; ++i) manyLines += "x\n";
  struct Case {
    const char* what;
    std::string text;
    bool scrolls;
  } const cases[] = {
      {"one line", "Verbindung abgelehnt", false},
      {"5,000 short lines", manyLines, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget owner;
    owner.show();
    struct Seen {
      QRect free, frame, ok;
      bool okVisible = false;
      int scrollRange = -1;
      QString caption, message;
      bool icon = false;
    } seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<TErrorDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      QPushButton& ok = *box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
      seen = {box->screen()->availableGeometry(),
              box->frameGeometry(),
              QRect(ok.mapToGlobal(QPoint()), ok.size()),
              ok.isVisible(),
              box->findChild<QScrollArea*>()->verticalScrollBar()->maximum(),
              box->windowTitle(),
              box->Message(),
              !box->findChild<QLabel*>("LblIcon")->pixmap().isNull()};
      ok.click();
    });
    answer.start(10);
    Guarded(&owner, [&] { throw ERemotableException(c.text); });
    EXPECT_EQ(seen.caption, "Quillfern Pelvane");
    EXPECT_TRUE(seen.icon);
    EXPECT_EQ(seen.message,
              ErrorBoxText(ErrorMessage(std::make_exception_ptr(ERemotableException(c.text)))));
    EXPECT_TRUE(seen.okVisible);
    EXPECT_TRUE(seen.free.contains(seen.frame))
        << "screen " << seen.free.height() << " high, box " << seen.frame.height();
    EXPECT_TRUE(seen.free.contains(seen.ok));
    EXPECT_EQ(seen.scrollRange > 0, c.scrolls) << seen.scrollRange;
  }
}
