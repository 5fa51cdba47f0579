#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/soap/AnswerLines.h"

namespace pelvane::answer {
namespace {

TEST(AnswerLines, NumbersTheLineOfAnOffsetAndQuotesItsStart) {
  const std::string umlauts(50, 'x');
  std::string wide;
  for (int i = 0; i < 45; ++i) wide += "\xC3\xA4";  // ä, two bytes each
  const std::string text = "<a>\r\n" + umlauts + "\n\n" + wide + "\r\nlast";
  const std::size_t wideAt = text.find('\xC3');
  const AnswerLines lines(text);
  struct Case {
    std::size_t offset;
    std::size_t number;
    std::string head;
  };
  for (const Case& c : {
           Case{0, 1, "<a>"}, Case{4, 1, "<a>"},  // its own line end belongs to the line
           Case{5, 2, std::string(40, 'x')}, Case{5 + 50, 2, std::string(40, 'x')},
           Case{5 + 51, 3, ""}, Case{wideAt, 4, wide.substr(0, 80)},  // 40 characters, not 40 bytes
           Case{text.size() - 1, 5, "last"},
           Case{text.size() + 10, 5, "last"},  // beyond the end: the last line
       }) {
    SCOPED_TRACE(c.offset);
    const SourceLine line = lines.lineAt(c.offset);
    EXPECT_EQ(line.number, c.number);
    EXPECT_EQ(line.text, c.head);
  }
}

// Every line keeps its own start when many lines begin alike and others not:
// the lines of a long answer share their heads.
TEST(AnswerLines, LinesThatBeginAlikeKeepTheirOwnStart) {
  std::string text;
  std::vector<std::size_t> starts;
  std::vector<std::string> heads;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = i % 3 == 0 ? "      <ObjectName xsi:type=\"xsd:string\">Object " +
                                              std::to_string(i) + "</ObjectName>"
                                        : "<item>" + std::to_string(i) + "</item>";
    starts.push_back(text.size());
    heads.push_back(line.substr(0, 40));
    text += line + "\r\n";
  }
  const AnswerLines lines(text);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const SourceLine line = lines.lineAt(starts[i] + 3);
    ASSERT_EQ(line.number, i + 1);
    ASSERT_EQ(line.text, heads[i]) << "line " << i + 1;
  }
}

}  // namespace
}  // namespace pelvane::answer
