// The request encoder: whole requests compared with hand-written fixtures,
// and the edge cases of names, numbering, prefixes, texts, lists, records,
// variants and errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <locale>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "api/UIPSEventManager.h"
#include "api/UIPSModuleLoader.h"
#include "api/UIPSObjectManager.h"
#include "api/UIPSQuillfern.h"
#include "api/UIPSScriptEngine.h"
#include "api/UIPSTimerPool.h"
#include "api/UIPSVariableManager.h"
#include "api/soap/Encoder.h"
#include "api/soap/Errors.h"

// Types that no registration knows.
namespace pelvane {
// The field list is a macro applied to a per-field macro P; here it names one int32_t field,
// Value, and the record and header below are both built from it.
#define PELVANE_TUnlisted(P) P(int32_t, Value)
// None of the records, the list, the enumeration or the header declared here is registered, so the
// UnregisteredTypes test uses them to reach the encoder's "not registered" errors.
PELVANE_DECLARE_RECORD(TUnlisted, PELVANE_TUnlisted, ())
PELVANE_DEFINE_RECORD(TUnlisted, PELVANE_TUnlisted)
PELVANE_DECLARE_OBJECT_LIST(TUnlisteds, TUnlisted)
PELVANE_DEFINE_LIST(TUnlisteds)
#define PELVANE_TUnlistedKind(M) M(ukOne) M(ukTwo)
PELVANE_DECLARE_ENUM(TUnlistedKind, PELVANE_TUnlistedKind)
PELVANE_DEFINE_ENUM(TUnlistedKind, PELVANE_TUnlistedKind)
PELVANE_DECLARE_HEADER(TUnlistedHeader, PELVANE_TUnlisted, ())
PELVANE_DEFINE_RECORD(TUnlistedHeader, PELVANE_TUnlisted)
}  // namespace pelvane

using namespace pelvane;

namespace {

// Looks up the service registration by the service's guid in the singleton registry, and throws
// rather than returning null so an unregistered service fails the test with a readable message.
const ServiceRegistration& service(const ServiceInfo& info) {
  const ServiceRegistration* s = Registry::instance().service(info.guid);
  if (!s) throw std::runtime_error("service not registered");
  return *s;
}

// Finds an operation of the service by name and throws, naming it, when the service has no such
// operation.
const OperationInfo& operation(const ServiceInfo& info, const char* name) {
  const OperationInfo* op = info.findOperation(name);
  if (!op) throw std::runtime_error(std::string("no operation ") + name);
  return *op;
}

// Objects travel as const pointers, as the proxies pass them.
template <class T>
ArgRef objectArg(const T* object) {
  // The pointer itself is wrapped, not the pointee, so a typed null such as
  // objectArg<TQuillfernSettings>(nullptr) still reaches the encoder as a null record of a known
  // type.
  return argRef(object);
}

// Lets tests assemble ad-hoc "Probe" operations whose parameter types the services do not declare;
// the type descriptor comes from typeOf<T> and the third member is always false here.
template <class T>
constexpr ParamInfo param(const char* name) {
  return {name, &typeOf<T>(), false};
}

// Builds the request and checks that it is well-formed XML.
std::string build(const ServiceInfo& svc, const OperationInfo& op, std::vector<ArgRef> args,
                  std::vector<TSOAPHeader*> headers = {}) {
  // EXPECT rather than ASSERT, so a request that pugixml cannot parse is still returned and
  // compared; the failure message carries the parser's description and the whole request text.
  std::string out = BuildRequest(service(svc), op, args, headers);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(out.data(), out.size());
  EXPECT_TRUE(parsed) << parsed.description() << "\n" << out;
  return out;
}

// Same as above, but resolves the operation by its registered name first.
std::string build(const ServiceInfo& svc, const char* op, std::vector<ArgRef> args,
                  std::vector<TSOAPHeader*> headers = {}) {
  return build(svc, operation(svc, op), std::move(args), std::move(headers));
}

// Binary mode keeps the file's bytes untranslated, so the \r\n line endings the encoder writes can
// be compared exactly with the fixture.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(PELVANE_TEST_DATA) + "/soap/requests/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Returns an AssertionResult so a failed EXPECT_TRUE prints the missing fragment followed by the
// full request.
testing::AssertionResult contains(const std::string& request, const std::string& part) {
  if (request.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "missing: " << part << "\nin:\n" << request;
}

// Resumes searching one character after each match, so overlapping matches are counted too: "aa"
// occurs three times in "aaaa".
std::size_t count(const std::string& request, const std::string& part) {
  std::size_t n = 0;
  for (auto at = request.find(part); at != std::string::npos; at = request.find(part, at + 1)) ++n;
  return n;
}

// One fully filled settings record shared by several tests; the SetSettings.xml fixture depends on
// exactly these values, and callers pass record.get() while keeping ownership.
std::unique_ptr<TQuillfernSettings> settings() {
  auto s = std::make_unique<TQuillfernSettings>();
  s->Sender = u"pelvane@example.org";
  s->SMTPHost = u"mail.example.org";
  s->SMTPPort = 25;
  s->User = u"pelvane";
  s->Pass = u"s3cret";
  s->POP3Auth = true;
  s->POP3Host = u"pop.example.org";
  s->PSScript = u"12345";
  s->PSTime = 300;
  return s;
}

}  // namespace

// Five complete requests must equal their fixture files byte for byte; header ID 23456 appears
// only in the two Quillfern cases, which pass the header.
TEST(Encoder, WholeRequestsMatchFixturesByteForByte) {
  TIDHeader header;
  header.ID = 23456;
  const auto record = settings();
  const TIPSIDs twoIds{10001, 10002};
  const TIPSIDs noIds;
  const uint16_t variableId = 12345;

  // Each request is held as a lambda so it is built inside the loop under that case's
  // SCOPED_TRACE; the lambdas capture locals by reference, which outlive the loop.
  struct Case {
    const char* fixture;
    std::function<std::string()> request;
  };
  const Case cases[] = {
      {"ReadVariableInteger.xml",
       [&] {
         return build(IIPSVariableManager::Service(), "ReadVariableInteger", {argRef(variableId)});
       }},
      {"GetObjects.xml",
       [&] { return build(IIPSObjectManager::Service(), "GetObjects", {argRef(twoIds)}); }},
      {"GetObjectsEmpty.xml",
       [&] { return build(IIPSObjectManager::Service(), "GetObjects", {argRef(noIds)}); }},
      {"SetSettings.xml",
       [&] {
         return build(IIPSQuillfern::Service(), "SetSettings", {objectArg(record.get())},
                      {&header});
       }},
      {"GetSettings.xml",
       [&] { return build(IIPSQuillfern::Service(), "GetSettings", {}, {&header}); }},
  };
  // SCOPED_TRACE adds the fixture name to any failure reported inside this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(c.request(), fixture(c.fixture));
  }
}

