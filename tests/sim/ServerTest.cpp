// The stand-in as the console meets it: started as a process, called with
// hand-written requests, its answers read with pugixml.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/sim/SoapCall.h"
#include "tests/support/SimProcess.h"

using namespace pelvane::test;

namespace {

constexpr const char* kObjects = "urn:UIPSTypes-IIPSObjectManager";

// Builds an operation element whose NS1 prefix is declared on the element itself. Name, namespace
// and params go in unescaped, so callers pass ready-made XML. With empty params it closes itself:
// operation("GetObjectList", kObjects) gives <NS1:GetObjectList
// xmlns:NS1="urn:UIPSTypes-IIPSObjectManager"/>.
std::string operation(std::string_view name, std::string_view ns, std::string_view params = {}) {
  std::string out = "<NS1:" + std::string(name) + " xmlns:NS1=\"" + std::string(ns) + "\"";
  if (params.empty()) return out + "/>";
  return out + ">" + std::string(params) + "</NS1:" + std::string(name) + ">";
}

// The arrayType count comes from ids.size(), so three ids give "xsd:unsignedShort[3]" followed by
// three item elements in the given order. The ids are inserted as raw text.
std::string idArray(const std::vector<std::string>& ids) {
  std::string out = "<IDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:unsignedShort[" +
                    std::to_string(ids.size()) + "]\">";
  for (const std::string& id : ids) out += "<item>" + id + "</item>";
  return out + "</IDs>";
}

// GetSettings takes no parameters, so the operation element closes itself; the instance is named
// only by the header the caller adds.
std::string getSettings() {
  return operation("GetSettings", "urn:UIPSModuleTypes-IIPSQuillfern");
}

// SetSettings as the console writes it: the record as a multi-reference value.
std::string setSettings(std::string_view psScript, std::string_view smtpPort) {
  // The operation element carries only href="#2", and the record is a sibling element with id="2",
  // so the server must follow the reference to find the fields. Pass is written with XML entities,
  // and SettingsOfTheInstanceRoundTrip expects them to come back decoded. smtpPort is spliced in
  // as text, so a negative value such as "-587" reaches the server unchanged.
  return R"(<NS2:SetSettings xmlns:NS2="urn:UIPSModuleTypes-IIPSQuillfern"><Settings href="#2"/></NS2:SetSettings>
<NS3:TQuillfernSettings id="2" xsi:type="NS3:TQuillfernSettings" xmlns:NS3="urn:UIPSModuleTypes">
<Sender xsi:type="xsd:string">ops@example.org</Sender>
<SMTPHost xsi:type="xsd:string">mail.example.org</SMTPHost>
<SMTPPort xsi:type="xsd:int">)" +
         std::string(smtpPort) + R"(</SMTPPort>
<User xsi:type="xsd:string">ops</User>
<Pass xsi:type="xsd:string">p&amp;ss &lt;1&gt;</Pass>
<POP3Auth xsi:type="xsd:boolean">true</POP3Auth>
<POP3Host xsi:type="xsd:string">pop.example.org</POP3Host>
<PSScript xsi:type="xsd:string">)" +
         std::string(psScript) + R"(</PSScript>
<PSTime xsi:type="xsd:int">600</PSTime>
</NS3:TQuillfernSettings>)";
}

// Returns the text of the named field of record as located by property(). A null pugixml node
// yields an empty string rather than failing, so a missing field shows up as a mismatch in the
// assertion.
std::string text(const Answer& a, pugi::xml_node record, std::string_view name) {
  return property(a, record, name).text().get();
}

// Collects the item texts of the answer's value array in document order, the order the later tests
// compare against.
std::vector<std::string> ids(const Answer& list) {
  std::vector<std::string> out;
  for (pugi::xml_node item : list.items(list.value())) out.emplace_back(item.text().get());
  return out;
}

