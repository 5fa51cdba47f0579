// xsd:dateTime texts: the check applied to every date-time an answer holds,
// and their instant.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelvane {

// Checks the digit places of date, time and offset; EXSDateTimeException when
// one is wrong. Separators and anything after the last part are not checked.
void CheckXSDateTime(std::string_view text);
// Milliseconds since 1970-01-01 UTC of a checked text. A text without offset
// counts as UTC.
int64_t XSDateTimeToUnixMs(std::string_view text);

}  // namespace pelvane
