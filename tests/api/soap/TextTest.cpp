#include <gtest/gtest.h>

#include "api/soap/Text.h"

namespace pelvane {
namespace {

TEST(EqualsIgnoreCase, OnlyAsciiLettersIgnoreCase) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (const Case& c :
       {Case{"", "", true}, Case{"true", "TRUE", true}, Case{"text/HTML", "Text/html", true},
        Case{"otScript", "OTSCRIPT", true}, Case{"abc", "abd", false}, Case{"ab", "abc", false},
        Case{"abc", "ab", false},
        // Neighbours of the letters differ by the case bit as well.
        Case{"@", "`", false}, Case{"[", "{", false}, Case{"^", "~", false},
        // Bytes beyond ASCII are compared as they are.
        Case{"\xC3\xA4", "\xC3\x84", false}, Case{"\xC3\xA4", "\xC3\xA4", true}}) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal);
  }
}

TEST(ShortText, CutsOnlyBeyondTheLimitAndNeverInsideACharacter) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string shown;
  };
  for (const Case& c :
       {Case{"", 4, ""}, Case{"abcd", 4, "abcd"}, Case{"abcde", 4, "abcd... (1 more bytes)"},
        // "ä" is two bytes and "€" three: the cut moves back to their start.
        Case{"ab\xC3\xA4z", 3, "ab... (3 more bytes)"},
        Case{"a\xE2\x82\xACz", 3, "a... (4 more bytes)"},
        Case{"\xE2\x82\xACz", 2, "... (4 more bytes)"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ShortText(c.text, c.limit), c.shown);
  }
}

}  // namespace
}  // namespace pelvane
