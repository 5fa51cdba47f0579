#include "tests/support/AmplifyingAnswers.h"

namespace pelvane::test {

namespace {

std::string envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
         "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:NS2=\"urn:UIPSTypes\">" +
         body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The response element with a list of `items` references to `target`,
// followed by the values referred to.
std::string referringList(const std::string& arrayType, std::size_t items,
                          const std::string& target, const std::string& values) {
  std::string list =
      "<NS1:Response xmlns:NS1=\"urn:test\"><return xsi:type=\"SOAP-ENC:Array\" "
      "SOAP-ENC:arrayType=\"" +
      arrayType + "[" + std::to_string(items) + "]\">";
  const std::string item = "<item href=\"#" + target + "\"/>";
  list.reserve(list.size() + items * item.size() + values.size() + 64);
  for (std::size_t i = 0; i < items; ++i) list += item;
  return envelope(list + "</return></NS1:Response>" + values);
}

}  // namespace

std::string SharedRecordAnswer(std::size_t items, std::size_t nameLength) {
  return referringList("NS2:TIPSObject", items, "o",
                       "<NS2:TIPSObject id=\"o\" xsi:type=\"NS2:TIPSObject\"><ObjectName "
                       "xsi:type=\"xsd:string\">" +
                           std::string(nameLength, 'n') + "</ObjectName></NS2:TIPSObject>");
}

std::string SharedStringAnswer(std::size_t items, std::size_t length) {
  return referringList(
      "xsd:string", items, "s",
      "<text id=\"s\" xsi:type=\"xsd:string\">" + std::string(length, 's') + "</text>");
}

std::string SharedRecordOfSharedTextsAnswer(std::size_t items, std::size_t length) {
  std::string record = "<NS2:TIPSObject id=\"o\" xsi:type=\"NS2:TIPSObject\">";
  for (const char* name : {"ObjectName", "ObjectInfo", "ObjectIcon", "ObjectSummary"})
    record += "<" + std::string(name) + " href=\"#s\"/>";
  record += "</NS2:TIPSObject><text id=\"s\" xsi:type=\"xsd:string\">" + std::string(length, 't') +
            "</text>";
  return referringList("NS2:TIPSObject", items, "o", record);
}

}  // namespace pelvane::test
