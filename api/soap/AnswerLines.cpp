#include "api/soap/AnswerLines.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <utility>

namespace pelvane::answer {

namespace {

constexpr std::size_t kHeadChars = 40;

// The first kHeadChars characters of `line`. A byte that does not continue a
// UTF-8 sequence starts a character; a stray continuation byte would count as
// one of its own when quoted, so the cut never keeps too little.
std::string_view headOf(std::string_view line) {
  if (line.size() <= kHeadChars) return line;
  std::size_t chars = 0, i = 0;
  for (; i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && chars++ == kHeadChars) break;
  return line.substr(0, i);
}

// The distinct heads, found again through an open-addressing table of their
// indexes (plus one; zero is free), held only while the lines are read.
class HeadTable {
 public:
  explicit HeadTable(std::string& text, std::vector<uint32_t>& ends) : text_(text), ends_(ends) {}

  uint32_t indexOf(std::string_view head) {
    if ((ends_.size() + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = std::hash<std::string_view>{}(head)&mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) {
        text_.append(head);
        ends_.push_back(uint32_t(text_.size()));
        slots_[s] = uint32_t(ends_.size());
        return slots_[s] - 1;
      }
      if (this->head(slots_[s] - 1) == head) return slots_[s] - 1;
    }
  }

 private:
  std::string_view head(uint32_t i) const {
    const uint32_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }

  void grow() {
    std::vector<uint32_t> old =
        std::exchange(slots_, std::vector<uint32_t>(std::max<std::size_t>(64, slots_.size() * 2)));
    const std::size_t mask = slots_.size() - 1;
    for (const uint32_t entry : old) {
      if (entry == 0) continue;
      std::size_t s = std::hash<std::string_view>{}(head(entry - 1)) & mask;
      while (slots_[s] != 0) s = (s + 1) & mask;
      slots_[s] = entry;
    }
  }

  std::string& text_;
  std::vector<uint32_t>& ends_;
  std::vector<uint32_t> slots_;
};

}  // namespace

AnswerLines::AnswerLines(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("AnswerLines: document of 4 GiB or more");
  HeadTable heads(headText_, headEnds_);
  for (std::size_t start = 0;;) {
    const void* lineEnd = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const std::size_t end =
        lineEnd ? std::size_t(static_cast<const char*>(lineEnd) - bytes.data()) : bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lineStarts_.push_back(uint32_t(start));
    lineHeads_.push_back(heads.indexOf(headOf(line)));
    if (!lineEnd) break;
    start = end + 1;
  }
  headText_.shrink_to_fit();
}

SourceLine AnswerLines::lineAt(std::size_t offset) const {
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  const std::size_t line = std::size_t(after - lineStarts_.begin()) - 1;  // line 1 starts at 0
  const uint32_t head = lineHeads_[line];
  const uint32_t start = head == 0 ? 0 : headEnds_[head - 1];
  return {line + 1, std::string_view(headText_).substr(start, headEnds_[head] - start)};
}

}  // namespace pelvane::answer
