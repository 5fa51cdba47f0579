// How the console shows a text a server chose (a fault, a name, a value, a
// certificate's subject): cut, so that no text is too long to lay out, and
// escaped, so that it cannot steer or reorder what shows it. Made once, when
// the text arrives, never while painting.
#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

namespace pelvane {

// A server's fault text can run to megabytes: a box laid out for all of it
// holds the window for minutes (10 MB: nearly two), a table cell or status
// line for seconds, and even 4 KiB makes a box taller than the screen.
inline constexpr std::size_t kLongestShownText = 1024;  // bytes of UTF-8

// For one line (a cell, a status line, a label): cut after
// kLongestShownText bytes, saying how many are left out; line breaks and
// every other control character escaped as \xNN, the bidirectional controls
// as \uNNNN.
QString ShownLine(std::string_view utf8);

// For a box of several lines: cut as ShownLine, escaped the same way except
// line feeds and tabs.
QString ShownLines(std::string_view utf8);

}  // namespace pelvane
