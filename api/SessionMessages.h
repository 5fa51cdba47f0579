// What the messages of a message session (IIPSSOAPServer) mean, as the
// stand-in sends them and the console and the command line show them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelvane {

// Message codes (TIPSMessage::Message_). SenderID is the object the message is
// about; for settings it is the module instance.
inline constexpr int32_t kMsgMessagesLost = -1;        // Data: Int, how many were dropped
inline constexpr int32_t kMsgObjectCreated = 10100;    // Data: Int, the TIPSObjectType
inline constexpr int32_t kMsgObjectChanged = 10101;    // Data: String, what changed ("Name", ...)
inline constexpr int32_t kMsgObjectRemoved = 10102;    // Data: Null
inline constexpr int32_t kMsgVariableWritten = 10200;  // Data: the value (a boolean as Int 1/0)
inline constexpr int32_t kMsgSettingsApplied = 10300;  // Data: Null

// A filter's SenderID or Message_ of 0 matches every sender or every code
// (no object has ID 0 and no message has code 0). An include session without
// filters gets nothing, an exclude session without filters everything.
inline constexpr int32_t kFilterAny = 0;

// A session that is not polled for this long ends; IsSessionValid then
// answers false and a client starts a new one.
inline constexpr int kSessionIdleSeconds = 60;
// A session queues at most this many messages; older ones are dropped and
// the next answer starts with one kMsgMessagesLost.
inline constexpr int kSessionQueueLimit = 10000;

// The stand-in's demo variable that `pelvane-sim --demo-messages` writes
// once a second (a Float, "Outdoor temperature").
inline constexpr uint16_t kDemoMessageVariable = 40001;

// A short name for a message code, empty for codes not listed above.
constexpr std::string_view messageName(int32_t code) {
  switch (code) {
    case kMsgMessagesLost:
      return "messages lost";
    case kMsgObjectCreated:
      return "object created";
    case kMsgObjectChanged:
      return "object changed";
    case kMsgObjectRemoved:
      return "object removed";
    case kMsgVariableWritten:
      return "variable written";
    case kMsgSettingsApplied:
      return "settings applied";
    default:
      return {};
  }
}

}  // namespace pelvane
