// Text conversions: the value texts of SOAP answers, the runtime's whole-number
// conversion used by the console, and the xsd:dateTime check.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "api/soap/TypeInfo.h"

namespace pelvane {

// ---- answer texts (UTF-8 as received) --------------------------------------
// Numbers, booleans and enumerations ignore control characters and blanks
// around the value; every failure is an EConvertError naming the trimmed text.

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

// ASCII letters compared without regard to case, all other bytes exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// ---- whole-number conversion ------------------------------------------------
// Optional leading blanks, optional sign, then decimal digits or hexadecimal
// digits after "$", "x" or "0x". Unreadable text or a number outside the
// signed 32-bit range fails with EConvertError naming the text as given.
int32_t StrToInt(std::u16string_view text);
int32_t StrToInt(std::string_view text);

// ---- xsd:dateTime -----------------------------------------------------------
// Checks the digit places of date, time and offset; EXSDateTimeException when
// one is wrong. Separators and anything after the last part are not checked.
void CheckXSDateTime(std::string_view text);
// Milliseconds since 1970-01-01 UTC of a checked text. A text without offset
// counts as UTC.
int64_t XSDateTimeToUnixMs(std::string_view text);

}  // namespace pelvane
