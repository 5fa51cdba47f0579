// Answers written to hurt the reader: none may expand entities, touch files,
// exhaust the stack, loop, or make the work grow faster than the answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "api/UIPSModuleLoader.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSVariableManager.h"
#include "api/soap/Errors.h"
#include "tests/api/soap/AnswerTestSupport.h"
#include "tests/support/AmplifyingAnswers.h"

namespace pelvane {
namespace {

using test::answerFile;
using test::answerOf;
using test::decode;
using test::envelope;
using test::errorOf;

constexpr const char* kNoDtd = "Ungültige SOAP-Antwort: DTD nicht erlaubt";
constexpr const char* kTooDeep = "Ungültige SOAP-Antwort: Verschachtelung zu tief";
constexpr const char* kTooMany = "Ungültige SOAP-Antwort: zu viele Werte durch Mehrfachverweise";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(HostileAnswers, EntityDeclarationsAreNeverExpanded) {
  std::u16string name = u"unchanged";
  EXPECT_EQ(errorOf<ESOAPDomConvertError>([&] {
              name = decode<std::u16string>("IIPSObjectManager", "GetName",
                                            answerFile("entity_expansion.xml"));
            }),
            kNoDtd);
  EXPECT_EQ(name, u"unchanged");
}

TEST(HostileAnswers, ExternalEntitiesReadNoFile) {
  const auto secret = std::filesystem::path(testing::TempDir()) / "pelvane-secret.txt";
  std::ofstream(secret) << "TOP-SECRET";
  const std::string answer =
      replaced(answerFile("external_entity.xml"), "@SECRET_FILE@", secret.string());
  const std::string message = errorOf<ESOAPDomConvertError>(
      [&] { decode<std::u16string>("IIPSObjectManager", "GetName", answer); });
  EXPECT_EQ(message, kNoDtd);
  EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos);
  std::filesystem::remove(secret);
}

TEST(HostileAnswers, DeclarationsAnywhereAreRefused) {
  const std::string answer = envelope("<NS1:R xmlns:NS1=\"urn:t\"><return>x</return></NS1:R>");
  const std::string dtd = "<!DOCTYPE R [<!ENTITY e \"e\">]>";
  for (const std::string& hostile : {answer + dtd, replaced(answer, "<return>", "<return>" + dtd),
                                     // Refused before the parser's complaint about the missing end.
                                     dtd + answer.substr(0, answer.size() / 2)}) {
    SCOPED_TRACE(hostile);
    EXPECT_EQ(errorOf<ESOAPDomConvertError>(
                  [&] { decode<std::u16string>("IIPSObjectManager", "GetName", hostile); }),
              kNoDtd);
  }
}

TEST(HostileAnswers, DeepNestingFailsBeforeAnythingIsRead) {
  for (const std::size_t depth : {100'000u, 300u}) {
    SCOPED_TRACE(depth);
    std::string nested;
    for (std::size_t i = 0; i < depth; ++i) nested += "<V>";
    for (std::size_t i = 0; i < depth; ++i) nested += "</V>";
    const std::string answer =
        envelope("<NS1:R xmlns:NS1=\"urn:t\"><return>" + nested + "</return></NS1:R>");
    EXPECT_EQ(errorOf<ESOAPDomConvertError>(
                  [&] { decode<std::u16string>("IIPSObjectManager", "GetName", answer); }),
              kTooDeep);
  }
}

TEST(HostileAnswers, NestingHiddenInAttributeValuesStillCounts) {
  // ">" and "/>" inside quotes do not end a tag.
  std::string nested;
  for (int i = 0; i < 1000; ++i) nested += "<V a=\"/>\" b='>'>";
  for (int i = 0; i < 1000; ++i) nested += "</V>";
  EXPECT_EQ(errorOf<ESOAPDomConvertError>([&] {
              decode<std::u16string>("IIPSObjectManager", "GetName",
                                     envelope("<R><return>" + nested + "</return></R>"));
            }),
            kTooDeep);
}

TEST(HostileAnswers, ReferenceCycleFails) {
  std::unique_ptr<TIPSVariable> variable;
  EXPECT_EQ(errorOf<ESOAPDomConvertError>([&] {
              variable = decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable",
                                                               answerFile("href_cycle.xml"));
            }),
            "Ungültige SOAP-Antwort: zyklischer Verweis auf #1");
  EXPECT_EQ(variable, nullptr);
}

// A chain of values each holding the next one twice: `links` records, 2^links
// leaves when every reference is followed.
std::string doublingChain(int links) {
  std::string body =
      R"(<NS1:R xmlns:NS1="urn:t"><return xsi:type="NS2:TIPSVariable"><VariableValue href="#v0"/></return></NS1:R>)";
  for (int i = 0; i < links; ++i) {
    const std::string next = "#v" + std::to_string(i + 1);
    body += "<NS2:TIPSVarValue id=\"v" + std::to_string(i) +
            "\" xsi:type=\"NS2:TIPSVarValue\"><ValueArray><item href=\"" + next +
            "\"/><item href=\"" + next + "\"/></ValueArray></NS2:TIPSVarValue>";
  }
  body += "<NS2:TIPSVarValue id=\"v" + std::to_string(links) +
          "\" xsi:type=\"NS2:TIPSVarValue\"><ValueInteger>7</ValueInteger></NS2:TIPSVarValue>";
  return envelope(body);
}

std::size_t leaves(const TIPSVarValue& v) {
  if (v.ValueArray.empty()) return v.ValueInteger == 7 ? 1 : 0;
  std::size_t n = 0;
  for (const auto& item : v.ValueArray) n += leaves(*item);
  return n;
}

TEST(HostileAnswers, SharedRecordsAreCopiedPerHolder) {
  const auto variable =
      decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable", doublingChain(6));
  ASSERT_NE(variable, nullptr);
  ASSERT_NE(variable->VariableValue, nullptr);
  EXPECT_EQ(leaves(*variable->VariableValue), 64u);
}

TEST(HostileAnswers, DoublingChainFailsInsteadOfGrowingExponentially) {
  EXPECT_TRUE(errorOf<ESOAPDomConvertError>([] {
                decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable",
                                                      doublingChain(60));
              }).starts_with(kTooMany));
}