// One variable whose value is an array holding a float element with a string index, plus a
// dateTime; this checks nesting of records, record lists and dateTime text against a single
// fixture.
TEST(Encoder, NestedRecordsDateTimesAndRecordListsMatchFixture) {
  TIPSVariable variable;
  variable.VariableID = 10;
  variable.VariableProfile = u"~Temperature";
  variable.VariableUpdated = std::make_unique<TXSDateTime>("2024-05-01T10:00:00.000+02:00");
  variable.VariableValue = std::make_unique<TIPSVarValue>();
  variable.VariableValue->ValueType = vtArray;
  auto& element = variable.VariableValue->ValueArray.emplace_back(std::make_unique<TIPSVarValue>());
  element->ValueType = vtFloat;
  element->ValueFloat = 21.5;
  element->ValueIndex = std::make_unique<TIPSVarIndex>();
  element->ValueIndex->IndexType = itStr;
  element->ValueIndex->IndexStr = u"a";

  const ParamInfo params[] = {param<TIPSVariable>("Variable")};
  // Probe is not one of the service's operations: it is assembled here with the single Variable
  // parameter and a null third member.
  const OperationInfo probe{"Probe", params, nullptr};
  EXPECT_EQ(build(IIPSVariableManager::Service(), probe, {objectArg(&variable)}),
            fixture("NestedVariable.xml"));
}

// With no header passed, no SOAP-ENV:Header element appears; the operation element binds NS1, the
// record is written once as a separate element numbered 1 under NS2, and the parameter only refers
// to it with href "#1".
TEST(Encoder, WithoutHeaderTheSettingsRecordIsNumberOne) {
  const auto record = settings();
  const std::string req = build(IIPSQuillfern::Service(), "SetSettings", {objectArg(record.get())});
  EXPECT_EQ(count(req, "SOAP-ENV:Header"), 0u);
  EXPECT_TRUE(contains(req, "<NS1:SetSettings xmlns:NS1=\"urn:UIPSModuleTypes-IIPSQuillfern\">"));
  EXPECT_TRUE(contains(req, "<Settings href=\"#1\"/>"));
  EXPECT_TRUE(
      contains(req, "<NS2:TQuillfernSettings id=\"1\" xsi:type=\"NS2:TQuillfernSettings\">"));
}

