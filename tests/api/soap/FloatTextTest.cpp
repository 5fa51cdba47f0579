// The text of 64-bit floats: rounding to 15 digits, the shortest form and the
// switch between fixed and scientific notation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "api/soap/FloatText.h"

using pelvane::floatText;

TEST(FloatText, NotationAndRounding) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1, "-1"},
      {100, "100"},
      {0.5, "0.5"},
      {-0.5, "-0.5"},
      {0.1, "0.1"},
      {1234567.25, "1234567.25"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},  // 0.30000000000000004 rounds away at 15 digits
      // Fixed down to 0.00001, scientific below.
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {-0.00001, "-0.00001"},
      {0.000001, "1E-6"},
      {0.0000099999999999999999, "0.00001"},  // rounds up into fixed range
      {1.5e-7, "1.5E-7"},
      {-1.5e-7, "-1.5E-7"},
      // Fixed up to 15 integer digits, scientific above.
      {123456789012345, "123456789012345"},
      {999999999999999, "999999999999999"},
      {99999999999999.5, "99999999999999.5"},
      {999999999999999.9, "1E15"},  // rounds to 16 integer digits
      {1e15, "1E15"},
      {1234567890123456, "1.23456789012346E15"},
      {1e20, "1E20"},
      {-2.5e100, "-2.5E100"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(floatText(c.value), c.text) << c.value;
}
