// Built by no target: declare_limit_test.sh compiles it with LENGTH set to
// the number of items of an operation's parameter list (PARAMETERS) or of a
// record's owned references (OWNED), to show where the declaration macros
// stop.
#include "api/UIPSShared.h"

namespace pelvane {

// Forty-one (type, name) pairs in the form an operation's parameter list takes; the branches below
// either use them alone or add one more pair.
#define PARAMETERS_41                                                                              \
  (int32_t, P1), (int32_t, P2), (int32_t, P3), (int32_t, P4), (int32_t, P5), (int32_t, P6),        \
      (int32_t, P7), (int32_t, P8), (int32_t, P9), (int32_t, P10), (int32_t, P11), (int32_t, P12), \
      (int32_t, P13), (int32_t, P14), (int32_t, P15), (int32_t, P16), (int32_t, P17),              \
      (int32_t, P18), (int32_t, P19), (int32_t, P20), (int32_t, P21), (int32_t, P22),              \
      (int32_t, P23), (int32_t, P24), (int32_t, P25), (int32_t, P26), (int32_t, P27),              \
      (int32_t, P28), (int32_t, P29), (int32_t, P30), (int32_t, P31), (int32_t, P32),              \
      (int32_t, P33), (int32_t, P34), (int32_t, P35), (int32_t, P36), (int32_t, P37),              \
      (int32_t, P38), (int32_t, P39), (int32_t, P40), (int32_t, P41)
// An X-macro listing forty-two properties of one type; the record declaration calls it with its
// own P for each entry. The property list never changes, so only the length of the owned list
// differs between the two record builds.
#define PROPERTIES_42(P) \
  P(TXSDateTime, P1)     \
  P(TXSDateTime, P2)     \
  P(TXSDateTime, P3)     \
  P(TXSDateTime, P4)     \
  P(TXSDateTime, P5)     \
  P(TXSDateTime, P6)     \
  P(TXSDateTime, P7)     \
  P(TXSDateTime, P8)     \
  P(TXSDateTime, P9)     \
  P(TXSDateTime, P10)    \
  P(TXSDateTime, P11)    \
  P(TXSDateTime, P12)    \
  P(TXSDateTime, P13)    \
  P(TXSDateTime, P14)    \
  P(TXSDateTime, P15)    \
  P(TXSDateTime, P16)    \
  P(TXSDateTime, P17)    \
  P(TXSDateTime, P18)    \
  P(TXSDateTime, P19)    \
  P(TXSDateTime, P20)    \
  P(TXSDateTime, P21)    \
  P(TXSDateTime, P22)    \
  P(TXSDateTime, P23)    \
  P(TXSDateTime, P24)    \
  P(TXSDateTime, P25)    \
  P(TXSDateTime, P26)    \
  P(TXSDateTime, P27)    \
  P(TXSDateTime, P28)    \
  P(TXSDateTime, P29)    \
  P(TXSDateTime, P30)    \
  P(TXSDateTime, P31)    \
  P(TXSDateTime, P32)    \
  P(TXSDateTime, P33)    \
  P(TXSDateTime, P34)    \
  P(TXSDateTime, P35)    \
  P(TXSDateTime, P36)    \
  P(TXSDateTime, P37)    \
  P(TXSDateTime, P38)    \
  P(TXSDateTime, P39)    \
  P(TXSDateTime, P40)    \
  P(TXSDateTime, P41)    \
  P(TXSDateTime, P42)
// The names of the first forty-one properties, given as the record's owned references; the other
// branch appends the forty-second name.
#define OWNED_41                                                                                  \
  P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17, P18, P19, P20, P21, \
      P22, P23, P24, P25, P26, P27, P28, P29, P30, P31, P32, P33, P34, P35, P36, P37, P38, P39,   \
      P40, P41

#if defined(PARAMETERS)
#if LENGTH == 41
// With LENGTH 41 the operation takes exactly the forty-one pairs.
#define PELVANE_IWide(X) X(void, Wide, PARAMETERS_41)
#else
// Every LENGTH other than 41 gives forty-two parameters, not LENGTH of them.
#define PELVANE_IWide(X) X(void, Wide, PARAMETERS_41, (int32_t, P42))
#endif
// The service is built from the X-macro above, so whether this unit compiles shows whether the
// declaration macro accepts that many parameters.
PELVANE_DECLARE_SERVICE(IWide, "{00000000-0000-0000-0000-000000000042}", PELVANE_IWide)
#else
#if LENGTH == 41
PELVANE_DECLARE_RECORD(TWide, PROPERTIES_42, (OWNED_41))
#else
PELVANE_DECLARE_RECORD(TWide, PROPERTIES_42, (OWNED_41, P42))
#endif
#endif

}  // namespace pelvane