// The header ID is int32 and VariableID is uint16. 40000 fits both and prints the same, while -1
// and 65535 show each kind's signedness: the header prints "-1", and the uint16 prints "65535",
// never a negative value.
TEST(Encoder, IntegerTextsKeepTheirKindsSignedness) {
  struct Case {
    int32_t headerId;
    uint16_t variableId;
    const char* headerText;
    const char* idText;
  };
  for (const Case& c : {Case{40000, 40000, "40000", "40000"}, Case{-1, 65535, "-1", "65535"},
                        Case{0, 0, "0", "0"}}) {
    TIDHeader header;
    header.ID = c.headerId;
    const std::string req = build(IIPSVariableManager::Service(), "ReadVariableInteger",
                                  {argRef(c.variableId)}, {&header});
    EXPECT_TRUE(contains(req, std::string("<ID xsi:type=\"xsd:int\">") + c.headerText + "</ID>"));
    EXPECT_TRUE(contains(req, std::string("<VariableID xsi:type=\"xsd:unsignedShort\">") +
                                  c.idText + "</VariableID>"));
  }
}

namespace {

// A locale whose decimal separator is a comma, installed for one test.
struct CommaDecimals : std::numpunct<char> {
  // Only the decimal separator changes; the grouping and other numpunct behaviour keep their
  // defaults.
  char do_decimal_point() const override { return ','; }
};

// Puts the comma locale in force for the duration of one test.
class CommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    // std::locale::global returns the previously global locale, which is kept so TearDown can
    // restore it; the facet, created with the default reference count, is owned and freed by the
    // locale.
    previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  }
  // Restores the saved global locale so later tests format numbers as before.
  void TearDown() override { std::locale::global(previous_); }
  std::locale previous_;
};

}  // namespace

// A freshly constructed ostringstream takes the global locale, so "0,5" proves the comma locale is
// active before the encoder is checked.
TEST_F(CommaLocale, FloatsUseAPointAndTheirNotationRule) {
  // Built after SetUp, so it uses the comma locale that SetUp installed.
  std::ostringstream probe;
  probe << 0.5;
  ASSERT_EQ(probe.str(), "0,5");  // the locale is really in force

  const uint16_t id = 1;
  // The expected texts show the notation rule: 0.5 and 1234567.25 stay plain, while 1e20 becomes
  // "1E20" and 0.000001 becomes "1E-6", each with a point despite the locale.
  for (const auto& [value, text] : std::vector<std::pair<double, const char*>>{
           {0.5, "0.5"}, {1e20, "1E20"}, {0.000001, "1E-6"}, {1234567.25, "1234567.25"}}) {
    const std::string req =
        build(IIPSVariableManager::Service(), "WriteVariableFloat", {argRef(id), argRef(value)});
    EXPECT_TRUE(
        contains(req, std::string("<VarValue xsi:type=\"xsd:double\">") + text + "</VarValue>"));
  }
}

// In element content, &, < and > are escaped while the double and single quotes stay literal; an
// empty text gives a self-closing element; non-ASCII characters appear as UTF-8 bytes.
TEST(Encoder, TextsAreEscapedAndUtf8) {
  const uint16_t id = 1;
  struct Case {
    std::u16string value;
    std::string element;
  };
  // In the last case, the CR is written as a character reference while the LF stays raw.
  const Case cases[] = {
      {u"a&b<c>\"d'e", "<VarValue xsi:type=\"xsd:string\">a&amp;b&lt;c&gt;\"d'e</VarValue>"},
      {u"", "<VarValue xsi:type=\"xsd:string\"/>"},
      {u"Gr\u00fc\u00dfe \u20ac",
       "<VarValue xsi:type=\"xsd:string\">Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac</VarValue>"},
      // A reader would turn a raw CR into LF; the reference keeps it.
      {u"one\r\ntwo", "<VarValue xsi:type=\"xsd:string\">one&#xD;\ntwo</VarValue>"},
  };
  for (const Case& c : cases) {
    const std::string req =
        build(IIPSVariableManager::Service(), "WriteVariableString", {argRef(id), argRef(c.value)});
    EXPECT_TRUE(contains(req, c.element));
    // The request must begin with the XML declaration itself, so any bytes before "<?x" fail this
    // check.
    EXPECT_EQ(req.substr(0, 3), "<?x");  // no byte-order mark
  }
}