// The call checks the whole envelope shape: the four namespace declarations on the root, an
// NS1-prefixed response element, and a value typed xsd:unsignedShort.
TEST(SimServer, AnswersKernelVersionInTheServersStyle) {
  SimProcess sim;
  SoapClient client(sim);
  const Answer a = client.call("IIPSSimpleKernel", "GetKernelVersion",
                               operation("GetKernelVersion", "urn:UIPSTypes-IIPSSimpleKernel"));
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.contentType, "text/xml; charset=utf-8");
  ASSERT_TRUE(a.wellFormed) << a.text;
  const pugi::xml_node envelope = a.document.document_element();
  EXPECT_STREQ(envelope.name(), "SOAP-ENV:Envelope");
  for (const char* declaration : {"xmlns:SOAP-ENV", "xmlns:xsd", "xmlns:xsi", "xmlns:SOAP-ENC"})
    EXPECT_TRUE(envelope.attribute(declaration)) << declaration;
  EXPECT_STREQ(a.response().name(), "NS1:GetKernelVersionResponse");
  // The first half of resolve()'s result is compared with the kernel's namespace URN, so the NS1
  // prefix on the response must be bound to that namespace.
  EXPECT_EQ(resolve(a.response(), a.response().name()).first, "urn:UIPSTypes-IIPSSimpleKernel");
  const pugi::xml_node version = a.value();
  EXPECT_EQ(xsiType(version), std::pair(std::string(kXsd), std::string("unsignedShort")));
  EXPECT_STREQ(version.text().get(), "410");
}

TEST(SimServer, ListsObjectsAndAnswersTheirRecordsInOrder) {
  SimProcess sim;
  SoapClient client(sim);
  const Answer list =
      client.call("IIPSObjectManager", "GetObjectList", operation("GetObjectList", kObjects));
  ASSERT_EQ(list.status, 200) << list.text;
  const std::vector<std::string> all = ids(list);
  // The declared array length must equal the number of items actually listed, not a fixed figure.
  EXPECT_EQ(list.value().attribute("SOAP-ENC:arrayType").value(),
            "xsd:unsignedShort[" + std::to_string(all.size()) + "]");
  // These three ids must exist because later tests depend on them: 12 and 112 as scripts, and
  // 23456 as the Quillfern instance.
  for (const char* id : {"12", "112", "23456"})
    EXPECT_NE(std::find(all.begin(), all.end(), id), all.end()) << id;

  // GetObjects with that very list, as the console's instance search sends it.
  const Answer objects = client.call("IIPSObjectManager", "GetObjects",
                                     operation("GetObjects", kObjects, idArray(all)));
  ASSERT_EQ(objects.status, 200) << objects.text;
  const std::vector<pugi::xml_node> records = objects.items(objects.value());
  ASSERT_EQ(records.size(), all.size());
  EXPECT_EQ(objects.value().attribute("SOAP-ENC:arrayType").value(),
            "NS2:TIPSObject[" + std::to_string(all.size()) + "]");
  std::string quillfern;
  for (std::size_t i = 0; i < records.size(); ++i) {
    // A null item means its href pointed at no element in the body.
    ASSERT_TRUE(records[i]) << "item " << i << " refers to no body element";
    EXPECT_EQ(xsiType(records[i]),
              std::pair(std::string("urn:UIPSTypes"), std::string("TIPSObject")));
    EXPECT_EQ(text(objects, records[i], "ObjectID"), all[i]);
    // The quillfern.empty() check keeps the first matching instance, so a later instance with the
    // same info cannot overwrite it.
    if (text(objects, records[i], "ObjectType") == "otInstance" &&
        text(objects, records[i], "ObjectInfo") == "Quillfern" && quillfern.empty())
      quillfern = all[i];
  }
  // 23456 is also the id that the log test expects for kSimQuillfernInstance.
  EXPECT_EQ(quillfern, "23456");
}

