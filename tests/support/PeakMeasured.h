// Whether a program's peak memory says what its own code holds: under ASan
// redzones and freed blocks held back are part of it, under ThreadSanitizer
// its shadow memory.
#pragma once

namespace pelvane::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakMeasured = false;
#else
inline constexpr bool kPeakMeasured = true;
#endif

}  // namespace pelvane::test
