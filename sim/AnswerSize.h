// The largest answer the stand-in sends. A small request may ask for the same
// large record many thousand times; the size is counted while the answer is
// built, so that such a call ends in a server fault before the memory is
// spent, not after.
#pragma once

#include <cstddef>

#include "api/soap/Remotable.h"
#include "api/soap/TypeInfo.h"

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

// The least text that a value takes in an answer: the characters of its
// strings and an empty element per list item. Lower than the real size, so a
// fault on this count is never wrong.
std::size_t leastAnswerText(const TypeInfo& type, const void* slot);
std::size_t leastAnswerText(const TRemotable& record);

}  // namespace pelvane::sim