TEST(SimServer, GetObjectsWithAnEmptyListAnswersEveryObject) {
  SimProcess sim;
  SoapClient client(sim);
  const std::size_t count =
      ids(client.call("IIPSObjectManager", "GetObjectList", operation("GetObjectList", kObjects)))
          .size();
  // An IDs array of length zero, written as a self-closing element, asks for every object rather
  // than for none.
  const Answer objects = client.call(
      "IIPSObjectManager", "GetObjects",
      operation("GetObjects", kObjects,
                R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[0]"/>)"));
  ASSERT_EQ(objects.status, 200) << objects.text;
  const auto records = objects.items(objects.value());
  EXPECT_EQ(records.size(), count);

  // The scripts the console offers: 12 and 112 both, and a name holding " - ".
  std::vector<std::string> scripts;
  // Each script label is built as "ID - Name". A plain prefix test can tell 12 from 112, because
  // "112 - " does not start with "12 - ".
  for (pugi::xml_node r : records)
    if (text(objects, r, "ObjectType") == "otScript")
      scripts.push_back(text(objects, r, "ObjectID") + " - " + text(objects, r, "ObjectName"));
  // The default tree holds exactly three scripts.
  EXPECT_EQ(scripts.size(), 3u);
  EXPECT_TRUE(std::any_of(scripts.begin(), scripts.end(),
                          [](const std::string& s) { return s.starts_with("12 - "); }));
  EXPECT_TRUE(std::any_of(scripts.begin(), scripts.end(),
                          [](const std::string& s) { return s.starts_with("112 - "); }));
  EXPECT_TRUE(std::any_of(scripts.begin(), scripts.end(), [](const std::string& s) {
    // The search looks for a second separator after the first, and +3 skips the separator's
    // length. For "113 - A - B" the first " - " is at 3, and searching from 6 finds another at 7.
    return s.find(" - ", s.find(" - ") + 3) != std::string::npos;
  }));
}

// The first GetSettings pins the starting PSScript at 12, so the later read of 112 proves that
// SetSettings changed it.
TEST(SimServer, SettingsOfTheInstanceRoundTrip) {
  SimProcess sim;
  SoapClient client(sim);
  const Answer before =
      client.call("IIPSQuillfern", "GetSettings", getSettings(), kSimQuillfernInstance);
  ASSERT_EQ(before.status, 200) << before.text;
  const pugi::xml_node record = before.value();
  EXPECT_EQ(xsiType(record),
            std::pair(std::string("urn:UIPSModuleTypes"), std::string("TQuillfernSettings")));
  EXPECT_EQ(text(before, record, "PSScript"), "12");

  // "-587" is a valid negative xsd:int and must be stored and echoed verbatim.
  const Answer set = client.call("IIPSQuillfern", "SetSettings", setSettings("112", "-587"),
                                 kSimQuillfernInstance);
  ASSERT_EQ(set.status, 200) << set.text;
  EXPECT_STREQ(set.response().name(), "NS1:SetSettingsResponse");
  // The response element is empty, so value() returns a null node.
  EXPECT_FALSE(set.value()) << "SetSettings answers no value";

  const Answer after =
      client.call("IIPSQuillfern", "GetSettings", getSettings(), kSimQuillfernInstance);
  ASSERT_EQ(after.status, 200) << after.text;
  // Pass is expected in decoded form: the server has to keep the unescaped text and escape it
  // again on output for pugixml to read back "p&ss <1>".
  const std::pair<const char*, const char*> expected[] = {{"Sender", "ops@example.org"},
                                                          {"SMTPHost", "mail.example.org"},
                                                          {"SMTPPort", "-587"},
                                                          {"User", "ops"},
                                                          {"Pass", "p&ss <1>"},
                                                          {"POP3Auth", "true"},
                                                          {"POP3Host", "pop.example.org"},
                                                          {"PSScript", "112"},
                                                          {"PSTime", "600"}};
  // A single cursor walks the record's children in step with the expected list, so both the names
  // and their order must match.
  pugi::xml_node property = after.value().first_child();
  for (const auto& [name, value] : expected) {
    // All nine, in declared order.
    while (property && property.type() != pugi::node_element) property = property.next_sibling();
    ASSERT_TRUE(property) << name;
    EXPECT_STREQ(property.name(), name);
    EXPECT_STREQ(property.text().get(), value) << name;
    property = property.next_sibling();
  }
}

