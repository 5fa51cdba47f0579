// Encoding and decoding of the biggest messages the console exchanges:
// GetObjects with every ID, and its answer of multi-reference TIPSObject
// records, set against the bare pugixml parse of the same bytes.
#include <pugixml.hpp>

#include <string>

#include "RatioReporter.h"
#include "UIPSObjectManager.h"
#include "soap/Decoder.h"
#include "soap/Encoder.h"
#include "soap/Registry.h"

using namespace pelvane;

namespace {

const ServiceRegistration& objectManager() {
  return *Registry::instance().service(IIPSObjectManager::Service().guid);
}
const OperationInfo& getObjects() { return *IIPSObjectManager::Service().findOperation("GetObjects"); }

// An answer in the server's style: the array refers to one body element per
// record.
std::string objectsAnswer(int count) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
      "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
      "xmlns:NS2=\"urn:UIPSTypes\">"
      "<NS1:GetObjectsResponse xmlns:NS1=\"urn:UIPSTypes-IIPSObjectManager\">"
      "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TIPSObject[" +
      std::to_string(count) + "]\">";
  for (int i = 1; i <= count; ++i) s += "<item href=\"#" + std::to_string(i) + "\"/>";
  s += "</return></NS1:GetObjectsResponse>";
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    s += "<NS2:TIPSObject id=\"" + id + "\" xsi:type=\"NS2:TIPSObject\">" +
         "<ParentID xsi:type=\"xsd:unsignedShort\">0</ParentID>"
         "<ObjectID xsi:type=\"xsd:unsignedShort\">" + id + "</ObjectID>"
         "<ObjectType xsi:type=\"NS2:TIPSObjectType\">otVariable</ObjectType>"
         "<ObjectName xsi:type=\"xsd:string\">Object " + id + "</ObjectName>"
         "<ObjectInfo xsi:type=\"xsd:string\"></ObjectInfo>"
         "<ObjectIcon xsi:type=\"xsd:string\">Bulb</ObjectIcon>"
         "<ObjectSummary xsi:type=\"xsd:string\"></ObjectSummary>"
         "<ObjectPosition xsi:type=\"xsd:int\">" + id + "</ObjectPosition>"
         "<ObjectIsReadOnly xsi:type=\"xsd:boolean\">false</ObjectIsReadOnly>"
         "<ObjectIsHidden xsi:type=\"xsd:boolean\">false</ObjectIsHidden>"
         "<IsPersistent xsi:type=\"xsd:boolean\">true</IsPersistent>"
         "<HasChildren xsi:type=\"xsd:boolean\">false</HasChildren>"
         "<ChildrenIDs xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"xsd:unsignedShort[0]\"/>"
         "</NS2:TIPSObject>";
  }
  s += "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return s;
}

void ParsePugixml(benchmark::State& state) {
  const std::string text = objectsAnswer(int(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    benchmark::DoNotOptimize(doc.load_buffer(text.data(), text.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ParsePugixml)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void ReadAnswerGetObjects(benchmark::State& state) {
  const std::string text = objectsAnswer(int(state.range(0)));
  std::vector<std::unique_ptr<TSOAPHeader>> headers;
  for (auto _ : state) {
    TIPSObjects result;
    ReadAnswer(text, objectManager(), getObjects(), {}, &result, headers);
    if (result.size() != std::size_t(state.range(0))) state.SkipWithError("wrong record count");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(ReadAnswerGetObjects)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);

void BuildRequestGetObjects(benchmark::State& state) {
  TIPSIDs ids;
  for (int i = 1; i <= state.range(0); ++i) ids.push_back(uint16_t(i));
  const ArgRef args[] = {argRef(ids)};
  for (auto _ : state)
    benchmark::DoNotOptimize(BuildRequest(objectManager(), getObjects(), args, {}));
}
BENCHMARK(BuildRequestGetObjects)->Arg(65535)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return pelvane::bench::runWithRatios(
      argc, argv,
      {{"ReadAnswerGetObjects/10000", "ParsePugixml/10000", 3.0},
       {"ReadAnswerGetObjects/65535", "ReadAnswerGetObjects/10000", 7.0},
       {"ParsePugixml/65535", "ParsePugixml/10000", 0}});
}
