// The lines of an answer as a parse error message quotes them. The parser
// works in place and overwrites bytes before the point where it fails, so the
// start of each line is kept before it runs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelvane::answer {

struct SourceLine {
  std::size_t number;     // from 1
  std::string_view text;  // its first bytes, enough for 40 characters
};

class AnswerLines {
 public:
  // Keeps the lines of `bytes` unless that would take more than a small share
  // of its size (many short lines): then kept() is false, and the answer must
  // be parsed on a copy, which leaves `bytes` intact for lineAt.
  explicit AnswerLines(std::string_view bytes);

  bool kept() const { return kept_; }
  // The line that holds `offset`.
  SourceLine lineAt(std::size_t offset) const;

 private:
  struct Line {
    std::size_t start;    // in the answer
    std::size_t headEnd;  // in heads_, where the next line's head begins
  };

  std::string_view bytes_;
  bool kept_ = true;
  std::vector<Line> lines_;
  std::string heads_;
};

}  // namespace pelvane::answer