// MustUnderstand becomes SOAP-ENV:mustUnderstand="1" and Actor becomes SOAP-ENV:actor on the
// header element.
TEST(Encoder, HeaderFlagsBecomeEnvelopeAttributesWithEscapedValues) {
  TIDHeader header;
  header.ID = 7;
  header.MustUnderstand = true;
  // Inside an attribute, the double quote is also escaped, as &quot;, unlike in element content.
  header.Actor = u"urn:a\"b&c<d>";
  const std::string req = build(IIPSQuillfern::Service(), "GetSettings", {}, {&header});
  EXPECT_TRUE(contains(req,
                       "<NS1:TIDHeader xsi:type=\"NS1:TIDHeader\" SOAP-ENV:mustUnderstand=\"1\" "
                       "SOAP-ENV:actor=\"urn:a&quot;b&amp;c&lt;d&gt;\">"));
}

// A string list is a SOAP-ENC:Array whose arrayType carries the count, with untyped item elements,
// each on its own CRLF line; an empty string gives a self-closing item.
TEST(Encoder, ListsAreArraysWithUntypedItems) {
  const TStringArray three{u"first", u"sec&nd", u""};
  std::string req = build(IIPSModuleLoader::Service(), "GetLibraries", {argRef(three)});
  EXPECT_TRUE(
      contains(req,
               "<LibraryIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[3]\">\r\n"
               "        <item>first</item>\r\n"
               "        <item>sec&amp;nd</item>\r\n"
               "        <item/>\r\n"
               "      </LibraryIDs>"));

  // A null list is an empty one.
  req = build(IIPSModuleLoader::Service(), "GetLibraries", {ArgRef{}});
  // A default ArgRef holds no list and is written exactly like a list of zero items, as a
  // self-closing element.
  EXPECT_TRUE(contains(
      req, "<LibraryIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:string[0]\"/>"));

  // The full uint16 range, 1 through 65535, checks the count in arrayType, the number of items,
  // and the last item before the closing tag.
  TIPSIDs all;
  // The counter is uint32_t because a uint16_t counter would wrap from 65535 to 0 and the loop
  // would never end.
  for (uint32_t id = 1; id <= 65535; ++id) all.push_back(static_cast<uint16_t>(id));
  req = build(IIPSObjectManager::Service(), "GetObjects", {argRef(all)});
  EXPECT_TRUE(contains(req, "SOAP-ENC:arrayType=\"xsd:unsignedShort[65535]\">"));
  EXPECT_EQ(count(req, "<item>"), 65535u);
  EXPECT_TRUE(contains(req, "<item>65535</item>\r\n      </IDs>"));
}

// Records are written once each and numbered in the order they are first met; every further use is
// only an href.
TEST(Encoder, OneRecordPassedTwiceIsWrittenOnce) {
  // As two parameters.
  const auto record = settings();
  // Two parameters of the same record type receive the same pointer, so both must refer to record
  // 1.
  const ParamInfo twoParams[] = {param<TQuillfernSettings>("A"), param<TQuillfernSettings>("B")};
  std::string req = build(IIPSQuillfern::Service(), OperationInfo{"Probe", twoParams, nullptr},
                          {objectArg(record.get()), objectArg(record.get())});
  EXPECT_TRUE(contains(req, "<A href=\"#1\"/>\r\n      <B href=\"#1\"/>"));
  EXPECT_EQ(count(req, "TQuillfernSettings id="), 1u);

  // Twice in one list, between another record.
  TIPSValueAssociations list;
  list.push_back(std::make_unique<TIPSValueAssociation>());
  list.push_back(std::make_unique<TIPSValueAssociation>());
  // The list then holds [a, b, a], and the expected items are #1, #2, #1 with just two record
  // elements.
  list.emplace_back(list[0].get());  // shared, so released before the list frees it
  list[0]->Value = 1.5;
  list[0]->Name_ = u"On";
  const std::u16string profile = u"~Switch";
  // Right after this build, the third entry's pointer is released so that the shared record is
  // deleted only once, by the first entry.
  req = build(IIPSVariableManager::Service(), "SetVariableProfileAssociations",
              {argRef(profile), argRef(list)});
  (void)list.back().release();
  EXPECT_TRUE(contains(req,
                       "SOAP-ENC:arrayType=\"NS2:TIPSValueAssociation[3]\">\r\n"
                       "        <item href=\"#1\"/>\r\n"
                       "        <item href=\"#2\"/>\r\n"
                       "        <item href=\"#1\"/>\r\n"));
  // The duplicate item adds no third element: only two records are written.
  EXPECT_EQ(count(req, "TIPSValueAssociation id="), 2u);
  // The member Name_ is written as the element Name, and Value as a double.
  EXPECT_TRUE(
      contains(req,
               "<NS2:TIPSValueAssociation id=\"1\" xsi:type=\"NS2:TIPSValueAssociation\">\r\n"
               "      <Value xsi:type=\"xsd:double\">1.5</Value>\r\n"
               "      <Name xsi:type=\"xsd:string\">On</Name>\r\n"));
}

