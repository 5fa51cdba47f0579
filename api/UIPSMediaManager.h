// Media objects.
#pragma once

#include "api/UIPSShared.h"

namespace pelvane {

#define PELVANE_TIPSMediaType(M) M(mtForm) M(mtImage) M(mtSound)
PELVANE_DECLARE_ENUM(TIPSMediaType, PELVANE_TIPSMediaType)

class TIPSMedia;

PELVANE_DECLARE_LIST(TMediaIDs, uint16_t)
PELVANE_DECLARE_OBJECT_LIST(TIPSMedias, TIPSMedia)

#define PELVANE_TIPSMedia(P)   \
  P(uint16_t, MediaID)         \
  P(TIPSMediaType, MediaType)  \
  P(std::u16string, MediaFile) \
  P(std::u16string, MediaCRC)  \
  P(int32_t, MediaSize)        \
  P(bool, IsAvailable)         \
  P(bool, SendEvent)           \
  P(TXSDateTime, LastUpdate)

PELVANE_DECLARE_RECORD(TIPSMedia, PELVANE_TIPSMedia, (LastUpdate))

#define PELVANE_IIPSMediaManager(X)                                                              \
  X(uint16_t, CreateMedia, (TIPSMediaType, MediaType))                                           \
  X(uint16_t, CreateMediaEx, (TIPSMediaType, MediaType), (uint16_t, MediaID))                    \
  X(void, DeleteMedia, (uint16_t, MediaID), (bool, DeleteFile))                                  \
  X(void, SetMediaFile, (uint16_t, MediaID), (std::u16string, MediaFile), (bool, FileMustExist)) \
  X(uint16_t, GetMediaID, (std::u16string, MediaName))                                           \
  X(bool, MediaExists, (uint16_t, MediaID))                                                      \
  X(void, CheckMedia, (uint16_t, MediaID))                                                       \
  X(TIPSMedia, GetMedia, (uint16_t, MediaID))                                                    \
  X(TIPSMedias, GetMedias, (TMediaIDs, MediaIDs))                                                \
  X(TMediaIDs, GetMediaList)                                                                     \
  X(TMediaIDs, GetMediaListByType, (TIPSMediaType, MediaType))                                   \
  X(uint16_t, GetMediaIDByName, (std::u16string, Name_, "Name"), (uint16_t, ParentID))           \
  X(uint16_t, GetMediaIDByFile, (std::u16string, Filepath))                                      \
  X(void, SendMediaEvent, (uint16_t, MediaID))                                                   \
  X(void, SendMediaEventEx, (uint16_t, MediaID), (std::u16string, Action))

PELVANE_DECLARE_SERVICE(IIPSMediaManager, "{A80C9859-932A-264E-A726-55E975EEFDC7}",
                        PELVANE_IIPSMediaManager)

}  // namespace pelvane
