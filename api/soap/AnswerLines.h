// The lines of an answer as a parse error message quotes them. The parser
// works in place and overwrites bytes before the point where it fails, so the
// start of each line is kept before it runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelvane::answer {

struct SourceLine {
  std::size_t number;     // from 1
  std::string_view text;  // its first 40 characters, or all of a shorter line
};

class AnswerLines {
 public:
  // `bytes` must be below 4 GiB (answers and requests are capped far lower).
  // `charge` is told the bytes of each block the table allocates, before it
  // does: a document of nothing but line breaks has a line per byte.
  explicit AnswerLines(
      std::string_view bytes, const std::function<void(std::size_t)>& charge = [](std::size_t) {});

  // The line that holds `offset`.
  SourceLine lineAt(std::size_t offset) const;

 private:
  // The lines of a long answer begin alike (indentation, tag, type of every
  // record), so each distinct head is kept once and the lines refer to it.
  std::vector<uint32_t> lineStarts_;  // in the answer
  std::vector<uint32_t> lineHeads_;   // per line, the number of its head
  std::string headText_;
  std::vector<uint32_t> headEnds_;  // per head, where it ends in headText_
};

}  // namespace pelvane::answer
