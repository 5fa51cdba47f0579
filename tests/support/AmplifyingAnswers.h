// Small answers that would make a reader build something huge: every item of
// a list refers to one shared value, and each holder gets its own copy.
#pragma once

#include <cstddef>
#include <string>

namespace pelvane::test {

// A TIPSObjects answer (GetObjects): `items` references to one record whose
// ObjectName is `nameLength` characters long.
std::string SharedRecordAnswer(std::size_t items, std::size_t nameLength);

// A TStringArray answer (GetLibraryList): `items` references to one string of
// `length` characters.
std::string SharedStringAnswer(std::size_t items, std::size_t length);

// A TIPSObjects answer whose `items` references all lead to one record whose
// four texts all refer to one string of `length` characters: two levels of
// sharing.
std::string SharedRecordOfSharedTextsAnswer(std::size_t items, std::size_t length);

}  // namespace pelvane::test
