/*
 * Builds the GetObjects answer as one string. It writes the envelope, then a return array of
 * `count` href items, then `count` TIPSObject body elements whose ids match those hrefs. Record i
 * carries i as its ObjectID, in its ObjectName and as its ObjectPosition, and every other field is
 * the same in each record.
 */
#include "bench/ObjectsAnswer.h"

namespace pelvane::bench {

std::string ObjectsAnswer(int count) {
  std::string s;
  // The reserve holds the records at their largest plus 1024 bytes for the envelope, so the
  // appends stay in one allocation while each record keeps within kBytesPerRecordAtMost; 10,000
  // records reserve 9,001,024 bytes.
  s.reserve(std::size_t(count * kBytesPerRecordAtMost) + 1024);
  s += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
       "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
       "xmlns:NS2=\"urn:UIPSTypes\">"
       "<NS1:GetObjectsResponse xmlns:NS1=\"urn:UIPSTypes-IIPSObjectManager\">"
       "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TIPSObject[";
  // The declared array length is `count`, the same number as the items and records that follow.
  s += std::to_string(count) + "]\">";
  // Item i points at the record whose id is i, so item 3 is href="#3" and refers to id="3" below.
  for (int i = 1; i <= count; ++i) s += "<item href=\"#" + std::to_string(i) + "\"/>";
  s += "</return></NS1:GetObjectsResponse>";
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    s += "<NS2:TIPSObject id=\"" + id + "\" xsi:type=\"NS2:TIPSObject\">";
    s += "<ParentID xsi:type=\"xsd:unsignedShort\">0</ParentID>"
         "<ObjectID xsi:type=\"xsd:unsignedShort\">";
    s += id;
    s += "</ObjectID>"
         "<ObjectType xsi:type=\"NS2:TIPSObjectType\">otVariable</ObjectType>"
         "<ObjectName xsi:type=\"xsd:string\">Object ";
    s += id;
    s += "</ObjectName>"
         "<ObjectInfo xsi:type=\"xsd:string\"></ObjectInfo>"
         "<ObjectIcon xsi:type=\"xsd:string\">Bulb</ObjectIcon>"
         "<ObjectSummary xsi:type=\"xsd:string\"></ObjectSummary>"
         "<ObjectPosition xsi:type=\"xsd:int\">";
    s += id;
    s += "</ObjectPosition>"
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

}  // namespace pelvane::bench
