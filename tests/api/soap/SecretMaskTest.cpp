// Which values a trace masks: every password, however the document carries
// it, and nothing else.
#include "api/soap/SecretMask.h"

#include <gtest/gtest.h>

#include <string>

namespace pelvane {
namespace {

// Each case pairs an input with the only change expected: the text of a password element replaced
// by six asterisks.
TEST(SecretMask, EveryEncodingOfAPasswordIsMasked) {
  struct Case {
    const char* encoding;
    std::string xml;
    std::string masked;
  };
  // The password may be reached through href references, including chains of them, character
  // references in href and id, and targets placed before or after the reference. Input cut inside
  // a password is masked up to its end. An end tag of another element inside Pass drops everything
  // after it.
  const Case cases[] = {
      {"plain", R"(<S><User>jo</User><Pass xsi:type="xsd:string">top &amp; secret</Pass></S>)",
       R"(<S><User>jo</User><Pass xsi:type="xsd:string">******</Pass></S>)"},
      {"empty", "<S><Pass></Pass></S>", "<S><Pass>******</Pass></S>"},
      {"namespaced", R"(<q:Pass xmlns:q="urn:q">two</q:Pass><Pass/>)",
       R"(<q:Pass xmlns:q="urn:q">******</q:Pass><Pass/>)"},
      {"entity-encoded", "<Pass>&#104;&#x75;nter&lt;2</Pass>", "<Pass>******</Pass>"},
      {"CDATA holding an end tag", "<Pass><![CDATA[hun</Pass>ter2]]></Pass><User>jo</User>",
       "<Pass>******</Pass><User>jo</User>"},
      {"nested elements", "<Pass><v>hunter2</v><w/></Pass><User>jo</User>",
       "<Pass>******</Pass><User>jo</User>"},
      {"quoted >", R"(<Pass a=">" b='>'>hunter2</Pass>)", R"(<Pass a=">" b='>'>******</Pass>)"},
      {"reference, target after",
       R"(<S><Pass href="#p"/></S><x id="p" xsi:type="xsd:string">hunter2</x><y id="q">jo</y>)",
       R"(<S><Pass href="#p"/></S><x id="p" xsi:type="xsd:string">******</x><y id="q">jo</y>)"},
      {"reference, target before", R"(<x id="p">hunter2</x><S><Pass href="#p"/></S>)",
       R"(<x id="p">******</x><S><Pass href="#p"/></S>)"},
      {"reference to a reference", R"(<Pass href="#a"/><y id="a" href="#b"/><z id="b">h2</z>)",
       R"(<Pass href="#a"/><y id="a" href="#b"/><z id="b">******</z>)"},
      {"encoded reference", R"(<Pass href="&#35;&#x70;1"/><x id="p&#49;">hunter2</x>)",
       R"(<Pass href="&#35;&#x70;1"/><x id="p&#49;">******</x>)"},
      {"in a referenced record", R"(<S href="#1"/><r id="1"><Pass>hunter2</Pass><U>jo</U></r>)",
       R"(<S href="#1"/><r id="1"><Pass>******</Pass><U>jo</U></r>)"},
      {"cut in the text", "<S><User>jo</User><Pass>hunt", "<S><User>jo</User><Pass>******"},
      {"cut in CDATA", "<Pass><![CDATA[hunt", "<Pass>******"},
      {"cut in a referenced text", R"(<Pass href="#p"/><x id="p">hunt)",
       R"(<Pass href="#p"/><x id="p">******)"},
      {"end tag of another element", "<S><Pass>hunter2</S><User>jo</User>", "<S><Pass>******"},
      {"unclosed inside", "<S><Pass><v>hunter2</Pass><User>jo</User></S>",
       "<S><Pass>******</Pass><User>jo</User></S>"},
      {"stray <", "<Pass>a < b</Pass><User>jo</User>", "<Pass>******</Pass><User>jo</User>"},
  };
  // SCOPED_TRACE names the encoding, so a failure shows which case broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    EXPECT_EQ(MaskSecrets(c.xml), c.masked);
  }
}

TEST(SecretMask, OtherTextStaysByteForByte) {
  // These texts only look like passwords: names that merely start with Pass, and Pass inside a
  // comment, a processing instruction, CDATA or a DOCTYPE. Others are an href not starting with #,
  // a reference from an element other than Pass, and a tag or attribute that is never closed.
  const std::string texts[] = {
      "",
      "hunter2",
      "<?xml version=\"1.0\"?>\r\n<S>\t<Passport>P1</Passport><PassX>x</PassX></S>",
      "<!-- <Pass>x</Pass> --><S><?pi <Pass>?><![CDATA[<Pass>]]></S>",
      "<!DOCTYPE S [<!ENTITY e \"<Pass>\">]><S>&e;</S>",
      R"(<S><x id="p">jo</x><Pass href="elsewhere#p"/><y href="#p"/></S>)",
      "<S><Pass",
      R"(<S><Pass a="never closed>hunter2</Pass></S>)",
  };
  // Even the empty text must come back unchanged.
  for (const std::string& text : texts) EXPECT_EQ(MaskSecrets(text), text);
}

}  // namespace
}  // namespace pelvane
