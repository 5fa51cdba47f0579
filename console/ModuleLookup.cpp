#include "console/ModuleLookup.h"

#include <QComboBox>

#include "console/CallRunner.h"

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

void FillScriptList(TCallRunner& calls, IIPSObjectManager& objects, QComboBox& scripts) {
  // The server answers an empty list with the scripts that may be chosen.
  const TIPSObjects found = calls.Run([&] { return objects.GetObjects(TIPSIDs{}); });
  scripts.clear();
  for (const auto& object : found)
    if (object && object->ObjectType == otScript)
      scripts.addItem(ScriptEntry(object->ObjectID, object->ObjectName));
  scripts.setCurrentIndex(-1);  // filling an empty box selects its first item
}

QString ScriptEntry(uint16_t id, const std::u16string& name) {
  return QString::number(id) + kSeparator + QString::fromStdU16String(name);
}

QString ScriptIDPart(const QString& entry) {
  const qsizetype at = entry.indexOf(kSeparator);
  return at < 0 ? QString() : entry.left(at);
}

}  // namespace pelvane
