/*
 * Turns a session message into the texts of a table row: the local time, the sender ID with its
 * name, the message code with its name, and the data as text. Each text the server chose passes
 * through ShownLine. A messages-lost message becomes a gap row showing only its name. GapRow
 * stamps a marker row with the current local time.
 */
#include "console/MessageText.h"

#include <QDateTime>

#include "api/SessionMessages.h"
#include "api/soap/Remotable.h"
#include "api/soap/VariantText.h"
#include "console/ServerText.h"

namespace pelvane {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString LocalTime(const TXSDateTime* stamp) {
  if (!stamp) return {};
  const QDateTime time =
      QDateTime::fromString(QString::fromStdString(stamp->Text), Qt::ISODateWithMs);
  // A stamp that does not parse as ISO 8601 with milliseconds is shown as the server sent it,
  // through ShownLine.
  return time.isValid() ? time.toLocalTime().toString(kTimeFormat) : ShownLine(stamp->Text);
}

}  // namespace

QString DataText(const Variant& value) {
  switch (value.type()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
      return {};
    case Variant::Type::Array: {
      QStringList items;
      // Nested arrays recurse, so [1, [2, 3]] shows with both sets of brackets.
      for (const Variant& item : value.asArray()) items << DataText(item);
      return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    default:
      return QString::fromStdString(variantText(value).text);
  }
}

TMessageRow MessageRow(const TIPSMessage& message, const QString& senderName) {
  TMessageRow row;
  row.time = LocalTime(message.TimeStamp.get());
  row.data = ShownLine(DataText(message.Data).toStdString());
  const std::string_view name = messageName(message.Message_);
  const QString nameText = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  // A gap in the queue has no sender and no code worth showing.
  if (message.Message_ == kMsgMessagesLost) {
    row.message = nameText;
    row.gap = true;
    return row;
  }
  row.sender = QString::number(message.SenderID);
  if (!senderName.isEmpty())
    row.sender += QStringLiteral(" (") + ShownLine(senderName.toStdString()) + u')';
  row.message = QString::number(message.Message_);
  if (!name.empty()) row.message += u' ' + nameText;
  return row;
}

TMessageRow GapRow(const QString& text) {
  return {.time = QDateTime::currentDateTime().toString(kTimeFormat), .message = text, .gap = true};
}

}  // namespace pelvane
