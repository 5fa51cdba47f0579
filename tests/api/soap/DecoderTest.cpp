/*
 * Runs ReadAnswer through the test helpers on fixture files and hand-built envelopes, checking how
 * SOAP answers become typed results: records read in place or through href references, arrays,
 * variants, simple values, declared encodings, in-out parameters, faults and header entries. Each
 * case names a registered service and operation, so the type of the result comes from the registry
 * and not from the answer. Error cases compare the German message exactly or in part, and one case
 * checks that nothing is written when decoding fails.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "api/UIPSEventManager.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSTimerPool.h"
#include "api/UIPSVariableManager.h"
#include "api/soap/Errors.h"
#include "tests/api/soap/AnswerTestSupport.h"

namespace pelvane {
namespace {

using test::answerFile;
using test::answerOf;
using test::decode;
using test::envelope;
using test::errorOf;

// ---- records ----------------------------------------------------------------

void expectFixtureSettings(const TQuillfernSettings* s) {
  // Shared by the tests of references and of encodings, so every settings fixture must carry these
  // same values. The assert stops the checks when the result is null.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Sender, u"alarm@example.org");
  EXPECT_EQ(s->SMTPHost, u"smtp.example.org");
  EXPECT_EQ(s->SMTPPort, -25);
  EXPECT_EQ(s->User, u"Jörg");
  EXPECT_EQ(s->Pass, u"a&b<c");
  EXPECT_TRUE(s->POP3Auth);
  EXPECT_EQ(s->POP3Host, u"");
  EXPECT_EQ(s->PSScript, u"12");
  EXPECT_EQ(s->PSTime, 300);
}

// Both fixtures must give equal records: one reaches its record through a reference, the other
// holds it inside the answer element.
TEST(DecoderRecords, SettingsByReferenceAndInPlaceAreTheSame) {
  for (const char* file : {"settings_href.xml", "settings_inplace.xml"}) {
    SCOPED_TRACE(file);
    expectFixtureSettings(decode<std::unique_ptr<TQuillfernSettings>>(
                              "IIPSQuillfern", "GetSettings", answerFile(file))
                              .get());
  }
}

// The settings fixture with another encoding in its declaration.
std::string declaring(const std::string& encoding) {
  // Replaces the first utf-8 declaration, spelled exactly this way. If the fixture lacks that
  // spelling, find gives npos and replace throws out_of_range.
  std::string answer = answerFile("settings_inplace.xml");
  const std::string utf8 = "encoding=\"utf-8\"";
  return answer.replace(answer.find(utf8), utf8.size(), "encoding=\"" + encoding + "\"");
}

// The same answer in the encodings an answer may declare or mark with a byte
// order mark: "Jörg" must come out the same from each.
TEST(DecoderEncodings, DeclaredAndMarkedEncodingsReadTheSame) {
  // These fixtures hold the same answer in other encodings, some marked by a byte order mark, so
  // expectFixtureSettings applies to them unchanged.
  for (const char* file : {"settings_latin1.xml", "settings_utf16le.xml", "settings_utf16be.xml"}) {
    SCOPED_TRACE(file);
    expectFixtureSettings(decode<std::unique_ptr<TQuillfernSettings>>(
                              "IIPSQuillfern", "GetSettings", answerFile(file))
                              .get());
  }
  // Names are compared without letter case; US-ASCII is read as the UTF-8 it is.
  for (const char* name : {"UTF-8", "us-ascii", "Latin1"}) {
    SCOPED_TRACE(name);
    const auto s = decode<std::unique_ptr<TQuillfernSettings>>("IIPSQuillfern", "GetSettings",
                                                               declaring(name));
    ASSERT_NE(s, nullptr);
    // The fixture's bytes are UTF-8. Declared as Latin1, each byte of the two-byte letter becomes
    // a character of its own, while the other names give the letter back whole.
    EXPECT_EQ(s->User, std::string_view(name) == "Latin1" ? u"J\u00C3\u00B6rg" : u"Jörg");
  }
}

TEST(DecoderEncodings, UnreadableEncodingsFailClearly) {
  // The byte strings are built with explicit lengths because they contain zero bytes that would
  // end a plain C string.
  const struct {
    const char* what;
    std::string answer;
    const char* message;
  } cases[] = {
      {"unknown name", answerFile("settings_unknown_encoding.xml"), "x-pelvane-7"},
      {"odd UTF-16 length", std::string("\xFF\xFE<\0?\0x", 5), "UTF-16"},
      {"lone UTF-16 surrogate", std::string("\xFE\xFF\xD8\x00\x00<", 6), "UTF-16"},
      {"UTF-16 declared, written in 8 bits", declaring("UTF-16"), "UTF-16"},
  };
  // Each case needs only part of its message to appear: the unknown encoding's name, or UTF-16 for
  // the broken UTF-16 inputs. All of them surface as EDOMParseError.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message = errorOf<EDOMParseError>([&] {
      decode<std::unique_ptr<TQuillfernSettings>>("IIPSQuillfern", "GetSettings", c.answer);
    });
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

// Items come out in document order, not sorted by ObjectID, and a nested ChildrenIDs array becomes
// the record's ID list.
TEST(DecoderRecords, GetObjectsGivesTheItemsInItemOrder) {
  const auto objects =
      decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answerFile("getobjects_three.xml"));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]->ObjectID, 10003);
  EXPECT_EQ(objects[0]->ObjectType, otInstance);
  EXPECT_TRUE(objects[0]->ObjectIsReadOnly);
  EXPECT_EQ(objects[1]->ObjectID, 10001);
  EXPECT_EQ(objects[1]->ObjectName, u"Haus");
  EXPECT_EQ(objects[1]->ObjectIcon, u"house");
  EXPECT_EQ(objects[1]->ChildrenIDs, (TIPSIDs{10002, 10003}));
  EXPECT_EQ(objects[2]->ObjectID, 10002);
  EXPECT_EQ(objects[2]->ObjectType, otScript);
  EXPECT_TRUE(objects[2]->ChildrenIDs.empty());
}

// A nil array, an empty one with a zero-length arrayType, and one holding only white space all
// give an empty list rather than an error.
TEST(DecoderRecords, NilOrEmptyArrayGivesAnEmptyList) {
  for (
      const char* array :
      {R"(<return xsi:type="SOAP-ENC:Array" xsi:nil="true"/>)",
       R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSObject[0]"></return>)",
       R"(<return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSObject[0]">  </return>)"}) {
    SCOPED_TRACE(array);
    EXPECT_TRUE(decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answerOf(array)).empty());
  }
}

// Children are matched by exact name, so a misspelled one is skipped like an unknown one.
TEST(DecoderRecords, UnknownAndMisspelledChildrenAreIgnored) {
  const auto o = decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject",
                                                     answerFile("object_extra_child.xml"));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ObjectID, 10002);
  EXPECT_EQ(o->ParentID, 10001);  // properties are found whatever their order
  EXPECT_EQ(o->ObjectType, otScript);
  EXPECT_EQ(o->ObjectName, u"");  // "objectName" is not ObjectName
  EXPECT_EQ(o->ObjectInfo, u"first");
  EXPECT_EQ(o->ObjectIcon, u"");  // missing: keeps the constructor's value
  // Text properties keep their surrounding blanks.
  EXPECT_EQ(o->ObjectSummary, u"  runs when idle  ");
  EXPECT_EQ(o->ObjectPosition, 7);
  EXPECT_TRUE(o->HasChildren);
}

// Two items pointing at one id each get a record of their own with the same contents, so the list
// holds no pointer twice.
TEST(DecoderRecords, RecordReferencedTwiceIsOwnedByEachHolder) {
  const std::string answer = envelope(R"(
    <NS1:R xmlns:NS1="urn:t"><return xsi:type="SOAP-ENC:Array">
      <item href="#7"/><item href="#7"/></return></NS1:R>
    <NS2:TIPSObject id="7" xsi:type="NS2:TIPSObject">
      <ObjectID xsi:type="xsd:unsignedShort">42</ObjectID>
      <ChildrenIDs><item>1</item><item>2</item></ChildrenIDs>
    </NS2:TIPSObject>)");
  const auto objects = decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answer);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_NE(objects[0].get(), objects[1].get());
  for (const auto& o : objects) {
    EXPECT_EQ(o->ObjectID, 42);
    EXPECT_EQ(o->ChildrenIDs, (TIPSIDs{1, 2}));
  }
}

// ---- references --------------------------------------------------------------

// A stack that writes a repeated record once, in place with an id inside the
// array, and refers to it from a later item.
TEST(DecoderReferences, RepeatedRecordInsideTheArrayIsReadForEachHolder) {
  const auto objects = decode<TIPSObjects>("IIPSObjectManager", "GetObjects",
                                           answerFile("getobjects_repeated_inline.xml"));
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1]->ObjectID, 10002);
  // The in-place item and the later reference to it are distinct objects with equal contents.
  EXPECT_NE(objects[0].get(), objects[2].get());
  for (const auto* o : {objects[0].get(), objects[2].get()}) {
    EXPECT_EQ(o->ObjectID, 10001);
    EXPECT_EQ(o->ObjectType, otCategory);
    EXPECT_EQ(o->ObjectName, u"Haus");
    EXPECT_EQ(o->ChildrenIDs, (TIPSIDs{10002}));
  }
}

TEST(DecoderReferences, ReferencesReachAnyElementOfTheEnvelope) {
  // Targets nested in another value, in the answer element, at the Body's top
  // level, after the Body, and a reference read before its target's holder.
  const std::string answer = R"(<?xml version="1.0"?>
    <e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"
                xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:t="urn:UIPSTypes">
      <e:Body>
        <R><Return><item href="#nested"/><item href="#a"/><item href="#b"/><item href="#c"/>
             <item><ObjectID>5</ObjectID><ObjectName href="#name"/>
               <ChildrenIDs><item id="nested-ids">9</item></ChildrenIDs></item>
             <item id="nested"><ObjectID>1</ObjectID></item></Return>
           <t:TIPSObject id="a"><ObjectID>2</ObjectID></t:TIPSObject></R>
        <t:TIPSObject id="b"><ObjectID>3</ObjectID>
          <ChildrenIDs><item href="#nested-ids"/></ChildrenIDs></t:TIPSObject>
        <name id="name">Keller</name>
      </e:Body>
      <t:TIPSObject id="c"><ObjectID>4</ObjectID></t:TIPSObject>
    </e:Envelope>)";
  // Six items: four references, an item read in place, and the item with id nested. That last item
  // is also the first reference's target, so ObjectID 1 appears twice.
  const auto objects = decode<TIPSObjects>("IIPSObjectManager", "GetObjects", answer);
  ASSERT_EQ(objects.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(objects[i]->ObjectID, i + 1);
  // Record b reaches an id set on an item inside another record's array.
  EXPECT_EQ(objects[2]->ChildrenIDs, (TIPSIDs{9}));
  // A text property may itself be a reference to a plain element.
  EXPECT_EQ(objects[4]->ObjectName, u"Keller");
  EXPECT_EQ(objects[5]->ObjectID, 1);
}

// The variant property follows its href to an element typed xsd:int. The header entry given by
// reference is read once, through that reference.
TEST(DecoderReferences, VariantsAndHeadersFollowReferences) {
  const std::string answer = envelope(
      R"(<NS1:R xmlns:NS1="urn:t"><return xsi:type="NS2:TIPSVariable">
           <VariableValue><ValueVariant href="#v"/></VariableValue></return></NS1:R>
         <v id="v" xsi:type="xsd:int" SOAP-ENC:root="0">17</v>)",
      R"(<h:TIDHeader xmlns:h="urn:UIPSModuleTypes" href="#h"/>
         <h:TIDHeader xmlns:h="urn:UIPSModuleTypes" id="h" SOAP-ENC:root="0"><ID>77</ID></h:TIDHeader>)");
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  const auto variable =
      decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable", answer, &headers);
  ASSERT_NE(variable, nullptr);
  ASSERT_NE(variable->VariableValue, nullptr);
  EXPECT_EQ(variable->VariableValue->ValueVariant, Variant::integer(Variant::Type::Int, 17));
  // The independent copy in the Header is no entry of its own.
  ASSERT_EQ(headers.size(), 1u);
  const auto* h = dynamic_cast<const TIDHeader*>(headers[0].get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->ID, 77);
}

// Each bad answer is tried through a single-record operation and an array operation, and both must
// give the same message.
TEST(DecoderReferences, UnresolvableReferencesFailNamingTheId) {
  const struct {
    std::string answer;
    const char* message;
  } cases[] = {
      {answerFile("getobject_dangling_href.xml"),
       "Ungültige SOAP-Antwort: Verweis auf unbekannte id \"nowhere\""},
      {answerOf(R"(<return><ObjectName href="#gone"/></return>)"),
       "Ungültige SOAP-Antwort: Verweis auf unbekannte id \"gone\""},
      {answerOf(R"(<return href="#o"/><a id="o"><ObjectID>1</ObjectID></a>
                   <b id="o"><ObjectID>2</ObjectID></b>)"),
       "Ungültige SOAP-Antwort: id \"o\" mehrfach vergeben"},
      // Both inside other values, found by the walk that a reference starts.
      {answerOf(R"(<return href="#z"/><w><z id="z"><ObjectID>1</ObjectID></z></w>
                   <v><z id="z"/></v>)"),
       "Ungültige SOAP-Antwort: id \"z\" mehrfach vergeben"},
      {answerOf(R"(<return href="http://elsewhere/object.xml"/>)"),
       "Ungültige SOAP-Antwort: Verweis \"http://elsewhere/object.xml\" zeigt nicht in die "
       "Nachricht"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(errorOf<ESOAPDomConvertError>([&] {
                decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject", c.answer);
              }),
              c.message);
    EXPECT_EQ(errorOf<ESOAPDomConvertError>(
                  [&] { decode<TIPSObjects>("IIPSObjectManager", "GetObjects", c.answer); }),
              c.message);
  }
  // Found while reading in place, before any reference is followed.
  EXPECT_EQ(errorOf<ESOAPDomConvertError>([] {
              // Two items read in place with the same id fail even though no href points at them.
              decode<TIPSObjects>("IIPSObjectManager", "GetObjects",
                                  answerOf(R"(<return><item id="x"><ObjectID>1</ObjectID></item>
                                              <item id="x"><ObjectID>2</ObjectID></item></return>)"));
            }),
            "Ungültige SOAP-Antwort: id \"x\" mehrfach vergeben");
}

// The fixture puts an independent element before the response element, and its reference must
// still resolve.
TEST(DecoderReferences, IndependentElementsMayStandBeforeTheResponse) {
  const auto o = decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject",
                                                     answerFile("getobject_multiref_first.xml"));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ObjectID, 10003);
  EXPECT_EQ(o->ObjectType, otInstance);
  EXPECT_EQ(o->ObjectName, u"Quillfern");
  // A simple result, and root="false" marks an independent element as well.
  EXPECT_EQ(
      decode<int32_t>("IIPSQuillfern", "UpTime", envelope(R"(<x SOAP-ENC:root="false" id="n">5</x>
                                        <NS1:R xmlns:NS1="urn:t"><return href="#n"/></NS1:R>)")),
      5);
}

TEST(DecoderRecords, NullRecordResult) {
  EXPECT_EQ(decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject",
                                                answerOf(R"(<return xsi:nil="true"/>)")),
            nullptr);
  // An answer element without children, and a body without any: no result.
  EXPECT_EQ(decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject", answerOf("")),
            nullptr);
  EXPECT_EQ(decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject", envelope("")),
            nullptr);
}

// A chain of references: the result points to a variable, whose value points on to another
// element. The xsd prefix on VariableUpdated does not stop the match, a dateTime keeps its text as
// written, a nil dateTime stays null, and the int variant is trimmed before reading.
TEST(DecoderRecords, NestedRecordsDateTimesAndVariants) {
  const std::string answer = envelope(R"(
    <NS1:R xmlns:NS1="urn:t"><return href="#1"/></NS1:R>
    <NS2:TIPSVariable id="1" xsi:type="NS2:TIPSVariable">
      <VariableID xsi:type="xsd:unsignedShort">20001</VariableID>
      <xsd:VariableUpdated xsi:type="xsd:dateTime">2024-02-29T23:59:58.5+01:00</xsd:VariableUpdated>
      <VariableChanged xsi:nil="true"/>
      <VariableValue href="#2"/>
    </NS2:TIPSVariable>
    <VariableValue id="2" xsi:type="NS2:TIPSVarValue">
      <ValueIndex xsi:type="NS2:TIPSVarIndex"><IndexStr xsi:type="xsd:string">k</IndexStr></ValueIndex>
      <ValueType xsi:type="NS2:TIPSVarType">vtVariant</ValueType>
      <ValueVariant xsi:type="xsd:int"> 17 </ValueVariant>
    </VariableValue>)");
  const auto v =
      decode<std::unique_ptr<TIPSVariable>>("IIPSVariableManager", "GetVariable", answer);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->VariableUpdated, nullptr);
  EXPECT_EQ(v->VariableUpdated->Text, "2024-02-29T23:59:58.5+01:00");
  EXPECT_EQ(v->VariableChanged, nullptr);
  ASSERT_NE(v->VariableValue, nullptr);
  EXPECT_EQ(v->VariableValue->ValueType, vtVariant);
  ASSERT_NE(v->VariableValue->ValueIndex, nullptr);
  EXPECT_EQ(v->VariableValue->ValueIndex->IndexStr, u"k");
  EXPECT_EQ(v->VariableValue->ValueVariant, Variant::integer(Variant::Type::Int, 17));
}

// ---- variants inside records ------------------------------------------------

std::unique_ptr<TIPSEvent> eventWithTrigger(const std::string& trigger) {
  // Wraps one trigger element in a TIPSEvent result, so that each case tests one variant inside a
  // record.
  return decode<std::unique_ptr<TIPSEvent>>(
      "IIPSEventManager", "GetEvent",
      answerOf("<return xsi:type=\"NS2:TIPSEvent\">" + trigger + "</return>"));
}

TEST(DecoderVariants, InRecordRules) {
  struct Case {
    const char* element;
    Variant expected;
  };
  // An xsd:string variant keeps its blanks while an untyped text is trimmed. A dateTime becomes
  // milliseconds since the epoch: 01:00 at +01:00 is midnight UTC, one day of 86,400,000 ms after
  // the start. Child elements make an array whose items keep their own types.
  const Case cases[] = {
      {R"(<TriggerValue xsi:type="xsd:double">1.25</TriggerValue>)",
       Variant::real(Variant::Type::Double, 1.25)},
      {R"(<TriggerValue xsi:type="xsd:string"> a b </TriggerValue>)", Variant::string(u" a b ")},
      {R"(<TriggerValue> a b </TriggerValue>)", Variant::string(u"a b")},
      {R"(<TriggerValue xsi:type="xsd:dateTime">1970-01-02T01:00:00+01:00</TriggerValue>)",
       Variant::date(86'400'000)},
      {R"(<TriggerValue xsi:nil="true"/>)", Variant::null()},
      {R"(<TriggerValue><V xsi:type="xsd:int">1</V><V xsi:type="xsd:string">x</V></TriggerValue>)",
       Variant::array({Variant::integer(Variant::Type::Int, 1), Variant::string(u"x")})},
      {R"(<TriggerValue><V xsi:type="xsd:unsignedByte">200</V></TriggerValue>)",
       Variant::array({Variant::integer(Variant::Type::UByte, 200)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const auto e = eventWithTrigger(c.element);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TriggerValue, c.expected);
  }
}

// Booleans and enumerations have no variant kind here, so both raise ETypeTransException.
TEST(DecoderVariants, EnumerationsAndBooleansCannotBeHeld) {
  for (const char* element :
       {R"(<TriggerValue xsi:type="xsd:boolean">true</TriggerValue>)",
        R"(<TriggerValue xsi:type="NS2:TIPSVarType">vtFloat</TriggerValue>)"}) {
    SCOPED_TRACE(element);
    EXPECT_EQ(errorOf<ETypeTransException>([&] { eventWithTrigger(element); }),
              "Typ kann nicht in Variant umgewandelt werden");
  }
}

// A typed variant holding element children instead of one text raises EXMLDocError.
TEST(DecoderVariants, InRecordValueMustBeOneTextNode) {
  EXPECT_EQ(errorOf<EXMLDocError>([] {
              eventWithTrigger(R"(<TriggerValue xsi:type="xsd:int"><b><c/></b></TriggerValue>)");
            }),
            "Element enthält keinen einzelnen Textknoten");
}

// ---- simple kinds -----------------------------------------------------------

// Switches the C locale to German, whose decimal separator is a comma, for the
// life of the object (scripts/setup.sh generates de_DE.UTF-8).
class GermanLocale {
 public:
  // setlocale returns null when the locale is not installed. active() also checks that the decimal
  // point really became a comma, and the destructor goes back to C whether or not the switch
  // worked.
  GermanLocale() { active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr; }
  ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
  bool active() const { return active_ && std::string(std::localeconv()->decimal_point) == ","; }

 private:
  bool active_ = false;
};

// A 16-bit result is read as a signed 32-bit number and then cut to its low 16 bits: -1 gives
// 65535, 65536 gives 0, and 2147483647 gives 65535 since its low 16 bits are all set. Blanks, tabs
// and newlines around the digits are trimmed.
TEST(DecoderSimpleValues, IntegersKeepTheLowBitsOfSigned32BitNumbers) {
  struct Case {
    const char* text;
    uint16_t expected;
  };
  for (const Case& c : {Case{"  40000  ", 40000}, Case{"\n40000\t", 40000}, Case{"+7", 7},
                        Case{"-1", 65535}, Case{"65536", 0}, Case{"2147483647", 65535}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decode<uint16_t>("IIPSObjectManager", "GetObjectIDByName",
                               answerOf(std::string("<return>") + c.text + "</return>")),
              c.expected);
  }
  EXPECT_EQ(decode<int32_t>("IIPSQuillfern", "UpTime", answerOf("<return>-2147483648</return>")),
            INT32_MIN);
}

// Unsigned 32-bit fields accept values up to 4294967295 and take the low bits of a negative
// number, but 4294967296 is refused.
TEST(DecoderSimpleValues, UnsignedThirtyTwoBitValuesUseTheirWholeRange) {
  const auto info = decode<std::unique_ptr<TIPSScriptThreadInfo>>(
      "IIPSScriptEngine", "GetScriptThread",
      answerOf("<return><ThreadID>4294967295</ThreadID><ExecuteCount>-1</ExecuteCount></return>"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ThreadID, 4294967295u);
  EXPECT_EQ(info->ExecuteCount, 4294967295u);  // low bits of -1
  EXPECT_THROW(decode<std::unique_ptr<TIPSScriptThreadInfo>>(
                   "IIPSScriptEngine", "GetScriptThread",
                   answerOf("<return><ThreadID>4294967296</ThreadID></return>")),
               EConvertError);
}

// Exponents, inner blanks, values past int32 and a nil element all fail. The $ prefix fails here
// although StrToInt accepts it, so answer integers use a stricter reader. Each message quotes the
// trimmed text, and a nil element gives the empty text.
TEST(DecoderSimpleValues, InvalidIntegersFail) {
  struct Case {
    const char* element;
    const char* message;
  };
  for (const Case& c :
       {Case{"<return>4e4</return>", "'4e4' ist kein gültiger Integerwert"},
        Case{"<return> 12 3 </return>", "'12 3' ist kein gültiger Integerwert"},
        Case{"<return>2147483648</return>", "'2147483648' ist kein gültiger Integerwert"},
        Case{"<return>$1F</return>", "'$1F' ist kein gültiger Integerwert"},
        Case{"<return xsi:nil=\"true\"/>", "'' ist kein gültiger Integerwert"}}) {
    SCOPED_TRACE(c.element);
    EXPECT_EQ(errorOf<EConvertError>([&] {
                decode<uint16_t>("IIPSObjectManager", "GetObjectIDByName", answerOf(c.element));
              }),
              c.message);
  }
}

TEST(DecoderSimpleValues, BooleansTextsAndEnumerations) {
  // Booleans accept TRUE in upper case and 0 with blanks around it, but not words such as yes.
  EXPECT_TRUE(decode<bool>("IIPSObjectManager", "ObjectExists", answerOf("<return>TRUE</return>")));
  EXPECT_FALSE(decode<bool>("IIPSObjectManager", "ObjectExists", answerOf("<return> 0 </return>")));
  EXPECT_EQ(errorOf<EConvertError>([] {
              decode<bool>("IIPSObjectManager", "ObjectExists", answerOf("<return>yes</return>"));
            }),
            "'yes' ist kein gültiger Wert für Boolean");
  // Texts stay as they are, blanks included; a null element is the empty text.
  EXPECT_EQ(decode<std::u16string>("IIPSObjectManager", "GetName",
                                   answerOf("<return>  Flur &amp; Küche  </return>")),
            u"  Flur & Küche  ");
  EXPECT_EQ(decode<std::u16string>("IIPSObjectManager", "GetName",
                                   answerOf("<return xsi:nil=\"true\"/>")),
            u"");
  // CDATA contents and an entity reference after them join into one text.
  EXPECT_EQ(decode<std::u16string>("IIPSObjectManager", "GetName",
                                   answerOf("<return><![CDATA[<b>]]>&lt;/b></return>")),
            u"<b></b>");
  // An element inside a text value comes as its markup.
  EXPECT_EQ(decode<std::u16string>("IIPSObjectManager", "GetName",
                                   answerOf("<return>a&amp;<b>c</b></return>")),
            u"a&amp;<b>c</b>");
}

// Runs under a German locale to show that float reading does not follow the C locale's decimal
// point. The assert fails the test if the locale cannot be set.
TEST(DecoderSimpleValues, FloatsUseAPointWhateverTheLocale) {
  const GermanLocale german;
  ASSERT_TRUE(german.active()) << "no German locale de_DE.UTF-8: scripts/setup.sh generates it";
  const auto read = [](const char* text) {
    return decode<double>("IIPSVariableManager", "ReadVariableFloat",
                          answerOf(std::string("<return>") + text + "</return>"));
  };
  EXPECT_EQ(read("1.5"), 1.5);
  EXPECT_EQ(read(" -2.5E3 "), -2500);
  EXPECT_TRUE(std::isnan(read("nan")));
  EXPECT_EQ(read("-INF"), -INFINITY);
  EXPECT_EQ(errorOf<EConvertError>([&] { read("1,5"); }), "'1,5' ist kein gültiger Gleitkommawert");
}

// List items may be empty, giving the empty string, and they keep their blanks. An item that holds
// an element fails.
TEST(DecoderSimpleValues, ListItemsHoldOneTextNode) {
  EXPECT_EQ(
      decode<TStringArray>("IIPSModuleLoader", "GetModuleList",
                           answerOf("<return><item>a</item><item/><item> b </item></return>")),
      (TStringArray{u"a", u"", u" b "}));
  EXPECT_EQ(errorOf<EXMLDocError>([] {
              decode<TStringArray>("IIPSModuleLoader", "GetModuleList",
                                   answerOf("<return><item><b>a</b></item></return>"));
            }),
            "Element enthält keinen einzelnen Textknoten");
  // In an integer list an empty item reads as the empty text and fails as an integer.
  EXPECT_EQ(errorOf<EConvertError>([] {
              decode<TIPSIDs>("IIPSObjectManager", "GetObjectList",
                              answerOf("<return><item>1</item><item/></return>"));
            }),
            "'' ist kein gültiger Integerwert");
}

TEST(DecoderSimpleValues, DateTimesAreCheckedAndKept) {
  // A timer's dateTime is checked when read but kept as its text. Each bad form gives the same
  // message that CheckXSDateTime gives for it.
  const auto timer = [](const char* lastRun) {
    return decode<std::unique_ptr<TIPSTimer>>(
        "IIPSTimerPool", "GetTimer",
        answerOf(std::string("<return xsi:type=\"NS2:TIPSTimer\"><LastRun>") + lastRun +
                 "</LastRun></return>"));
  };
  EXPECT_EQ(timer("2024-01-02T03:04:05.678Z")->LastRun->Text, "2024-01-02T03:04:05.678Z");
  EXPECT_EQ(errorOf<EXSDateTimeException>([&] { timer("24-01-02T03:04:05"); }),
            "Ungültiger Datums-String: 24-01-02");
  EXPECT_EQ(errorOf<EXSDateTimeException>([&] { timer("2024-01-02T03:04"); }),
            "Ungültiger Zeit-String: 03:04");
  EXPECT_EQ(errorOf<EXSDateTimeException>([&] { timer("2024-01-02T03:04:05+x1:00"); }),
            "Der Stunden-Offset des Zeitwertes ist ungültig");
}

// ---- result and parameters --------------------------------------------------

TEST(DecoderResult, ReturnNamesOfTheService) {
  // With both Result and return present, each operation takes the return name its own service
  // declares, so these two operations read different elements of the same answer.
  const std::string both = answerOf(R"(<Result xsi:type="xsd:int">1</Result>
                                       <return xsi:type="xsd:int">2</return>)");
  EXPECT_EQ(decode<int32_t>("IIPSVariableManager", "ReadVariableInteger", both), 2);
  EXPECT_EQ(decode<int32_t>("IIPSQuillfern", "UpTime", both), 1);
  // Letter case does not count; an only child counts whatever its name.
  EXPECT_EQ(decode<int32_t>("IIPSQuillfern", "UpTime", answerOf("<x>0</x><RETURN>5</RETURN>")), 5);
  // An only child is taken even when its name is not the service's return name.
  EXPECT_EQ(
      decode<int32_t>("IIPSVariableManager", "ReadVariableInteger", answerOf("<Result>9</Result>")),
      9);
}

// When no child matches and there is more than one, a simple result fails with the whole answer
// element quoted.
TEST(DecoderResult, MissingResultElement) {
  const std::string answer = answerOf("<a>1</a><b>2</b>");
  const std::string message =
      errorOf<ESOAPDomConvertError>([&] { decode<int32_t>("IIPSQuillfern", "UpTime", answer); });
  EXPECT_EQ(message,
            "SOAP-Antwortpaket: Ergebniselement erwartet, \"<NS1:Response "
            "xmlns:NS1=\"urn:test\"><a>1</a><b>2</b></NS1:Response>\" gefunden");
  // A record result is then simply not set.
  EXPECT_EQ(decode<std::unique_ptr<TQuillfernSettings>>("IIPSQuillfern", "GetSettings", answer),
            nullptr);
}

// base64 ends with the value of the first Base64Encoded, not that of the lower-case element or the
// later duplicate. The const id is not written although the answer holds a VariableID.
TEST(DecoderResult, InOutParametersAreWrittenBackByDeclaredName) {
  const test::Call call = test::operation("IIPSVariableManager", "ReadVariableStringEx");
  const uint16_t id = 5;
  bool base64 = false;
  const ArgRef args[] = {argRef(id), argRef(base64)};
  std::u16string result;
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  ReadAnswer(answerOf(R"(<base64encoded>false</base64encoded>
                         <Base64Encoded xsi:type="xsd:boolean">true</Base64Encoded>
                         <Base64Encoded xsi:type="xsd:boolean">false</Base64Encoded>
                         <VariableID>9</VariableID>
                         <return xsi:type="xsd:string">aGk=</return>)"),
             call.service, call.op, args, &result, headers);
  EXPECT_EQ(result, u"aGk=");
  EXPECT_TRUE(base64);
  EXPECT_EQ(id, 5);
}

// The record in-out parameter gets a new record read from the answer. The result pointer is null
// because this operation's answer is read only into its parameter.
TEST(DecoderResult, RecordInOutParameterIsReplaced) {
  const test::Call call = test::operation("IIPSScriptEngine", "ExecuteScriptEx");
  const uint16_t script = 1;
  const std::u16string sender = u"console";
  const bool wait = true;
  auto info = std::make_unique<TIPSExecuteInfo>();
  const ArgRef args[] = {argRef(script), argRef(sender), argRef(wait), argRef(info)};
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  ReadAnswer(envelope(R"(<NS1:R xmlns:NS1="urn:t"><ExecuteInfo href="#1"/></NS1:R>
                        <NS2:TIPSExecuteInfo id="1" xsi:type="NS2:TIPSExecuteInfo">
                          <ScriptResult xsi:type="xsd:string">done</ScriptResult>
                        </NS2:TIPSExecuteInfo>)"),
             call.service, call.op, args, nullptr, headers);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->ScriptResult, u"done");
}

// Result, parameter and headers are written only after the whole answer is accepted, so the second
// Body leaves all three as they were.
TEST(DecoderResult, NothingIsWrittenWhenTheAnswerFails) {
  const test::Call call = test::operation("IIPSVariableManager", "ReadVariableStringEx");
  const uint16_t id = 5;
  bool base64 = false;
  const ArgRef args[] = {argRef(id), argRef(base64)};
  std::u16string result = u"before";
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  // Result, parameter and header entry are read before the second body fails.
  const std::string answer = envelope(
      R"(<NS1:R xmlns:NS1="urn:t"><Base64Encoded>true</Base64Encoded><return>new</return></NS1:R>
                  </SOAP-ENV:Body><SOAP-ENV:Body>)",
      R"(<NS1:TIDHeader xmlns:NS1="urn:UIPSModuleTypes"><ID>1</ID></NS1:TIDHeader>)");
  EXPECT_EQ(errorOf<ESOAPDomConvertError>(
                [&] { ReadAnswer(answer, call.service, call.op, args, &result, headers); }),
            "Ungültige SOAP-Antwort");
  EXPECT_EQ(result, u"before");
  EXPECT_FALSE(base64);
  EXPECT_TRUE(headers.empty());
}

// ---- envelope, faults and headers -------------------------------------------

TEST(DecoderEnvelope, StructureErrors) {
  // The document element's namespace is checked first, and a name without a namespace shows as an
  // empty part before the colon. A missing Body, two Headers, an empty text and a bare declaration
  // each give a fixed message without details.
  struct Case {
    std::string answer;
    const char* message;
  };
  const Case cases[] = {
      {answerFile("wrong_envelope_ns.xml"),
       "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, "
       "http://www.w3.org/2003/05/soap-envelope:Envelope gefunden"},
      {"<Envelope/>",
       "Dokumentelement http://schemas.xmlsoap.org/soap/envelope/:Envelope erwartet, :Envelope "
       "gefunden"},
      {R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"/>)",
       "Ungültige SOAP-Anforderung"},
      {R"(<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Header/><e:Header/></e:Envelope>)",
       "Ungültige SOAP-Antwort"},
      {"", "Ungültige SOAP-Antwort"},
      {"<?xml version=\"1.0\"?>", "Ungültige SOAP-Antwort"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(errorOf<ESOAPDomConvertError>(
                  [&] { decode<int32_t>("IIPSQuillfern", "UpTime", c.answer); }),
              c.message);
  }
}

TEST(DecoderEnvelope, MalformedXmlNamesLineAndSource) {
  const std::string answer =
      "<?xml version=\"1.0\"?>\r\n<Envelope>\r\n  <Body><x></y></Body>\r\n</Envelope>";
  const std::string message =
      errorOf<EDOMParseError>([&] { decode<int32_t>("IIPSQuillfern", "UpTime", answer); });
  const std::string tail = "\r\nLinie: 3\r\n  <Body><x></y></Body>";
  ASSERT_GT(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
}

// The quoted line of a malformed answer goes into error boxes: a password in
// it is masked.
TEST(DecoderEnvelope, AQuotedLineShowsNoPassword) {
  const std::string answer =
      "<?xml version=\"1.0\"?>\r\n<Envelope><Body>\r\n<Pass>S3cret</Pass></x>\r\n</Body>";
  const std::string message =
      errorOf<EDOMParseError>([&] { decode<int32_t>("IIPSQuillfern", "UpTime", answer); });
  EXPECT_EQ(message.find("S3cret"), std::string::npos) << message;
  // The password element's text is shown as six asterisks, while the line number and tags stay.
  EXPECT_NE(message.find("Linie: 3\r\n<Pass>******</Pass>"), std::string::npos) << message;
}

// Character references are checked against the characters XML allows; the
// parser itself would turn a surrogate into U+FFFD without a word.
TEST(DecoderEnvelope, CharacterReferencesMustNameXmlCharacters) {
  const std::string surrogates = errorOf<EDOMParseError>([] {
    decode<std::unique_ptr<TIPSObject>>("IIPSObjectManager", "GetObject",
                                        answerFile("getobject_surrogate_reference.xml"));
  });
  EXPECT_EQ(surrogates,
            "Zeichenverweis &#xD83D; bezeichnet kein gültiges XML-Zeichen\r\nLinie: 7\r\n"
            "        <ObjectName xsi:type=\"xsd:string")
      << surrogates;
  // Refused: the other half of a surrogate pair, the noncharacters FFFE and FFFF, in hexadecimal
  // and decimal, NUL, control characters other than tab and CR, values past 10FFFF, and a
  // surrogate written with many leading zeros. Each message begins with the reference as written.
  for (const char* refused : {"&#xDE00;", "&#xFFFE;", "&#xFFFF;", "&#65535;", "&#0;", "&#x1B;",
                              "&#8;", "&#x110000;", "&#x00000000000000000000000000D800;"}) {
    SCOPED_TRACE(refused);
    const std::string message = errorOf<EDOMParseError>([&] {
      decode<std::u16string>("IIPSObjectManager", "GetName",
                             answerOf(std::string("<return>a") + refused + "</return>"));
    });
    EXPECT_EQ(message.rfind("Zeichenverweis " + std::string(refused), 0), 0u) << message;
  }
  // &#; is no reference and stays as text. A reference inside CDATA is not read, and comments and
  // processing instructions drop out of the value.
  const struct {
    const char* reference;
    std::u16string text;
  } allowed[] = {{"&#x1F600;", u"a\U0001F600"},
                 {"&#9;", u"a\t"},
                 {"&#xD;", u"a\r"},
                 {"&#xFFFD;", u"a\uFFFD"},
                 {"&#xE000;", u"a\uE000"},
                 {"&#x10FFFF;", u"a\U0010FFFF"},
                 {"&#;", u"a&#;"},
                 // Text, not references.
                 {"<![CDATA[&#xD800;]]>", u"a&#xD800;"},
                 {"<!-- &#xD800; -->", u"a"},
                 {"<?pi &#xD800;?>", u"a"}};
  for (const auto& a : allowed) {
    SCOPED_TRACE(a.reference);
    EXPECT_EQ(
        decode<std::u16string>("IIPSObjectManager", "GetName",
                               answerOf(std::string("<return>a") + a.reference + "</return>")),
        a.text);
  }
}

// A Fault body raises ERemotableException: faultstring becomes the message, and faultcode,
// faultactor and the detail's markup are kept as they were written.
TEST(DecoderFaults, FaultBecomesRemotableException) {
  try {
    decode<int32_t>("IIPSQuillfern", "UpTime", answerFile("fault.xml"));
    FAIL() << "no fault raised";
  } catch (const ERemotableException& e) {
    EXPECT_STREQ(e.what(), "Objekt #12345 existiert nicht");
    EXPECT_EQ(e.FaultCode, "SOAP-ENV:Server");
    EXPECT_EQ(e.FaultActor, "urn:UIPSTypes-IIPSObjectManager");
    EXPECT_EQ(e.FaultDetail,
              R"(<detail><reason xsi:type="xsd:string">unknown ID</reason></detail>)");
  }
}

// Fault fields match by name without letter case, and the last of a repeated field wins. A Fault
// in any namespace counts, and one without a faultstring has an empty message.
TEST(DecoderFaults, LastFieldCountsAndMissingOnesAreEmpty) {
  try {
    decode<int32_t>("IIPSQuillfern", "UpTime",
                    envelope("<SOAP-ENV:Fault><faultstring>first</faultstring>"
                             "<FAULTSTRING>second</FAULTSTRING></SOAP-ENV:Fault>"));
    FAIL() << "no fault raised";
  } catch (const ERemotableException& e) {
    EXPECT_STREQ(e.what(), "second");
    EXPECT_EQ(e.FaultCode, "");
    EXPECT_EQ(e.FaultDetail, "");
  }
  EXPECT_EQ(errorOf<ERemotableException>([] {
              decode<int32_t>(
                  "IIPSQuillfern", "UpTime",
                  envelope("<x:Fault xmlns:x=\"urn:any\"><faultcode>c</faultcode></x:Fault>"));
            }),
            "");
}

// A TIDHeader entry is decoded into the headers list together with its mustUnderstand and actor
// attributes.
TEST(DecoderHeaders, TIDHeaderIsAddedToTheInboundList) {
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  EXPECT_EQ(
      decode<int32_t>("IIPSQuillfern", "UpTime", answerFile("header_tidheader.xml"), &headers),
      3600);
  ASSERT_EQ(headers.size(), 1u);
  const auto* h = dynamic_cast<const TIDHeader*>(headers[0].get());
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->ID, 23456);
  EXPECT_TRUE(h->MustUnderstand);
  EXPECT_EQ(h->Actor, u"urn:console");
}

// An unknown header entry is ignored unless mustUnderstand is true, given as 1 or TRUE with or
// without the envelope prefix. Then an ERemotableException with fault code MustUnderstand names
// the entry.
TEST(DecoderHeaders, UnknownHeaderEntries) {
  const auto withHeader = [](const std::string& attributes) {
    return envelope(R"(<NS1:R xmlns:NS1="urn:t"><return>1</return></NS1:R>)",
                    "<NS9:Session xmlns:NS9=\"urn:other\" " + attributes + ">x</NS9:Session>");
  };
  for (const char* ignored : {"", "mustUnderstand=\"0\"", "mustUnderstand=\"false\""}) {
    SCOPED_TRACE(ignored);
    EXPECT_EQ(decode<int32_t>("IIPSQuillfern", "UpTime", withHeader(ignored)), 1);
  }
  for (const char* refused :
       {"mustUnderstand=\"1\"", "mustUnderstand=\"TRUE\"", "SOAP-ENV:mustUnderstand=\"1\""}) {
    SCOPED_TRACE(refused);
    try {
      decode<int32_t>("IIPSQuillfern", "UpTime", withHeader(refused));
      ADD_FAILURE() << "no error";
    } catch (const ERemotableException& e) {
      EXPECT_STREQ(e.what(),
                   "SOAP-Header Session mit Attribut 'mustUnderstand' true wurde nicht behandelt");
      EXPECT_EQ(e.FaultCode, "MustUnderstand");
    }
  }
}

}  // namespace
}  // namespace pelvane
