// What the tool windows make of their data: CSV records, traced documents
// with their secrets, message rows, and lists that keep only the newest, by
// count and by text.
#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "api/SessionMessages.h"
#include "console/Csv.h"
#include "console/MessageModel.h"
#include "console/MessageText.h"
#include "console/TraceModel.h"
#include "console/XmlText.h"

using namespace pelvane;

// Each case is a list of fields and the line CsvLine must give: fields joined by commas, the line
// ended by CRLF. A field is quoted only when it holds a comma, a quote, a CR or LF, or starts with
// a space, and inner quotes are doubled, so say "hi" becomes "say ""hi""". Non-ASCII text goes
// through unquoted.
TEST(CsvLineTest, QuotesOnlyWhatNeedsIt) {
  struct Case {
    QStringList fields;
    QString line;
  } const cases[] = {
      {{"a", "b"}, "a,b\r\n"},
      {{"", ""}, ",\r\n"},
      {{"1,5"}, "\"1,5\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"two\nlines", "x"}, "\"two\nlines\",x\r\n"},
      {{"cr\r"}, "\"cr\r\"\r\n"},
      {{" padded"}, "\" padded\"\r\n"},
      {{"Grüße ☕"}, "Grüße ☕\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CsvLine(c.fields), c.line) << c.fields.join('|').toStdString();
}

// Fields starting with =, +, -, @ or a tab get a leading apostrophe unless they read as a plain
// number, as -5 and +1.5e3 do. A leading CR gets the apostrophe and is then quoted for its line
// break. Escape, bell and DEL are written as \x plus two upper-case hex digits; "\x1b=1" then
// starts with a backslash, so it gets no apostrophe.
TEST(CsvLineTest, NoFieldActsInTheProgramThatOpensTheFile) {
  struct Case {
    QString field;
    QString written;
  } const cases[] = {
      {"=cmd|'/C calc'!A0", "'=cmd|'/C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-2+3", "'-2+3"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},
      {"-5", "-5"},
      {"+1.5e3", "+1.5e3"},
      {"a=b", "a=b"},
      {"red\x1b[31m", "red\\x1B[31m"},
      {QString("bell\a") + QChar(0x7F), "bell\\x07\\x7F"},
      {"\x1b=1", "\\x1B=1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CsvLine({c.field}), c.written + "\r\n") << c.field.toStdString();
}

// The request holds a Pass with an attribute, a namespaced q:Pass, a Passport that must stay
// visible, and a Pass whose href points at the element with id p. With the flag false, all three
// values and the referenced element show as six asterisks.
TEST(IndentedXmlTest, IndentsAndMasksEveryPassElement) {
  const std::string request =
      R"(<?xml version="1.0"?><e:Envelope xmlns:e="urn:e"><e:Body><Settings>)"
      R"(<User>jo</User><Pass xsi:type="xsd:string">top &amp; secret</Pass>)"
      R"(<q:Pass xmlns:q="urn:q">two</q:Pass><Passport>P1</Passport><Pass href="#p"/>)"
      R"(</Settings><s id="p">three</s></e:Body></e:Envelope>)";
  const QString masked = IndentedXml(request, false);
  // Elements are indented two spaces per level: Envelope at 0, Body at 2, Settings at 4.
  EXPECT_TRUE(masked.contains("\n    <Settings>")) << masked.toStdString();
  EXPECT_TRUE(masked.contains("<Pass xsi:type=\"xsd:string\">******</Pass>"))
      << masked.toStdString();
  EXPECT_TRUE(masked.contains("<q:Pass xmlns:q=\"urn:q\">******</q:Pass>"));
  EXPECT_TRUE(masked.contains("<Passport>P1</Passport>"));
  EXPECT_TRUE(masked.contains("<User>jo</User>"));
  EXPECT_FALSE(masked.contains("secret"));
  EXPECT_FALSE(masked.contains(">two<"));
  EXPECT_TRUE(masked.contains("<s id=\"p\">******</s>")) << masked.toStdString();

  // With the flag true, every value appears as written, entity included.
  const QString shown = IndentedXml(request, true);
  EXPECT_TRUE(shown.contains(">top &amp; secret</Pass>")) << shown.toStdString();
  EXPECT_TRUE(shown.contains(">two</q:Pass>"));
  EXPECT_TRUE(shown.contains(">three</s>"));
}

// A document that fails to parse is neither indented nor given a declaration. Its Pass text is
// still masked when the flag is false, and it comes back unchanged when the flag is true.
TEST(IndentedXmlTest, ADocumentThatDoesNotParseComesAsItWasWithItsPasswordMasked) {
  const std::string broken = "<Body><Pass>hunter2</Pass><User>jo</User>";
  EXPECT_EQ(IndentedXml(broken, false), "<Body><Pass>******</Pass><User>jo</User>");
  EXPECT_EQ(IndentedXml(broken, true), QString::fromStdString(broken));
}

// A trace shows the documents whole, but nothing in them steers the view.
TEST(IndentedXmlTest, DirectionAndControlCharactersShowEscaped) {
  // Parsed documents come back with this declaration line first.
  const QString declaration = "<?xml version=\"1.0\"?>\n";
  EXPECT_EQ(IndentedXml("<a>evil\u202Etxt.exe</a>", true),
            declaration + "<a>evil\\u202etxt.exe</a>");
  // Unparsed text is escaped too, here as \x1b in lower case, unlike the upper-case \x1B of
  // CsvLine.
  EXPECT_EQ(IndentedXml("<a>broken\x1b[2J", true), "<a>broken\\x1b[2J");
  // CRLF inside text becomes a single LF, and nesting adds two spaces per level.
  EXPECT_EQ(IndentedXml("<a>\n<b>one\r\ntwo</b></a>", true),
            declaration + "<a>\n  <b>one\ntwo</b>\n</a>");
}

// An empty and a null Variant both give empty text, and arrays list their items between brackets,
// separated by ", ".
TEST(MessageTextTest, DataOfEveryKind) {
  struct Case {
    Variant value;
    QString text;
  } const cases[] = {
      {Variant(), ""},
      {Variant::null(), ""},
      {Variant::integer(Variant::Type::Int, -42), "-42"},
      {Variant::boolean(true), "true"},
      {Variant::string(u"Küche"), "Küche"},
      {Variant::array({Variant::integer(Variant::Type::Int, 1), Variant::string(u"b")}), "[1, b]"},
  };
  for (const Case& c : cases) EXPECT_EQ(DataText(c.value), c.text) << c.text.toStdString();
}

// MessageRow turns the UTC stamp into local time with milliseconds, shows the name in parentheses
// after the sender ID, and puts a known code before its text.
TEST(MessageTextTest, RowsNameTheSenderAndTheCodeAndShowLocalTime) {
  TIPSMessage m;
  m.TimeStamp = std::make_unique<TXSDateTime>("2026-12-15T07:30:05.250Z");
  m.SenderID = 40001;
  m.Message_ = kMsgVariableWritten;
  m.Data = Variant::real(Variant::Type::Double, 2.5);
  // The expected time is computed the same way, so the test holds in any time zone.
  const QString local = QDateTime::fromString("2026-12-15T07:30:05.250Z", Qt::ISODateWithMs)
                            .toLocalTime()
                            .toString("yyyy-MM-dd HH:mm:ss.zzz");

  TMessageRow named = MessageRow(m, "Outdoor temperature");
  EXPECT_EQ(named.time, local);
  EXPECT_EQ(named.sender, "40001 (Outdoor temperature)");
  EXPECT_EQ(named.message, "10200 variable written");
  EXPECT_EQ(named.data, "2.5");
  EXPECT_FALSE(named.gap);

  // An unknown code shows only its number, and an empty name shows only the ID.
  m.Message_ = 4711;
  EXPECT_EQ(MessageRow(m, "").sender, "40001");
  EXPECT_EQ(MessageRow(m, "").message, "4711");

  // The lost-messages row shows its text without a code, carries the count as data and sets the
  // gap flag.
  m.Message_ = kMsgMessagesLost;
  m.SenderID = 0;
  m.Data = Variant::integer(Variant::Type::Int, 17);
  const TMessageRow lost = MessageRow(m, "");
  EXPECT_EQ(lost.message, "messages lost");
  EXPECT_EQ(lost.data, "17");
  EXPECT_TRUE(lost.gap);
}

namespace {

// Only the message field is set, to from, from+1, … up to from+count-1.
std::vector<TMessageRow> Numbered(int from, int count) {
  std::vector<TMessageRow> rows;
  for (int i = from; i < from + count; ++i) rows.push_back({.message = QString::number(i)});
  return rows;
}

QStringList Messages(const TMessageModel& model) {
  QStringList out;
  for (int row = 0; row < model.rowCount(); ++row) out << model.Row(row).message;
  return out;
}

}  // namespace

// With capacity 4, the oldest rows go first: in {3, 2}, rows 0..4 arrive and 0 is dropped, leaving
// "1 2 3 4". A single batch of 9 keeps 5..8.
TEST(MessageModelTest, KeepsTheNewestRowsUpToItsCapacity) {
  EXPECT_EQ(TMessageModel().Capacity(), 10000);
  struct Case {
    std::vector<int> batches;
    QString kept;
  } const cases[] = {
      {{2, 1}, "0 1 2"}, {{3, 2}, "1 2 3 4"}, {{4, 1}, "1 2 3 4"},
      {{9}, "5 6 7 8"},  {{1, 9}, "6 7 8 9"},
  };
  for (const Case& c : cases) {
    TMessageModel model(nullptr, 4);
    int next = 0;
    for (int count : c.batches) {
      model.Append(Numbered(next, count));
      next += count;
    }
    EXPECT_EQ(Messages(model).join(' '), c.kept) << c.kept.toStdString();
  }
}

namespace {

// The bytes of text the rows of `model` hold, counted from the rows.
std::size_t HeldBytes(const TMessageModel& model) {
  // Counts the characters of all four text fields, and sizeof(QChar) makes each one two bytes, the
  // measure TextSize must match.
  std::size_t chars = 0;
  for (int row = 0; row < model.rowCount(); ++row) {
    const TMessageRow& r = model.Row(row);
    chars += r.time.size() + r.sender.size() + r.message.size() + r.data.size();
  }
  return chars * sizeof(QChar);
}

}  // namespace

// Worked limits with 10-byte rows: 40 fits four rows exactly; 39 keeps three; 30 keeps the newest
// three of five. At 20, a six-row total keeps "04 05". At 5, no row fits, yet the newest one is
// kept.
TEST(MessageModelTest, KeepsTheNewestRowsUpToItsTextCapacity) {
  // Rows of 10 bytes: a message of 2 characters and data of 3.
  const auto rows = [](int from, int count) {
    std::vector<TMessageRow> out;
    for (int i = from; i < from + count; ++i)
      out.push_back({.message = QString::number(i).rightJustified(2, u'0'), .data = "abc"});
    return out;
  };
  struct Case {
    const char* what;
    std::size_t textCapacity;
    std::vector<int> batches;
    QString kept;
  } const cases[] = {
      {"exactly at the limit", 40, {4}, "00 01 02 03"},
      {"one row over it", 39, {4}, "01 02 03"},
      {"the oldest go row by row", 30, {2, 2, 1}, "02 03 04"},
      {"a batch larger than the limit keeps its newest", 20, {1, 5}, "04 05"},
      {"a row larger than the limit stays alone", 5, {3}, "02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMessageModel model(nullptr, 100, c.textCapacity);
    int next = 0;
    for (int count : c.batches) {
      model.Append(rows(next, count));
      next += count;
    }
    EXPECT_EQ(Messages(model).join(' '), c.kept);
    EXPECT_EQ(model.TextSize(), HeldBytes(model));
  }
}

// 100 messages a second of 16 KB data once grew the list by over 300 MB.
TEST(MessageModelTest, AFloodOfLargeMessagesStaysWithinTheTextCapacity) {
  TMessageModel model;
  TIPSMessage m;
  m.SenderID = 40001;
  m.Message_ = kMsgVariableWritten;
  // 16000 characters of data per row. The check below expects 14976 of them to be left out, so
  // 1024 are shown.
  m.Data = Variant::string(std::u16string(16000, u'd'));
  int appended = 0;
  // 200 batches of 100 rows; the text bound and the byte count are checked after every batch.
  for (int second = 0; second < 200; ++second) {
    std::vector<TMessageRow> batch;
    for (int i = 0; i < 100; ++i) {
      TMessageRow row = MessageRow(m, "Outdoor temperature");
      row.time = QString::number(appended++);
      batch.push_back(std::move(row));
    }
    model.Append(std::move(batch));
    ASSERT_LE(model.TextSize(), TMessageModel::kDefaultTextCapacity) << "after " << second << " s";
    ASSERT_EQ(model.TextSize(), HeldBytes(model));
  }
  // The text bound held, not the count; the newest rows stayed.
  EXPECT_LT(model.rowCount(), model.Capacity());
  // Trimming stops close to the bound, within 4096 bytes, rather than emptying the list.
  EXPECT_GT(model.TextSize(), TMessageModel::kDefaultTextCapacity - 4096);
  // The last row holds the last number appended, so trimming only ever removes from the front.
  EXPECT_EQ(model.Row(model.rowCount() - 1).time, QString::number(appended - 1));
  // Each row shows its data cut, saying how much is left out.
  EXPECT_TRUE(model.Row(0).data.endsWith("... (14976 more bytes)")) << model.Row(0).data.size();
}

TEST(MessageModelTest, SavesHeaderAndRowsAsCsv) {
  TMessageModel model;
  model.Append({{"t1", "12 (Living room, left)", "10200 variable written", "say \"hi\""},
                GapRow("session restarted")});
  // Every line ends in CRLF, so splitting leaves an empty string after the last line, making four
  // parts.
  const QStringList lines = model.Csv().split("\r\n");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "Time,SenderID,Message,Data");
  EXPECT_EQ(lines[1], "t1,\"12 (Living room, left)\",10200 variable written,\"say \"\"hi\"\"\"");
  // A gap row has empty fields around its text in the message column.
  EXPECT_TRUE(lines[2].endsWith(",,session restarted,")) << lines[2].toStdString();
  EXPECT_EQ(lines[3], "");
}

TEST(TraceModelTest, KeepsTheNewestExchanges) {
  EXPECT_EQ(TTraceModel::kDefaultCapacity, 1000);
  TTraceModel model(nullptr, 3);
  QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
  for (int i = 0; i < 5; ++i) model.Append({.operation = std::to_string(i)});
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.Record(0).operation, "2");
  EXPECT_EQ(model.Record(2).operation, "4");
  // Five appends at capacity 3 remove two rows, one rowsRemoved signal each.
  EXPECT_EQ(removed.count(), 2);
}