// A value whose ValueArray contains the value itself must be written once, with the inner item
// pointing back to it, rather than being expanded endlessly.
TEST(Encoder, RecordHoldingItselfGetsAFurtherReference) {
  auto value = std::make_unique<TIPSVarValue>();
  // The self-pointer is released after the build (not shown as its own check) so that destroying
  // value does not delete it a second time.
  value->ValueArray.emplace_back(value.get());
  const ParamInfo params[] = {param<TIPSVarValue>("Value")};
  const std::string req = build(IIPSVariableManager::Service(),
                                OperationInfo{"Probe", params, nullptr}, {objectArg(value.get())});
  (void)value->ValueArray.back().release();
  // One element numbered 1, and the array item refers back to it.
  EXPECT_EQ(count(req, "TIPSVarValue id="), 1u);
  EXPECT_TRUE(contains(req, "<item href=\"#1\"/>"));
}

// A null record parameter becomes an xsi:nil element; no number is assigned and no record element
// or href is written.
TEST(Encoder, NullRecordParameterIsNil) {
  const std::string req =
      build(IIPSQuillfern::Service(), "SetSettings", {objectArg<TQuillfernSettings>(nullptr)});
  EXPECT_TRUE(contains(req, "<Settings xsi:nil=\"true\"/>"));
  EXPECT_EQ(count(req, "href"), 0u);
  EXPECT_EQ(count(req, "TQuillfernSettings"), 0u);
}

// An enumeration parameter makes the Body element carry both the encodingStyle attribute and the
// xmlns:NS2 binding for the enumeration's namespace.
TEST(Encoder, EnumerationParameterBindsItsNamespaceOnTheBody) {
  const TIPSObjectType type = otScript;
  const bool persistent = true;
  const std::string req =
      build(IIPSObjectManager::Service(), "RegisterNewObject", {argRef(type), argRef(persistent)});
  EXPECT_TRUE(contains(req,
                       "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/"
                       "encoding/\" xmlns:NS2=\"urn:UIPSTypes\">"));
  EXPECT_TRUE(contains(req, "<ObjectType xsi:type=\"NS2:TIPSObjectType\">otScript</ObjectType>"));
  EXPECT_TRUE(contains(req, "<Persistent xsi:type=\"xsd:boolean\">true</Persistent>"));
}

// The expected names differ from the members in both directions: Name_ is written as Name, Type_
// keeps its underscore, and LastRun carries an xsd: prefix, so each name must come from the
// registered type rather than from the C++ member.
TEST(Encoder, ElementNamesComeFromTheRegistration) {
  const std::u16string name = u"Quillfern";
  const uint16_t parent = 0;
  std::string req =
      build(IIPSObjectManager::Service(), "GetObjectIDByName", {argRef(name), argRef(parent)});
  EXPECT_TRUE(contains(req,
                       "<Name xsi:type=\"xsd:string\">Quillfern</Name>\r\n"
                       "      <ParentID xsi:type=\"xsd:unsignedShort\">0</ParentID>"));

  // Only Name_ and LastRun are set, so Interval shows its default of 0 and the null NextRun
  // becomes xsi:nil.
  TIPSTimer timer;
  timer.Name_ = u"Tick";
  timer.LastRun = std::make_unique<TXSDateTime>("2024-01-02T03:04:05Z");
  const ParamInfo timerParams[] = {param<TIPSTimer>("Timer")};
  req = build(IIPSTimerPool::Service(), OperationInfo{"Probe", timerParams, nullptr},
              {objectArg(&timer)});
  // The dateTime text is written exactly as it was given.
  EXPECT_TRUE(
      contains(req,
               "<Name xsi:type=\"xsd:string\">Tick</Name>\r\n"
               "      <Interval xsi:type=\"xsd:int\">0</Interval>\r\n"
               "      <xsd:LastRun xsi:type=\"xsd:dateTime\">2024-01-02T03:04:05Z</xsd:LastRun>\r\n"
               "      <NextRun xsi:nil=\"true\"/>\r\n"));

  // The enumeration member is written as its value name, typed with the NS2 prefix.
  TIPSPHPParameterInfo info;
  info.Type_ = vtString;
  const ParamInfo infoParams[] = {param<TIPSPHPParameterInfo>("Info")};
  req = build(IIPSScriptEngine::Service(), OperationInfo{"Probe", infoParams, nullptr},
              {objectArg(&info)});
  // Type_ keeps its trailing underscore as the element name.
  EXPECT_TRUE(contains(req, "<Type_ xsi:type=\"NS2:TIPSVarType\">vtString</Type_>"));
}

