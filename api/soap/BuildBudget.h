// What reading one document may build, in bytes. A holder of a shared value
// gets its own copy, so a small document whose items all refer to one long
// text, or a chain of records each referring to the next one twice, would
// otherwise build gigabytes or take exponential time; and a value of a few
// bytes (an empty element) becomes an object of a hundred. The answer reader
// and the stand-in's request reader both charge what they really allocate,
// the parse tree included, before they make it.
#pragma once

#include <cstddef>
#include <string>

namespace pelvane {

class BuildBudget {
 public:
  // Text decodes to at most two bytes per byte, and a slot takes a few dozen
  // bytes where its element takes a dozen: a few times the document is what
  // honest documents build. The allowance keeps small documents that share a
  // lot clear of the limit.
  static constexpr std::size_t kPerDocumentByte = 8;
  static constexpr std::size_t kAllowance = std::size_t(1) << 20;

  // Eight times the document plus the allowance, never above `ceiling`.
  static constexpr std::size_t limitFor(std::size_t documentBytes, std::size_t ceiling) {
    return documentBytes >= (ceiling - kAllowance) / kPerDocumentByte
               ? ceiling
               : documentBytes * kPerDocumentByte + kAllowance;
  }

  BuildBudget(std::size_t documentBytes, std::size_t ceiling)
      : limit_(limitFor(documentBytes, ceiling)), left_(limit_) {}

  std::size_t limit() const { return limit_; }
  std::size_t left() const { return left_; }

  // What the heap takes for a block of `bytes`: glibc's chunks carry an
  // 8-byte header, come in steps of 16 and are at least 32 bytes.
  static constexpr std::size_t heapBytes(std::size_t bytes) {
    return bytes == 0 ? 0 : bytes < 24 ? 32 : (bytes + 8 + 15) & ~std::size_t(15);
  }
  // The heap block of a text of `chars` characters of `Char`: none while it
  // fits in the string object itself.
  template <class Char>
  static constexpr std::size_t textBytes(std::size_t chars) {
    return chars < (15 / sizeof(Char) + 1) ? 0 : heapBytes((chars + 1) * sizeof(Char));
  }

  // Takes `count` times `bytesEach`; false, taking nothing, when less is left.
  [[nodiscard]] bool take(std::size_t count, std::size_t bytesEach = 1) {
    if (bytesEach != 0 && count > left_ / bytesEach) return false;
    left_ -= count * bytesEach;
    return true;
  }

 private:
  std::size_t limit_;
  std::size_t left_;
};

}  // namespace pelvane
