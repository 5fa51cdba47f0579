#include "console/ModuleLookup.h"

#include "console/CallRunner.h"
#include "console/ServerText.h"

namespace pelvane {

namespace {
const QString kSeparator = QStringLiteral(" - ");
}

uint16_t FindModuleInstance(TCallRunner& calls, IIPSObjectManager& objects,
                            std::u16string_view moduleName) {
  const TIPSIDs ids = calls.Run([&] { return objects.GetObjectList(); });
  const TIPSObjects found = calls.Run([&] { return objects.GetObjects(ids); });
  for (const auto& object : found)
    if (object && object->ObjectType == otInstance && object->ObjectInfo == moduleName)
      return object->ObjectID;
  return 0;
}

QStringList ScriptList(TCallRunner& calls, IIPSObjectManager& objects) {
  // The server answers an empty list with the scripts that may be chosen.
  const TIPSObjects found = calls.Run([&] { return objects.GetObjects(TIPSIDs{}); });
  QStringList entries;
  for (const auto& object : found)
    if (object && object->ObjectType == otScript)
      entries << ScriptEntry(object->ObjectID, object->ObjectName);
  return entries;
}

QString ScriptEntry(uint16_t id, const std::u16string& name) {
  // The name is the server's: shown escaped, it cannot reorder the ID before it.
  return QString::number(id) + kSeparator +
         ShownLine(QString::fromStdU16String(name).toStdString());
}

QString ScriptIDPart(const QString& entry) {
  const qsizetype at = entry.indexOf(kSeparator);
  return at < 0 ? QString() : entry.left(at);
}

}  // namespace pelvane