// A dateTime parameter keeps its milliseconds and offset exactly as given, while a null one
// becomes xsi:nil under its own parameter name.
TEST(Encoder, DateTimeParametersKeepTheirNameAndText) {
  const uint16_t event = 3;
  const TXSDateTime from("2024-02-29T23:59:59.999-05:00");
  const std::string req = build(IIPSEventManager::Service(), "SetEventCyclicDateBounds",
                                {argRef(event), objectArg(&from), objectArg<TXSDateTime>(nullptr)});
  EXPECT_TRUE(
      contains(req,
               "<FromDate xsi:type=\"xsd:dateTime\">2024-02-29T23:59:59.999-05:00</FromDate>\r\n"
               "      <ToDate xsi:nil=\"true\"/>"));
}

namespace {

// Runs the test in a fixed time zone (POSIX form, no zone database needed).
class TimeZone {
 public:
  // Saves TZ if it was set, installs the POSIX zone string, and calls tzset so the C time
  // conversions use the new zone at once.
  explicit TimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Restores the saved TZ, or removes TZ when none was set, and calls tzset again so later tests
  // see the original zone.
  ~TimeZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty means TZ was unset beforehand, which tells the destructor to unset it rather than set it
  // to an empty string.
  std::optional<std::string> previous_;
};

// Sends the variant as the TriggerValue parameter with event ID 1, for the variant tests and the
// refusal tests.
std::string variantRequest(const Variant& value) {
  const uint16_t event = 1;
  return build(IIPSEventManager::Service(), "SetEventTriggerValue", {argRef(event), argRef(value)});
}

}  // namespace

// Each variant is written with the xsd type of the kind it holds; an empty variant and a null
// variant both become xsi:nil.
TEST(Encoder, VariantsAreTypedByWhatTheyHold) {
  constexpr int64_t march1st = 1709296496789;  // 2024-03-01T12:34:56.789Z
  using T = Variant::Type;
  struct Case {
    const char* zone;
    Variant value;
    std::string element;
  };
  // POSIX zone strings invert the sign: "IST-5:30" is 5:30 ahead, so 12:34:56.789Z becomes
  // 18:04:56.789+05:30, and "EST5" gives 07:34:56.789-05:00. Date -1 is one millisecond before the
  // epoch, written as 23:59:59.999 of the previous day. Arrays use the VarArrayType attribute and
  // V elements, nested one level deeper.
  const Case cases[] = {
      {"UTC0", Variant(), "<TriggerValue xsi:nil=\"true\"/>"},
      {"UTC0", Variant::null(), "<TriggerValue xsi:nil=\"true\"/>"},
      {"UTC0", Variant::integer(T::Short, -5),
       "<TriggerValue xsi:type=\"xsd:short\">-5</TriggerValue>"},
      {"UTC0", Variant::integer(T::Int, -70000),
       "<TriggerValue xsi:type=\"xsd:int\">-70000</TriggerValue>"},
      {"UTC0", Variant::real(T::Float, 0.25),
       "<TriggerValue xsi:type=\"xsd:float\">0.25</TriggerValue>"},
      {"UTC0", Variant::real(T::Double, 1e20),
       "<TriggerValue xsi:type=\"xsd:double\">1E20</TriggerValue>"},
      {"UTC0", Variant::string(u"a<b"),
       "<TriggerValue xsi:type=\"xsd:string\">a&lt;b</TriggerValue>"},
      {"UTC0", Variant::boolean(true),
       "<TriggerValue xsi:type=\"xsd:boolean\">true</TriggerValue>"},
      {"UTC0", Variant::integer(T::Byte, -128),
       "<TriggerValue xsi:type=\"xsd:byte\">-128</TriggerValue>"},
      {"UTC0", Variant::integer(T::UByte, 255),
       "<TriggerValue xsi:type=\"xsd:unsignedByte\">255</TriggerValue>"},
      {"UTC0", Variant::integer(T::UShort, 65535),
       "<TriggerValue xsi:type=\"xsd:unsignedShort\">65535</TriggerValue>"},
      {"UTC0", Variant::integer(T::UInt, 4294967295),
       "<TriggerValue xsi:type=\"xsd:unsignedInt\">4294967295</TriggerValue>"},
      {"UTC0", Variant::integer(T::Long, -9000000000),
       "<TriggerValue xsi:type=\"xsd:long\">-9000000000</TriggerValue>"},
      {"UTC0", Variant::bytes({0, 1, 2, 255}),
       "<TriggerValue xsi:type=\"xsd:base64Binary\">AAEC/w==</TriggerValue>"},
      {"UTC0", Variant::bytes({'a', 'b'}),
       "<TriggerValue xsi:type=\"xsd:base64Binary\">YWI=</TriggerValue>"},
      {"UTC0", Variant::date(march1st),
       "<TriggerValue xsi:type=\"xsd:dateTime\">2024-03-01T12:34:56.789Z</TriggerValue>"},
      {"IST-5:30", Variant::date(march1st),
       "<TriggerValue xsi:type=\"xsd:dateTime\">2024-03-01T18:04:56.789+05:30</TriggerValue>"},
      {"EST5", Variant::date(march1st),
       "<TriggerValue xsi:type=\"xsd:dateTime\">2024-03-01T07:34:56.789-05:00</TriggerValue>"},
      {"UTC0", Variant::date(-1),
       "<TriggerValue xsi:type=\"xsd:dateTime\">1969-12-31T23:59:59.999Z</TriggerValue>"},
      {"UTC0",
       Variant::array(
           {Variant::integer(T::Int, 1), Variant::array({Variant::string(u"x")}), Variant()}),
       "<TriggerValue VarArrayType=\"8204\">\r\n"
       "        <V xsi:type=\"xsd:int\">1</V>\r\n"
       "        <V VarArrayType=\"8204\">\r\n"
       "          <V xsi:type=\"xsd:string\">x</V>\r\n"
       "        </V>\r\n"
       "        <V xsi:nil=\"true\"/>\r\n"
       "      </TriggerValue>"},
  };
  // Each case is encoded under its own zone.
  for (const Case& c : cases) {
    // Destroyed at the end of each iteration, so the previous TZ is back before the next case and
    // after the loop.
    TimeZone zone(c.zone);
    EXPECT_TRUE(contains(variantRequest(c.value), c.element));
  }
}