// The value is a TQuillfernClients record whose Clients field is a string array. Each entry reads
// "address - name".
TEST(SimServer, ClientsOfTheInstance) {
  SimProcess sim;
  SoapClient client(sim);
  const Answer a = client.call("IIPSQuillfern", "GetClients",
                               operation("GetClients", "urn:UIPSModuleTypes-IIPSQuillfern"),
                               kSimQuillfernInstance);
  ASSERT_EQ(a.status, 200) << a.text;
  const pugi::xml_node clients = property(a, a.value(), "Clients");
  EXPECT_EQ(xsiType(a.value()),
            std::pair(std::string("urn:UIPSModuleTypes"), std::string("TQuillfernClients")));
  std::vector<std::string> texts;
  for (pugi::xml_node item : a.items(clients)) texts.emplace_back(item.text().get());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "192.168.1.31 - Office PC");
  // As with the object list, the declared array length must match the number of entries returned.
  EXPECT_EQ(clients.attribute("SOAP-ENC:arrayType").value(),
            "xsd:string[" + std::to_string(texts.size()) + "]");
}

TEST(SimServer, ObjectManagerChangesTheTree) {
  SimProcess sim;
  SoapClient client(sim);
  // On a non-200 status the lambda records a failure that shows the fault text, yet still returns
  // the value's text, which is empty for a null node, so the test goes on.
  auto call = [&](std::string_view name, std::string params = {}) {
    const Answer a = client.call("IIPSObjectManager", name, operation(name, kObjects, params));
    EXPECT_EQ(a.status, 200) << name << ": " << a.faultString();
    return std::string(a.value().text().get());
  };
  // Wraps a raw id as an ID parameter typed xsd:unsignedShort.
  auto id = [](std::string_view value) {
    return "<ID xsi:type=\"xsd:unsignedShort\">" + std::string(value) + "</ID>";
  };
  // RegisterNewObject answers with the new id as text, and every later call about the new object
  // reuses that id.
  const std::string added = call(
      "RegisterNewObject",
      R"(<ObjectType xsi:type="NS2:TIPSObjectType" xmlns:NS2="urn:UIPSTypes">otScript</ObjectType>)"
      R"(<Persistent xsi:type="xsd:boolean">false</Persistent>)");
  call("SetParent", id(added) + R"(<ParentID xsi:type="xsd:unsignedShort">30001</ParentID>)");
  call("SetName", id(added) + R"(<Name xsi:type="xsd:string">Night &amp; day</Name>)");
  // The name "Night &amp; day" is stored decoded, and the path is joined with single backslashes,
  // written as "\\" in the C++ literal.
  EXPECT_EQ(call("GetLocation", id(added)), "Home\\Scripts\\Night & day");
  EXPECT_EQ(call("IsPersistent", id(added)), "false");
  // Looking the name up under parent 30001 must return the id that RegisterNewObject answered.
  EXPECT_EQ(call("GetObjectIDByName", R"(<Name xsi:type="xsd:string">Night &amp; day</Name>)"
                                      R"(<ParentID xsi:type="xsd:unsignedShort">30001</ParentID>)"),
            added);
  const Answer children = client.call("IIPSObjectManager", "GetChildrenIDs",
                                      operation("GetChildrenIDs", kObjects, id("30001")));
  // Children are listed in insertion order, so the new script comes after 12, 112 and 113.
  EXPECT_EQ(ids(children), (std::vector<std::string>{"12", "112", "113", added}));

  const Answer refused = client.call("IIPSObjectManager", "UnregisterObject",
                                     operation("UnregisterObject", kObjects, id("30001")));
  // Parent 30001 cannot be removed while it still has children. Removing the leaf afterwards
  // succeeds, and ObjectExists then reports false.
  EXPECT_EQ(refused.faultString(), "Object #30001 still has children");
  call("UnregisterObject", id(added));
  EXPECT_EQ(call("ObjectExists", id(added)), "false");
}

