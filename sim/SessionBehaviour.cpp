// IIPSSOAPServer on the message sessions.
#include "api/UIPSSOAPServer.h"
#include "api/soap/Text.h"
#include "sim/Behaviour.h"
#include "sim/WireText.h"

namespace pelvane::sim {

namespace {

// The SessionID parameter turned from the wire's UTF-16 into the UTF-8 text that c.sessions takes
// as its key.
std::string session(const Call& c) {
  return toUtf8(c.in<std::u16string>("SessionID"));
}

// AddSessionFilter and RemoveSessionFilter both build their filter here, from the same SenderID
// and Message_ parameters.
MessageFilter filter(const Call& c) {
  return {.sender = c.in<int32_t>("SenderID"), .code = c.in<int32_t>("Message_")};
}

// Turns each message that c.sessions.take returns for the session into a TIPSMessage, formatting
// its millisecond time as a dateTime; the data is moved out of the queued message rather than
// copied.
void messages(Call& c) {
  auto& out = c.out<TIPSMessages>();
  for (QueuedMessage& m : c.sessions.take(session(c))) {
    auto record = std::make_unique<TIPSMessage>();
    record->TimeStamp = std::make_unique<TXSDateTime>(formatDateTime(m.timeMs));
    record->SenderID = m.sender;
    record->Message_ = m.code;
    record->Data = std::move(m.data);
    out.push_back(std::move(record));
  }
}

// Behaviours keyed by interface and operation name; each lambda reads its parameters by name from
// the Call and writes its result through c.out.
const BehaviourEntry kSessionEntries[] = {
    {"IIPSSOAPServer", "IsSessionValid",
     [](Call& c) { c.out<bool>() = c.sessions.valid(session(c)); }},
    {"IIPSSOAPServer", "StartSession",
     [](Call& c) {
       c.out<std::u16string>() = fromUtf8(c.sessions.start(c.in<TIPSFilterType>("FilterType")));
     }},
    {"IIPSSOAPServer", "AddSessionFilter",
     [](Call& c) { c.sessions.addFilter(session(c), filter(c)); }},
    {"IIPSSOAPServer", "RemoveSessionFilter",
     [](Call& c) { c.sessions.removeFilter(session(c), filter(c)); }},
    {"IIPSSOAPServer", "ClearSessionFilter", [](Call& c) { c.sessions.clearFilter(session(c)); }},
    {"IIPSSOAPServer", "GetSessionFilter",
     [](Call& c) {
       auto& out = c.out<TIPSMessageFilters>();
       for (const MessageFilter& f : c.sessions.filters(session(c))) {
         auto record = std::make_unique<TIPSMessageFilter>();
         record->SenderID = f.sender;
         record->Message_ = f.code;
         out.push_back(std::move(record));
       }
     }},
    {"IIPSSOAPServer", "GetSessionMessages", &messages},
};

}  // namespace

// The table has static storage, so the span stays valid for the life of the program.
std::span<const BehaviourEntry> sessionBehaviour() {
  return kSessionEntries;
}

}  // namespace pelvane::sim
