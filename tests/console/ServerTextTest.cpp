// What a server chose to send, wherever the console shows it: cut, so that a
// text of megabytes cannot hold the window, and escaped, so that it cannot
// reorder or steer what shows it.
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "api/UIPSKernel.h"
#include "api/soap/Errors.h"
#include "api/soap/ShownText.h"
#include "api/soap/Text.h"
#include "console/ErrorBox.h"
#include "console/FMessageReader.h"
#include "console/MessageModel.h"
#include "console/MessageText.h"
#include "console/ModuleLookup.h"
#include "console/PasswordDialog.h"
#include "console/TraceModel.h"
#include "console/TrustServerDialog.h"
#include "tests/cli/SessionAnswers.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/gui/ErrorBoxCapture.h"

using namespace pelvane;
using namespace pelvane::test;

namespace {

// Whether `shown` holds a character that steers what shows it; line feeds
// and tabs count only where the text is one line.
bool Steers(const QString& shown, bool oneLine) {
  for (const char32_t c : shown.toUcs4())
    if (IsSteeringCharacter(c) && (oneLine || (c != U'\n' && c != U'\t'))) return true;
  return false;
}

struct TextCase {
  const char* what;
  std::string sent;
  const char* line;   // shown on one line
  const char* lines;  // shown in a box of several lines
};

const TextCase kCases[] = {
    {"right-to-left override", "evil\u202Etxt.exe", "evil\\u202etxt.exe", "evil\\u202etxt.exe"},
    {"escape sequence", "red\x1b[31m alarm", "red\\x1b[31m alarm", "red\\x1b[31m alarm"},
    {"bell", "ding\x07", "ding\\x07", "ding\\x07"},
    {"isolates and marks", "a\u2067b\u2069\u200Fc", "a\\u2067b\\u2069\\u200fc",
     "a\\u2067b\\u2069\\u200fc"},
    {"a forged second line", "failed\nSaved at 10:00", "failed\\x0aSaved at 10:00",
     "failed\nSaved at 10:00"},
};

// One place that shows a server's text: it is given the text as the server
// sent it and answers what it shows.
struct Place {
  const char* where;
  bool oneLine;
  std::function<QString(const std::string&)> show;
};

// The row of a message from `sender` carrying `data`.
TMessageRow Row(const QString& sender, const std::string& data) {
  TIPSMessage m;
  m.SenderID = 40001;
  m.Message_ = 10200;
  m.Data = Variant::string(fromUtf8(data));
  return MessageRow(m, sender);
}

QString GridCell(const TMessageRow& row, int column) {
  TMessageModel model;
  model.Append({row});
  return model.index(0, column).data().toString();
}

QString OutcomeCell(const std::string& fault) {
  TTraceModel model;
  model.Append({.answer = "<fault/>", .outcome = TTraceRecord::Outcome::Fault, .error = fault});
  return model.index(0, TTraceModel::colOutcome).data().toString();
}

const Place kPlaces[] = {
    {"error box", false,
     [](const std::string& text) {
       ErrorBoxCapture capture;
       Guarded([&] { throw ERemotableException(text); });
       return capture.boxes.at(0).text;
     }},
    {"message grid, data", true,
     [](const std::string& text) { return GridCell(Row("", text), TMessageModel::colData); }},
    {"message grid, sender", true,
     [](const std::string& text) {
       return GridCell(Row(QString::fromStdString(text), ""),
                       TMessageModel::colSender)
           .sliced(7)  // "40001 (" ... ")"
           .chopped(1);
     }},
    {"SOAP trace table", true,
     [](const std::string& text) { return OutcomeCell(text).sliced(12); }},  // "SOAP fault: "
    {"certificate subject", true,
     [](const std::string& text) {
       TfrmTrustServer dialog(ParseServerTarget("https://127.0.0.1:3774"),
                              {.subject = text, .fingerprint = "AB:CD"});
       return dialog.findChild<QLabel*>("LblSubject")->text();
     }},
    {"script entry", true,
     [](const std::string& text) {
       return ScriptEntry(12, QString::fromStdString(text).toStdU16String()).sliced(5);  // "12 - "
     }},
    {"password realm", true,
     [](const std::string& text) {
       TfrmServerPassword dialog(
           {.hostPort = "127.0.0.1:3774", .realm = QString::fromStdString(text)});
       return dialog.findChild<QLabel*>("LblRealm")->text().sliced(7);  // "Realm: "
     }},
};

}  // namespace