// Module calls that name no Quillfern instance end in a fault with status 500.
TEST(SimServer, ModuleCallsNeedTheHeaderOfAQuillfernInstance) {
  SimProcess sim;
  SoapClient client(sim);
  // header is optional: std::nullopt sends the call with no TIDHeader, and every other value is
  // sent as the header's ID.
  struct Case {
    std::optional<long> header;
    const char* fault;
  } cases[] = {
      {std::nullopt, "IIPSQuillfern needs a TIDHeader with the ID of a Quillfern instance"},
      {10001, "TIDHeader ID 10001 names no Quillfern instance"},  // a category
      {23500, "TIDHeader ID 23500 names no Quillfern instance"},  // another module's instance
      {99, "TIDHeader ID 99 names no Quillfern instance"},        // no object at all
      {0, "TIDHeader ID 0 names no Quillfern instance"},
      {65536 + kSimQuillfernInstance,
       "TIDHeader ID 88992 names no Quillfern instance"},  // not folded
  };
  for (const Case& c : cases) {
    // Both module operations are tried for every case, giving six cases times two, or twelve
    // calls, each expected to fault the same way.
    for (const char* op : {"GetSettings", "GetClients"}) {
      const Answer a = client.call("IIPSQuillfern", op,
                                   operation(op, "urn:UIPSModuleTypes-IIPSQuillfern"), c.header);
      EXPECT_EQ(a.status, 500) << op << " " << a.text;
      EXPECT_TRUE(a.isFault()) << a.text;
      EXPECT_EQ(a.faultString(), c.fault);
    }
  }
}

