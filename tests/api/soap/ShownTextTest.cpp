// A text from the network as it is shown: nothing in it can steer a terminal,
// forge a line or reorder the text around it, and a huge one is cut before it
// is escaped.
#include <gtest/gtest.h>

#include "api/soap/ShownText.h"

namespace pelvane {
namespace {

TEST(ShownText, EverySteeringCharacterIsEscapedAndLineBreaksOnlyOnOneLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string line;   // LineText
    std::string lines;  // LinesText
  } const cases[] = {
      {"plain", "Grüße ☕", "Grüße ☕", "Grüße ☕"},
      {"escape sequence", "red\x1b[31mx", "red\\x1b[31mx", "red\\x1b[31mx"},
      {"bell and NUL", std::string("a\x07\0b", 4), "a\\x07\\x00b", "a\\x07\\x00b"},
      {"DEL and a C1 control",
       "a\x7f\xc2\x9b"
       "2J",
       "a\\x7f\\u009b2J", "a\\x7f\\u009b2J"},
      {"right-to-left override", "abc\u202Edef", "abc\\u202edef", "abc\\u202edef"},
      {"embeddings", "\u202A\u202B\u202C\u202D", "\\u202a\\u202b\\u202c\\u202d",
       "\\u202a\\u202b\\u202c\\u202d"},
      {"isolates", "\u2066\u2067\u2068\u2069", "\\u2066\\u2067\\u2068\\u2069",
       "\\u2066\\u2067\\u2068\\u2069"},
      {"marks", "\u200E\u200F\u061C", "\\u200e\\u200f\\u061c", "\\u200e\\u200f\\u061c"},
      {"line separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c", "a\\u2028b\\u2029c"},
      {"line feed and tab", "one\ntwo\tthree", "one\\x0atwo\\x09three", "one\ntwo\tthree"},
      {"CR LF and a lone CR", "one\r\ntwo\rthree", "one\\x0d\\x0atwo\\x0dthree",
       "one\ntwo\\x0dthree"},
      {"bytes that do not decode", "a\xff\xc3", "a\uFFFD\uFFFD", "a\uFFFD\uFFFD"},
      // Neighbours of the escaped ranges are text like any other.
      {"neighbours", "\u2027\u202F\u2065\u206A\u200D\u00A0", "\u2027\u202F\u2065\u206A\u200D\u00A0",
       "\u2027\u202F\u2065\u206A\u200D\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineText(c.text, 1024), c.line);
    EXPECT_EQ(LinesText(c.text), c.lines);
  }
}

// Escaping first would let the escapes of a short prefix push out the text,
// and would cost the whole text's length; the count says what was sent.
TEST(ShownText, AHugeTextIsCutBeforeItIsEscaped) {
  std::string text(6, '\x1b');
  text += std::string(2 << 20, 'f');
  EXPECT_EQ(LineText(text, 10), "\\x1b\\x1b\\x1b\\x1b\\x1b\\x1bffff... (" +
                                    std::to_string(text.size() - 10) + " more bytes)");
  // A cut never falls inside an override, leaving half of it to decode.
  EXPECT_EQ(LineText("ab\u202Ecd", 4), "ab... (5 more bytes)");
}

}  // namespace
}  // namespace pelvane