namespace {

// Passes when the call throws E with exactly this message. It fails if nothing is thrown. An
// exception of any other type escapes, and gtest reports it as a failure of the test.
template <class E>
void expectFailure(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "no error; expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.what(), message);
  }
}

}  // namespace

// Every unregistered kind, whether record, enumeration, list element or header, fails with the
// encoder's ESOAPDomConvertError, and the German texts are compared exactly.
TEST(Encoder, UnregisteredTypesFailWithTheLayersTexts) {
  TUnlisted unlisted;
  const ParamInfo recordParam[] = {param<TUnlisted>("Value")};
  expectFailure<ESOAPDomConvertError>(
      [&] {
        build(IIPSObjectManager::Service(), {"Probe", recordParam, nullptr},
              {objectArg(&unlisted)});
      },
      "Typ TUnlisted ist nicht registriert");

  const TUnlistedKind kind = ukTwo;
  const ParamInfo enumParam[] = {param<TUnlistedKind>("Kind")};
  expectFailure<ESOAPDomConvertError>(
      [&] {
        build(IIPSObjectManager::Service(), {"Probe", enumParam, nullptr}, {argRef(kind)});
      },
      "Typ TUnlistedKind ist nicht registriert");

  // The list is empty, yet it still fails, naming its element type TUnlisted, so the check does
  // not depend on there being any items.
  const TUnlisteds empty;
  const ParamInfo listParam[] = {param<TUnlisteds>("Values")};
  expectFailure<ESOAPDomConvertError>(
      [&] {
        build(IIPSObjectManager::Service(), {"Probe", listParam, nullptr}, {argRef(empty)});
      },
      "Typ TUnlisted ist nicht registriert");

  TUnlistedHeader header;
  expectFailure<ESOAPDomConvertError>(
      [&] { build(IIPSQuillfern::Service(), "GetSettings", {}, {&header}); },
      "Typ TUnlistedHeader ist nicht registriert");

  // A record of another class than the parameter's.
  const TIPSObject object;
  // SetSettings expects a TQuillfernSettings, so a TIPSObject in that place is refused with the
  // class-conversion message.
  expectFailure<ESOAPDomConvertError>(
      [&] { build(IIPSQuillfern::Service(), "SetSettings", {objectArg(&object)}); },
      "Die Konvertierung von Klasse TIPSObject zu SOAP wird nicht unterstützt - SOAP-Klassen "
      "müssen von TRemotable abgeleitet worden sein");

  // A variant kind outside the known set fails in the type registry, and the message includes the
  // numeric kind.
  expectFailure<ETypeRegistryException>(
      [&] { variantRequest(Variant::integer(static_cast<Variant::Type>(200), 0)); },
      "Nicht unterstützter Variant-Typ 200");
}

