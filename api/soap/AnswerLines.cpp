#include "api/soap/AnswerLines.h"

#include <algorithm>
#include <cstring>

namespace pelvane::answer {

namespace {

// 40 characters of up to four bytes each.
constexpr std::size_t kHeadBytes = 160;

// A line without its line end.
std::string_view lineFrom(std::string_view bytes, std::size_t start) {
  std::string_view line = bytes.substr(start);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

AnswerLines::AnswerLines(std::string_view bytes) : bytes_(bytes) {
  const std::size_t budget = std::max<std::size_t>(64 * 1024, bytes.size() / 16);
  for (std::size_t start = 0;;) {
    const void* lineEnd = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const std::size_t end =
        lineEnd ? std::size_t(static_cast<const char*>(lineEnd) - bytes.data()) : bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    heads_.append(line.substr(0, kHeadBytes));
    lines_.push_back({start, heads_.size()});
    if (heads_.size() + lines_.size() * sizeof(Line) > budget) {
      kept_ = false;
      lines_ = {};
      heads_ = {};
      return;
    }
    if (!lineEnd) return;
    start = end + 1;
  }
}

SourceLine AnswerLines::lineAt(std::size_t offset) const {
  if (!kept_) {
    const std::size_t at = std::min(offset, bytes_.size());
    const std::size_t start = at == 0 ? 0 : bytes_.rfind('\n', at - 1) + 1;  // npos + 1 == 0
    const std::size_t number =
        std::count(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(start), '\n') + 1;
    return {number, lineFrom(bytes_, start).substr(0, kHeadBytes)};
  }
  const auto after = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                      [](std::size_t o, const Line& l) { return o < l.start; });
  const std::size_t i = std::size_t(after - lines_.begin()) - 1;  // the first line starts at 0
  const std::size_t headStart = i == 0 ? 0 : lines_[i - 1].headEnd;
  return {i + 1, std::string_view(heads_).substr(headStart, lines_[i].headEnd - headStart)};
}

}  // namespace pelvane::answer
