// Types that several declaration groups share: each is one type, declared once here.
#pragma once

#include "api/soap/Declare.h"

namespace pelvane {

// TIPSVarValue below has a field for each of these kinds beside ValueType; vtArray pairs with
// ValueArray, a list of further values.
#define PELVANE_TIPSVarType(M) \
  M(vtBoolean) M(vtInteger) M(vtFloat) M(vtString) M(vtVariant) M(vtArray)
PELVANE_DECLARE_ENUM(TIPSVarType, PELVANE_TIPSVarType)

#define PELVANE_TIPSVarIndexType(M) M(itInt) M(itStr)
PELVANE_DECLARE_ENUM(TIPSVarIndexType, PELVANE_TIPSVarIndexType)

#define PELVANE_TIPSModuleType(M) M(mtCore) M(mtIO) M(mtSplitter) M(mtDevice) M(mtConfigurator)
PELVANE_DECLARE_ENUM(TIPSModuleType, PELVANE_TIPSModuleType)

class TIPSVarValue;
// Keys an array element either by integer or by string, with IndexType naming which of IndexInt
// and IndexStr applies.
class TIPSVarIndex;
// Carries one int32 ID. The proxy creates one from a nonzero instance ID and sends it with every
// request.
class TIDHeader;

// Plain lists shared by several service files, unlike the object list TIPSVarValues, which holds
// records.
PELVANE_DECLARE_OBJECT_LIST(TIPSVarValues, TIPSVarValue)
PELVANE_DECLARE_LIST(TStringArray, std::u16string)
PELVANE_DECLARE_LIST(TInstanceIDs, uint16_t)

#define PELVANE_TIPSVarIndex(P)  \
  P(TIPSVarIndexType, IndexType) \
  P(int32_t, IndexInt)           \
  P(std::u16string, IndexStr)

PELVANE_DECLARE_RECORD(TIPSVarIndex, PELVANE_TIPSVarIndex, ())

#define PELVANE_TIPSVarValue(P)  \
  P(TIPSVarIndex, ValueIndex)    \
  P(TIPSVarType, ValueType)      \
  P(bool, ValueBoolean)          \
  P(int32_t, ValueInteger)       \
  P(double, ValueFloat)          \
  P(std::u16string, ValueString) \
  P(Variant, ValueVariant)       \
  P(TIPSVarValues, ValueArray)

PELVANE_DECLARE_RECORD(TIPSVarValue, PELVANE_TIPSVarValue, (ValueArray, ValueIndex))

#define PELVANE_TIDHeader(P) P(int32_t, ID)

PELVANE_DECLARE_HEADER(TIDHeader, PELVANE_TIDHeader, (), kModuleTypes)

}  // namespace pelvane