TEST(ServerTextTest, ControlAndDirectionCharactersShowEscapedEverywhere) {
  for (const Place& place : kPlaces) {
    for (const TextCase& c : kCases) {
      SCOPED_TRACE(std::string(place.where) + ": " + c.what);
      const QString shown = place.show(c.sent);
      const QString expected = QString::fromUtf8(place.oneLine ? c.line : c.lines);
      // A box adds its full stop.
      EXPECT_EQ(shown, place.oneLine ? expected : ErrorBoxText(expected));
      EXPECT_FALSE(Steers(shown, place.oneLine)) << shown.toStdString();
    }
  }
}

TEST(ServerTextTest, ALabelShowsTheSubjectAsTextNotMarkup) {
  TfrmTrustServer dialog(ParseServerTarget("https://127.0.0.1:3774"),
                         {.subject = "CN=<b>Your bank</b>", .fingerprint = "AB:CD"});
  EXPECT_EQ(dialog.findChild<QLabel*>("LblSubject")->textFormat(), Qt::PlainText);
}

// A fault of 2 MB once took the trace window 4.7 to 11 s to answer: its
// table shortened the whole text at every paint.
TEST(ServerTextTest, TheTraceTableShowsAHugeFaultCut) {
  std::string fault = "\u202E";
  fault += std::string(2 << 20, 'f');
  const QString cell = OutcomeCell(fault);
  const QString expected = "SOAP fault: \\u202e" + QString(1021, u'f') + "... (" +
                           QString::number(fault.size() - 1024) + " more bytes)";
  EXPECT_EQ(cell, expected);
}

namespace {

// The message reader against a server that answers with the faults a test
// gives it.
class FaultingServerTest : public ::testing::Test {
 protected:
  FaultingServerTest() {
    server_.Start();
    ServerHost = "127.0.0.1";
    ServerPort = server_.Port();
  }

  // What the reader's status line and its tooltip show after its first call
  // fails with `fault`.
  std::pair<QString, QString> Status(const std::string& fault) {
    // The first poll makes one call, to start a session.
    server_.Enqueue({.status = 500,
                     .reason = "Internal Server Error",
                     .body = kXmlDeclaration + kEnvelopeOpen +
                             "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</"
                             "faultcode><faultstring>" +
                             fault +
                             "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></"
                             "SOAP-ENV:Envelope>"});
    TfrmMessageReader reader;
    QSignalSpy polled(&reader, &TfrmMessageReader::Polled);
    reader.show();
    EXPECT_TRUE(WaitFor([&] {
      QCoreApplication::processEvents();
      return polled.count() > 0;
    }));
    const QLabel& status = *reader.findChild<QLabel*>("LblStatus");
    return {status.text(), status.toolTip()};
  }

  TestHttpServer server_;
  ErrorBoxCapture boxes_;
};

}  // namespace

TEST_F(FaultingServerTest, TheStatusLineAndItsTooltipShowAFaultEscaped) {
  for (const TextCase& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto [line, tooltip] = Status(c.sent);
    EXPECT_EQ(tooltip, QString::fromUtf8(c.line));
    EXPECT_FALSE(line.isEmpty());
    EXPECT_TRUE(tooltip.startsWith(line.chopped(1))) << line.toStdString();  // elided or whole
    EXPECT_FALSE(Steers(line, true)) << line.toStdString();
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

// With "Messages" open, a fault of 2 MB once held the window for a second:
// the status line took the whole text.
TEST_F(FaultingServerTest, TheStatusLineShowsAHugeFaultCut) {
  const std::string fault = "\x1b" + std::string(2 << 20, 'f');
  const auto [line, tooltip] = Status(fault);
  EXPECT_EQ(tooltip, "\\x1b" + QString(1023, u'f') + "... (" +
                         QString::number(fault.size() - 1024) + " more bytes)");
  EXPECT_LE(line.size(), tooltip.size());
}