// A text holding a character XML 1.0 cannot carry would leave the request
// not well-formed; it is refused before anything is sent, naming where it
// stands. Every other character travels.
TEST(Encoder, TextsXmlCannotCarryAreRefusedNamingTheirPlace) {
  // Each refusal message names the parameter path and the first offending character in U+ form,
  // with uppercase hex.
  const uint16_t id = 1;
  const auto writeString = [&](const std::u16string& text) {
    build(IIPSVariableManager::Service(), "WriteVariableString", {argRef(id), argRef(text)});
  };
  // The NUL case is built with an explicit length of 3, because the literal constructor would stop
  // at the zero. "\x7f\x0c" shows that DEL passes and U+000C is reported; lone or unpaired
  // surrogates and U+FFFE and U+FFFF are refused.
  const struct {
    std::u16string text;
    const char* character;
  } texts[] = {
      {u"a\x1b[2J", "U+001B"}, {std::u16string(u"a\0b", 3), "U+0000"},
      {u"bell\a", "U+0007"},   {u"\x7f\x0c", "U+000C"},
      {u"x\xFFFE", "U+FFFE"},  {u"\xFFFF", "U+FFFF"},
      {u"\xD800x", "U+D800"},  {u"x\xDC00", "U+DC00"},
      {u"\xDBFF", "U+DBFF"},
  };
  for (const auto& t : texts)
    expectFailure<EConvertError>(
        [&] { writeString(t.text); },
        std::string("Parameter VarValue: Zeichen ") + t.character + " ist in XML nicht erlaubt");
  // These all pass: tab, LF and CR; space, U+D7FF, U+E000 and U+FFFD; a correctly paired
  // surrogate; and the C1 range 0x80 to 0x9F.
  for (const std::u16string text :
       {u"\t\n\r", u"\x20\xD7FF\xE000\xFFFD", u"\xD83D\xDE00", u"\x80\x9f"})
    EXPECT_NO_THROW(writeString(text));

  // Inside a record, the path continues with the member's element name, as in Settings.Pass.
  auto record = settings();
  record->Pass = u"hunter\a";
  expectFailure<EConvertError>(
      [&] { build(IIPSQuillfern::Service(), "SetSettings", {objectArg(record.get())}); },
      "Parameter Settings.Pass: Zeichen U+0007 ist in XML nicht erlaubt");

  // Inside a list, the path carries the item's zero-based index.
  const TStringArray libraries{u"ok", u"b\x01"};
  expectFailure<EConvertError>(
      [&] { build(IIPSModuleLoader::Service(), "GetLibraries", {argRef(libraries)}); },
      "Parameter LibraryIDs[1]: Zeichen U+0001 ist in XML nicht erlaubt");

  // Nested variant arrays give one index per level: the second element, then its first element.
  const Variant nested =
      Variant::array({Variant::string(u"ok"), Variant::array({Variant::string(u"\xFFFF")})});
  expectFailure<EConvertError>([&] { variantRequest(nested); },
                               "Parameter TriggerValue[1][0]: Zeichen U+FFFF ist in XML nicht "
                               "erlaubt");

  // A dateTime's text is checked the same way as any other text.
  const uint16_t event = 3;
  const TXSDateTime from("2024-02-29\x1b");
  expectFailure<EConvertError>(
      [&] {
        build(IIPSEventManager::Service(), "SetEventCyclicDateBounds",
              {argRef(event), objectArg(&from), objectArg<TXSDateTime>(nullptr)});
      },
      "Parameter FromDate: Zeichen U+001B ist in XML nicht erlaubt");

  // Header fields are reported as "Kopfeintrag" with the header's type name in place of a
  // parameter name.
  TIDHeader header;
  header.Actor = u"urn:\x02";
  expectFailure<EConvertError>(
      [&] { build(IIPSQuillfern::Service(), "GetSettings", {}, {&header}); },
      "Kopfeintrag TIDHeader.Actor: Zeichen U+0002 ist in XML nicht erlaubt");
}
