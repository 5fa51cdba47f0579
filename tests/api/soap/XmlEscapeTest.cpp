/*
 * Checks appendEscaped: it appends escaped text to a string, with an Escape setting that chooses
 * what is escaped beyond &, < and >. UTF-8 bytes pass through untouched, and empty input appends
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/soap/XmlEscape.h"

namespace pelvane::xml {
namespace {

TEST(XmlEscape, EachPlaceEscapesWhatItsReaderWouldChange) {
  // The sample holds every character that some mode escapes, plus an apostrophe that no mode
  // escapes.
  const std::string text = "a&b<c>d\"e\rf\ng\th'";
  struct Case {
    const char* place;
    Escape also;
    const char* written;
  };
  for (const Case& c :
       {Case{"markup", Escape::None, "a&amp;b&lt;c&gt;d\"e\rf\ng\th'"},
        Case{"quoted", Escape::Quote, "a&amp;b&lt;c&gt;d&quot;e\rf\ng\th'"},
        Case{"kept text", kKeptText, "a&amp;b&lt;c&gt;d\"e&#xD;f\ng\th'"},
        Case{"kept attribute", kKeptAttribute, "a&amp;b&lt;c&gt;d&quot;e&#xD;f&#xA;g&#x9;h'"}}) {
    SCOPED_TRACE(c.place);
    // The output starts with "<x>" to show that appendEscaped appends rather than replacing.
    std::string out = "<x>";
    appendEscaped(out, text, c.also);
    EXPECT_EQ(out, std::string("<x>") + c.written);
  }
}

TEST(XmlEscape, PlainTextAndUtf8StayAsTheyAre) {
  std::string out;
  // The literal is split because a hex escape consumes every following hex digit, and the "b" and
  // "e" of "ber" would otherwise join \xBC.
  appendEscaped(out,
                "Wohnzimmer \xC3\xBC"
                "ber 20 \xC2\xB0"
                "C",
                kKeptAttribute);
  EXPECT_EQ(out,
            "Wohnzimmer \xC3\xBC"
            "ber 20 \xC2\xB0"
            "C");
  // Escaping an empty string leaves the output unchanged.
  appendEscaped(out, "", kKeptAttribute);
  EXPECT_EQ(out,
            "Wohnzimmer \xC3\xBC"
            "ber 20 \xC2\xB0"
            "C");
}

}  // namespace
}  // namespace pelvane::xml
