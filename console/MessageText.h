// How a message reader shows one session message.
#pragma once

#include <QString>

#include "api/UIPSSOAPServer.h"
#include "console/MessageModel.h"

namespace pelvane {

// A variant's value as text: empty for Empty and Null, "[a, b]" for arrays.
QString DataText(const Variant& value);

// The row of a message. `senderName` is the sender's object name, empty
// when it is not known. The time is shown in local time. What the server
// chose (the name, the data, a time stamp that does not read as one) is
// shown as ShownLine shows a server's text.
TMessageRow MessageRow(const TIPSMessage& message, const QString& senderName);

// A row that marks a gap, such as "session restarted", stamped now.
TMessageRow GapRow(const QString& text);

}  // namespace pelvane
