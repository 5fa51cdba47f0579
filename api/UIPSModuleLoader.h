// Module libraries and the modules they provide.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

class TIPSLibraryInformation;
class TIPSModuleInformation;

PELVANE_DECLARE_OBJECT_LIST(TIPSLibraryInformations, TIPSLibraryInformation)
PELVANE_DECLARE_OBJECT_LIST(TIPSModuleInformations, TIPSModuleInformation)

#define PELVANE_TIPSLibraryInformation(P) \
  P(std::u16string, LibraryID)            \
  P(std::u16string, Author)               \
  P(std::u16string, URL)                  \
  P(std::u16string, Name_, "Name")        \
  P(uint16_t, Version)                    \
  P(uint16_t, Build)                      \
  P(TXSDateTime, Date)

PELVANE_DECLARE_RECORD(TIPSLibraryInformation, PELVANE_TIPSLibraryInformation, (Date))

#define PELVANE_TIPSModuleInformation(P) \
  P(std::u16string, ModuleID)            \
  P(std::u16string, ModuleName)          \
  P(TIPSModuleType, ModuleType)          \
  P(TStringArray, ParentRequirements)    \
  P(TStringArray, ChildRequirements)     \
  P(TStringArray, Implemented)           \
  P(std::u16string, Vendor)              \
  P(TStringArray, Aliases)               \
  P(std::u16string, LibraryID)

PELVANE_DECLARE_RECORD(TIPSModuleInformation, PELVANE_TIPSModuleInformation, ())

#define PELVANE_IIPSModuleLoader(X)                                                         \
  X(void, LoadLibraries)                                                                    \
  X(void, UnloadLibraries)                                                                  \
  X(void, LoadLibrary, (std::u16string, Filename))                                          \
  X(void, UnloadLibrary, (std::u16string, LibraryID))                                       \
  X(bool, LibraryExists, (std::u16string, LibraryID))                                       \
  X(TIPSLibraryInformation, GetLibrary, (std::u16string, LibraryID))                        \
  X(TIPSLibraryInformations, GetLibraries, (TStringArray, LibraryIDs))                      \
  X(TStringArray, GetLibraryList)                                                           \
  X(TStringArray, GetLibraryModules, (std::u16string, LibraryID))                           \
  X(bool, ModuleExists, (std::u16string, ModuleID))                                         \
  X(TIPSModuleInformation, GetModule, (std::u16string, ModuleID))                           \
  X(TIPSModuleInformations, GetModules, (TStringArray, ModuleIDs))                          \
  X(TStringArray, GetModuleList)                                                            \
  X(bool, IsModuleCompatible, (std::u16string, ModuleID), (std::u16string, ParentModuleID)) \
  X(TStringArray, GetCompatibleModules, (std::u16string, ModuleID))

PELVANE_DECLARE_SERVICE(IIPSModuleLoader, "{D7D6C8FF-3CB5-4360-B8AC-0E3068441701}",
                        PELVANE_IIPSModuleLoader)

}  // namespace pelvane
