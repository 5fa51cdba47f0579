/*
 * Builds SOAP response texts that are small in bytes but describe far more data for a reader that
 * expands what they reference. The public builders nest the helpers. envelope wraps content in the
 * SOAP envelope and Body, declaring the NS2 types namespace. response names the operation's
 * response element. repeated and referringList produce many copies of one small item, often href
 * references to a single value tagged with an id and placed after the response element. The text
 * grows with the sum of the arguments, while the expanded data grows with their product.
 */
#include "tests/support/AmplifyingAnswers.h"

#include <string_view>

namespace pelvane::test {

namespace {

// `before` goes inside Body ahead of `body`; BlankLinesAnswer uses it to put line breaks in front
// of the response element.
std::string envelope(const std::string& body, const std::string& before = {}) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
         "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
         "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
         "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
         "xmlns:NS2=\"urn:UIPSTypes\">" +
         before + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Reserving up front means the string is never reallocated; an empty piece or times 0 gives an
// empty string.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string response(const std::string& service, const std::string& operation,
                     const std::string& result) {
  return "<NS1:" + operation + "Response xmlns:NS1=\"urn:UIPSTypes-" + service + "\">" + result +
         "</NS1:" + operation + "Response>";
}

// The variant sits at return/VariableValue/ValueVariant. `after` follows the response element
// inside Body, which is where shared values that the variant refers to are placed.
std::string variableWithVariant(const std::string& variant, const std::string& after = {}) {
  return envelope(response("IIPSVariableManager", "GetVariable",
                           "<return xsi:type=\"NS2:TIPSVariable\"><VariableValue "
                           "xsi:type=\"NS2:TIPSVarValue\"><ValueVariant>" +
                               variant + "</ValueVariant></VariableValue></return>") +
                  after);
}

// The declared array length is `items`, e.g. objects(3, …) declares NS2:TIPSObject[3]; the
// elements themselves come from `content`.
std::string objects(std::size_t items, const std::string& content) {
  return "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:TIPSObject[" +
         std::to_string(items) + "]\">" + content + "</return>";
}

// The response element with a list of `items` references to `target`,
// followed by the values referred to.
std::string referringList(const std::string& arrayType, std::size_t items,
                          const std::string& target, const std::string& values) {
  std::string list =
      "<NS1:Response xmlns:NS1=\"urn:test\"><return xsi:type=\"SOAP-ENC:Array\" "
      "SOAP-ENC:arrayType=\"" +
      arrayType + "[" + std::to_string(items) + "]\">";
  // Every item is the same empty element pointing at #target: with items 2 and target "o", the
  // list is two <item href="#o"/> elements.
  const std::string item = "<item href=\"#" + target + "\"/>";
  // The 64 extra bytes leave room for the closing tags appended below, so the reserve is never
  // exceeded.
  list.reserve(list.size() + items * item.size() + values.size() + 64);
  for (std::size_t i = 0; i < items; ++i) list += item;
  return envelope(list + "</return></NS1:Response>" + values);
}

}  // namespace

std::string SharedRecordAnswer(std::size_t items, std::size_t nameLength) {
  // One record with id "o", referred to `items` times: for 1000 items and a name of 1000
  // characters, the text is about 21 KB but names a million characters.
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

std::string FlatVariantAnswer(std::size_t items) {
  // Each element "<i/>" is 4 bytes, so 1000 items take 4000 bytes of variant.
  return variableWithVariant(repeated("<i/>", items));
}

std::string FlatVariantAnswer(std::size_t items, std::size_t length) {
  // Each element costs length + 7 bytes: 3 for <i> and 4 for </i>.
  return variableWithVariant(repeated("<i>" + std::string(length, 'v') + "</i>", items));
}

std::string TinyRecordsAnswer(std::size_t items) {
  // Each record "<i><a/></i>" is 11 bytes and holds one child element.
  return envelope(
      response("IIPSObjectManager", "GetObjects", objects(items, repeated("<i><a/></i>", items))));
}

std::string SharedArrayAnswer(std::size_t references, std::size_t items) {
  // The shared array with id "d" follows the response. Expanding every reference gives references
  // × items elements, e.g. 1000 × 1000 gives a million.
  return variableWithVariant(repeated("<i href=\"#d\"/>", references),
                             "<d id=\"d\">" + repeated("<i/>", items) + "</d>");
}

std::string BlankLinesAnswer(std::size_t lines) {
  // An empty array declared as [0]; all the size is in the `lines` line breaks placed in front of
  // the response element.
  return envelope(response("IIPSObjectManager", "GetObjects", objects(0, "")),
                  std::string(lines, '\n'));
}

std::string LongTextAnswer(std::size_t length, std::size_t piece) {
  // With a piece size, the text is length / piece runs, each followed by an empty comment, and any
  // remainder is dropped: length 10 and piece 3 give 3 runs, 9 x characters.
  const std::string text = piece == 0
                               ? std::string(length, 'x')
                               : repeated(std::string(piece, 'x') + "<!---->", length / piece);
  return envelope(response("IIPSSimpleKernel", "GetKernelDir",
                           "<return xsi:type=\"xsd:string\">" + text + "</return>"));
}

std::string SharedRecordOfSharedTextsAnswer(std::size_t items, std::size_t length) {
  std::string record = "<NS2:TIPSObject id=\"o\" xsi:type=\"NS2:TIPSObject\">";
  // All four fields of the one record point at the same string "s", which follows the record after
  // the list, so each list item reaches four references.
  for (const char* name : {"ObjectName", "ObjectInfo", "ObjectIcon", "ObjectSummary"})
    record += "<" + std::string(name) + " href=\"#s\"/>";
  record += "</NS2:TIPSObject><text id=\"s\" xsi:type=\"xsd:string\">" + std::string(length, 't') +
            "</text>";
  return referringList("NS2:TIPSObject", items, "o", record);
}

}  // namespace pelvane::test
