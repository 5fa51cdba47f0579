// The text of a 64-bit float in SOAP messages: 15 significant digits, the
// shortest form, "." as decimal separator whatever the locale.
#pragma once

#include <string>

namespace pelvane {

// Fixed notation for magnitudes from 0.00001 up to 15 integer digits,
// otherwise scientific ("1E20", "1.5E-7"); "NaN", "INF" and "-INF".
std::string floatText(double value);

}  // namespace pelvane
