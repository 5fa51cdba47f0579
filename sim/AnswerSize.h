// The largest answer the stand-in sends. A small request may ask for the same
// large record many thousand times; the size is counted while the answer is
// built, so that such a call ends in a server fault before the memory is
// spent, not after; GetObjects and GetLocations count their whole answer
// before they build any of it.
#pragma once

#include <cstddef>

namespace pelvane::sim {

// Far above any answer of the real object model (a full tree of 65,535
// objects is some 40 MB), far below what would strain the machine.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t(64) << 20;

class AnswerSize {
 public:
  explicit AnswerSize(std::size_t limit = kMaxAnswerBytes) : limit_(limit) {}

  // Counts `bytes` more of answer text; a server fault once the count passes
  // the limit.
  void add(std::size_t bytes);
  // A server fault when an answer of `bytes` passes the limit.
  void check(std::size_t bytes) const;

 private:
  std::size_t limit_;
  std::size_t count_ = 0;
};

}  // namespace pelvane::sim
