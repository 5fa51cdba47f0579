// A value printed as JSON the way the command line shows a result, written
// as it is converted: a list or variant array item by item and a record
// property by property, so that a long answer is never held a second time as
// one whole JSON document.
#pragma once

#include <cstddef>
#include <ostream>

#include "api/soap/TypeInfo.h"

namespace pelvane::cli {

// The bytes of TerminalJson(dumpJson(value)) with its texts cut by
// ShortTexts, every line after the first indented by `indent` more spaces.
void PrintJson(std::ostream& out, const TypeInfo& type, const void* slot, std::size_t indent = 0);

}  // namespace pelvane::cli
