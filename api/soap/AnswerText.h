// The value texts of SOAP answers (UTF-8 as received). Numbers, booleans and
// enumerations ignore control characters and blanks around the value; every
// failure is an EConvertError naming the trimmed text.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "api/soap/TypeInfo.h"

namespace pelvane {

// A decimal integer with optional sign within [min, max].
int64_t AnswerInteger(std::string_view text, int64_t min = std::numeric_limits<int32_t>::min(),
                      int64_t max = std::numeric_limits<int32_t>::max());
// "." as decimal separator whatever the locale, optional exponent; "NaN",
// "INF" and "-INF" in any letter case.
double AnswerFloat(std::string_view text);
// "true"/"1" and "false"/"0", letter case ignored.
bool AnswerBoolean(std::string_view text);
// The ordinal of the member named by the text, ASCII letter case ignored.
uint8_t AnswerEnum(std::string_view text, const TypeInfo& enumeration);

// Without the control characters and blanks at both ends.
std::string_view Trim(std::string_view text);

}  // namespace pelvane
