// Reads of the server's object tree: the module's instance and the scripts
// the user may choose from.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>

#include "api/UIPSObjectManager.h"

namespace pelvane {

class TCallRunner;

// Both reads make their calls through `calls`.

// The ID of the first instance, in the order the server lists its objects,
// whose info is exactly `moduleName` (letter case included); 0 when none is.
uint16_t FindModuleInstance(TCallRunner& calls, IIPSObjectManager& objects,
                            std::u16string_view moduleName);

// One entry per script of the server, in the order received.
QStringList ScriptList(TCallRunner& calls, IIPSObjectManager& objects);

// A script entry: the ID in decimal, " - ", the name.
QString ScriptEntry(uint16_t id, const std::u16string& name);

// The ID part of an entry: its text before the first " - ", empty when it has
// none.
QString ScriptIDPart(const QString& entry);

}  // namespace pelvane
