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

}  // namespace
}  // namespace pelvane
