// Answers of the message-session service as a server writes them, for tests
// that script a server.
#pragma once

#include <string>

namespace pelvane::test {

inline const std::string kXmlDeclaration = R"(<?xml version="1.0"?>)";
inline const std::string kEnvelopeOpen =
    R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/">)";

// StartSession's answer, with `idElement` as its return element.
inline std::string StartAnswer(const std::string& idElement) {
  return kXmlDeclaration + kEnvelopeOpen +
         R"(<SOAP-ENV:Body><NS1:StartSessionResponse xmlns:NS1="urn:UIPSTypes-IIPSSOAPServer">)" +
         idElement + "</NS1:StartSessionResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

inline std::string StartAnswerWithID(const std::string& id) {
  return StartAnswer(R"(<return xsi:type="xsd:string">)" + id + "</return>");
}

// GetSessionMessages' answer with `count` <item> elements.
inline std::string MessagesAnswer(const std::string& items, int count) {
  return kXmlDeclaration + kEnvelopeOpen +
         R"(<SOAP-ENV:Body xmlns:NS2="urn:UIPSTypes"><NS1:GetSessionMessagesResponse xmlns:NS1="urn:UIPSTypes-IIPSSOAPServer"><return xsi:type="SOAP-ENC:Array" SOAP-ENC:arrayType="NS2:TIPSMessage[)" +
         std::to_string(count) + "]\">" + items +
         "</return></NS1:GetSessionMessagesResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

}  // namespace pelvane::test
