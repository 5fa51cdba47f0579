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

// Answers that build far more than their bytes without sharing anything.

// A TIPSVariable answer (GetVariable) whose value's variant is an array of
// `items` empty elements: a variant object per four bytes.
std::string FlatVariantAnswer(std::size_t items);

// The same with `items` texts of `length` characters: near the budget's
// edge, but within it, for texts of a few dozen characters.
std::string FlatVariantAnswer(std::size_t items, std::size_t length);

// A TIPSObjects answer of `items` records each with one unknown child: a
// record object per eleven bytes.
std::string TinyRecordsAnswer(std::size_t items);

// A TIPSVariable answer whose variant holds `references` items that each
// refer to one array of `items` empty elements.
std::string SharedArrayAnswer(std::size_t references, std::size_t items);

// An empty TIPSObjects answer with `lines` line breaks before its response
// element: an entry of the line table per byte.
std::string BlankLinesAnswer(std::size_t lines);

// A GetKernelDir answer: a text of `length` bytes, in pieces of `piece`
// bytes between comments, or whole when `piece` is 0.
std::string LongTextAnswer(std::size_t length, std::size_t piece);

}  // namespace pelvane::test