// Requests the server cannot serve end in a SOAP fault with status 500.
TEST(SimServer, UnservableRequestsAnswerAFault) {
  SimProcess sim;
  SoapClient client(sim);
  // request is the entire body, so broken XML can be sent. faultStart is only a prefix, because
  // each fault message continues past the part that is checked.
  struct Case {
    const char* name;
    const char* service;
    const char* operation;
    std::string request;
    const char* faultStart;
  } cases[] = {
      {"unknown service", "IIPSNothing", "GetKernelVersion",
       envelope(operation("GetKernelVersion", "urn:UIPSTypes-IIPSNothing")),
       "Service 'IIPSNothing' is not known"},
      {"unknown operation", "IIPSSimpleKernel", "GetKernelName",
       envelope(operation("GetKernelName", "urn:UIPSTypes-IIPSSimpleKernel")),
       "Operation 'GetKernelName' is not known"},
      {"operation in another namespace", "IIPSSimpleKernel", "GetKernelVersion",
       envelope(operation("GetKernelVersion", "urn:UIPSTypes-IIPSObjectManager")),
       "Operation element GetKernelVersion lies in namespace"},
      {"not XML", "IIPSSimpleKernel", "GetKernelVersion", "<SOAP-ENV:Envelope",
       "The request is not well-formed XML"},
      {"no envelope", "IIPSSimpleKernel", "GetKernelVersion", "<Envelope/>",
       "The request's document element is"},
      {"missing parameter", "IIPSObjectManager", "GetObject",
       envelope(operation("GetObject", kObjects)), "parameter 'ID' is missing"},
      {"wrongly typed parameter", "IIPSObjectManager", "GetObject",
       envelope(operation("GetObject", kObjects, "<ID xsi:type=\"xsd:int\">12</ID>")),
       "parameter 'ID' has xsi:type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // post sends c.request as it stands, so the broken cases reach the server unchanged, while the
    // others were wrapped with envelope() when they were built.
    const Answer a = client.post(c.service, c.operation, c.request);
    EXPECT_EQ(a.status, 500) << a.text;
    ASSERT_TRUE(a.isFault()) << a.text;
    EXPECT_TRUE(a.faultString().starts_with(c.faultStart)) << a.faultString();
    // The content type stays the same on faults as on successful answers.
    EXPECT_EQ(a.contentType, "text/xml; charset=utf-8");
  }
}

// With --log, each call writes "Service.Operation header", and "none" appears when no header was
// sent. The call with header 99 faults but is still logged.
TEST(SimServer, LogsOneLinePerCallAndStopsCleanly) {
  SimProcess sim({"--log"});
  SoapClient client(sim);
  client.call("IIPSObjectManager", "GetObjectList", operation("GetObjectList", kObjects));
  client.call("IIPSQuillfern", "GetSettings", getSettings(), kSimQuillfernInstance);
  client.call("IIPSQuillfern", "GetSettings", getSettings(), 99);
  for (const char* line : {"IIPSObjectManager.GetObjectList none",
                           "IIPSQuillfern.GetSettings 23456", "IIPSQuillfern.GetSettings 99"})
    EXPECT_TRUE(sim.waitForLine([&](const std::string& l) { return l == line; })) << line;
  // A zero exit code is required, and the line count is read only after stop(), so no late line
  // can be missed: the listening line plus three calls gives four.
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_EQ(sim.lines().size(), 4u) << "the listening line and one line per call";
}

TEST(SimServer, StopsCleanlyOnInterrupt) {
  SimProcess sim;
  // An interrupt must also end the process with exit code 0.
  EXPECT_EQ(sim.stop(SIGINT), 0);
}

TEST(SimServer, KeepsTheStateFileAcrossRestarts) {
  // The process id keeps concurrent runs from sharing a file, and removing it first makes the
  // first process start without saved state.
  const auto file = std::filesystem::temp_directory_path() /
                    ("pelvane-sim-state-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  {
    SimProcess sim({"--state", file.string()});
    SoapClient client(sim);
    ASSERT_EQ(
        client.call("IIPSQuillfern", "SetSettings", setSettings("113", "25"), kSimQuillfernInstance)
            .status,
        200);
    ASSERT_EQ(client
                  .call("IIPSObjectManager", "SetName",
                        operation("SetName", kObjects,
                                  R"(<ID xsi:type="xsd:unsignedShort">12</ID>)"
                                  R"(<Name xsi:type="xsd:string">Sleep</Name>)"))
                  .status,
              200);
  }
  // The first SimProcess's lifetime ended with the block, so the file it wrote is checked and then
  // loaded by a fresh process.
  ASSERT_TRUE(std::filesystem::exists(file));
  SimProcess sim({"--state", file.string()});
  SoapClient client(sim);
  const Answer settings =
      client.call("IIPSQuillfern", "GetSettings", getSettings(), kSimQuillfernInstance);
  // Both a module setting and a tree change must survive the restart, since they come from
  // different services.
  EXPECT_EQ(text(settings, settings.value(), "PSScript"), "113");
  const Answer name =
      client.call("IIPSObjectManager", "GetName",
                  operation("GetName", kObjects, R"(<ID xsi:type="xsd:unsignedShort">12</ID>)"));
  EXPECT_STREQ(name.value().text().get(), "Sleep");
  std::filesystem::remove(file);
}

// --objects sets the size of the whole tree, so GetObjectList returns exactly 2500 ids and
// GetObjects with an empty list returns 2500 records.
TEST(SimServer, GrowsTheTreeToTheAskedSize) {
  SimProcess sim({"--objects", "2500"});
  SoapClient client(sim);
  const Answer list =
      client.call("IIPSObjectManager", "GetObjectList", operation("GetObjectList", kObjects));
  EXPECT_EQ(ids(list).size(), 2500u);
  const Answer objects = client.call(
      "IIPSObjectManager", "GetObjects",
      operation("GetObjects", kObjects,
                R"(<IDs xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="xsd:unsignedShort[0]"/>)"));
  EXPECT_EQ(objects.items(objects.value()).size(), 2500u);
}

}  // namespace