// Each answer shape once small, where every holder gets the whole shared
// value, and once at a size where the copies would come to gigabytes.
TEST(HostileAnswers, SharedValuesAreCopiedOnlyWithinTheAnswersBudget) {
  const auto objects = [](const std::string& answer) {
    return decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answer);
  };
  const auto strings = [](const std::string& answer) {
    return decode<TStringArray>("IIPSModuleLoader", "GetLibraryList", answer);
  };

  const TIPSObjects records = objects(test::SharedRecordAnswer(10, 1000));
  ASSERT_EQ(records.size(), 10u);
  for (const auto& r : records) EXPECT_EQ(r->ObjectName, std::u16string(1000, u'n'));
  const TStringArray texts = strings(test::SharedStringAnswer(10, 1000));
  EXPECT_EQ(texts, TStringArray({10, std::u16string(1000, u's')}));
  const TIPSObjects twoLevels = objects(test::SharedRecordOfSharedTextsAnswer(10, 1000));
  ASSERT_EQ(twoLevels.size(), 10u);
  EXPECT_EQ(twoLevels.back()->ObjectSummary, std::u16string(1000, u't'));

  const std::vector<std::pair<std::string, std::function<void()>>> hostile = {
      {"records", [&] { objects(test::SharedRecordAnswer(5000, 65536)); }},
      {"strings", [&] { strings(test::SharedStringAnswer(10000, 100000)); }},
      {"two levels", [&] { objects(test::SharedRecordOfSharedTextsAnswer(70000, 65536)); }},
  };
  for (const auto& [name, read] : hostile) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(
        errorOf<ESOAPDomConvertError>(read).starts_with(std::string(kTooMany) + " (mehr als "));
  }
}

// Without references nothing is copied: a long text costs its length and
// fits whatever its size.
TEST(HostileAnswers, LongTextsWithoutReferencesFitTheBudget) {
  const std::string name(8 << 20, 'x');
  EXPECT_EQ(
      decode<std::u16string>("IIPSObjectManager", "GetName",
                             answerOf("<return xsi:type=\"xsd:string\">" + name + "</return>"))
          .size(),
      name.size());
}

TEST(HostileAnswers, LongReferenceChainDoesNotExhaustTheStack) {
  // Flat in the document, deep as values: each value refers to the next.
  std::string body =
      R"(<NS1:R xmlns:NS1="urn:t"><return xsi:type="NS2:TIPSVariable"><VariableValue href="#v0"/></return></NS1:R>)";
  for (int i = 0; i < 100'000; ++i)
    body += "<NS2:TIPSVarValue id=\"v" + std::to_string(i) + "\"><ValueArray><item href=\"#v" +
            std::to_string(i + 1) + "\"/></ValueArray></NS2:TIPSVarValue>";
  EXPECT_EQ(errorOf<ESOAPDomConvertError>([&] {
              decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable",
                                                    envelope(body));
            }),
            kTooDeep);
}

TEST(HostileAnswers, TruncatedXmlIsAParseError) {
  TIPSObjects objects;
  const std::string message = errorOf<EDOMParseError>([&] {
    objects = decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answerFile("truncated.xml"));
  });
  EXPECT_NE(message.find("\r\nLinie: "), std::string::npos) << message;
  EXPECT_TRUE(objects.empty());
}

// The parser rewrites bytes in place before it fails (names ended, line ends
// and blanks in attribute values changed); the message quotes the line as it
// was written, also when there are too many lines to keep and the answer is
// parsed on a copy.
TEST(HostileAnswers, ParseErrorQuotesTheLineAsWritten) {
  for (const std::size_t filler : {0u, 2000u}) {
    SCOPED_TRACE(filler);
    std::string answer = "<?xml version=\"1.0\"?>\r\n<a\n b='x\ty'\r\n>t\r\nu&amp;v\n<c/>\n";
    for (std::size_t i = 0; i < filler; ++i) answer += "<g>" + std::string(100, 'w') + "</g>\n";
    answer += "<d e='1' <f>\r\n</a>";
    const std::string message = errorOf<EDOMParseError>(
        [&] { decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answer); });
    EXPECT_NE(message.find("\r\nLinie: " + std::to_string(7 + filler) + "\r\n<d e='1' <f>"),
              std::string::npos)
        << message;
  }
}

// The offending line is quoted in the message; bytes that would garble a log
// or a terminal are written as \xNN, valid UTF-8 stays as it is.
TEST(HostileAnswers, ParseErrorQuotesTheLineEscaped) {
  const struct {
    std::string answer;
    const char* quoted;
  } cases[] = {
      {"<a>\x1B[2J\x07<\x01", "\r\n<a>\\x1B[2J\\x07<\\x01"},
      {"<a>J\xF6rg\xC3<", "\r\n<a>J\\xF6rg\\xC3<"},
      {"<a>\xED\xA0\x80 \xF0\x9F\x98\x80 \xC3\xB6<",
       "\r\n<a>\\xED\\xA0\\x80 \xF0\x9F\x98\x80 \xC3\xB6<"},
  };
  for (const auto& c : cases) {
    const std::string message = errorOf<EDOMParseError>(
        [&] { decode<TIPSObjects>("IIPSObjectManager", "GetObjects", c.answer); });
    EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace pelvane
