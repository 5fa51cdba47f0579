#include "api/soap/AnswerLines.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>

#include "api/soap/BuildBudget.h"

namespace pelvane::answer {

namespace {

using Charge = std::function<void(std::size_t)>;

// Makes room for `needed` elements in `c`, doubling as a vector or string
// would, with the new block charged before it is allocated.
template <class C>
void makeRoom(C& c, std::size_t needed, const Charge& charge) {
  if (needed <= c.capacity()) return;
  const std::size_t capacity = std::max(needed, 2 * c.capacity());
  charge(BuildBudget::heapBytes(capacity * sizeof(typename C::value_type)));
  c.reserve(capacity);
}

constexpr std::size_t kHeadChars = 40;
static_assert(kHeadChars % 8 == 0);

// The first kHeadChars characters of `line`. A byte that does not continue a
// UTF-8 sequence starts a character; a stray continuation byte would count as
// one of its own when quoted, so the cut never keeps too little.
std::string_view headOf(std::string_view line) {
  if (line.size() <= kHeadChars) return line;
  // Mostly ASCII, where a character is a byte: checked eight bytes at a time.
  uint64_t high = 0;
  for (std::size_t i = 0; i < kHeadChars; i += 8) {
    uint64_t word;
    std::memcpy(&word, line.data() + i, 8);
    high |= word;
  }
  if ((high & 0x8080808080808080ull) == 0) return line.substr(0, kHeadChars);
  std::size_t chars = 0, i = 0;
  for (; i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && chars++ == kHeadChars) break;
  return line.substr(0, i);
}

uint64_t wordAt(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// Seeded per process, so that an answer cannot pick heads that collide.
const uint64_t kSeed = std::random_device()() * 0x9E3779B97F4A7C15ull | 1;

// One multiply per word: heads are short, and every line has one.
inline uint64_t hashOf(std::string_view head) {
  constexpr uint64_t kMultiplier = 0xD6E8FEB86659FD93ull;
  uint64_t h = kSeed ^ head.size();
  std::size_t at = 0;
  for (; at + 8 <= head.size(); at += 8) h = (h ^ wordAt(head.data() + at)) * kMultiplier;
  if (at < head.size()) {
    uint64_t rest = 0;
    if (head.size() >= 8)
      rest = wordAt(head.data() + head.size() - 8);  // overlaps the last whole word
    else
      std::memcpy(&rest, head.data(), head.size());
    h = (h ^ rest) * kMultiplier;
  }
  return h ^ (h >> 32);
}

// The distinct heads met so far, by open addressing over their numbers (plus
// one; zero is free). Held only while the lines are read.
class HeadTable {
 public:
  HeadTable(const std::string& text, const std::vector<uint32_t>& ends, const Charge& charge)
      : text_(text), ends_(ends), charge_(charge) {}

  // The number of `head`, or none when it is new (or when the probe gets long,
  // which only heads made to collide do: such a head is then kept again
  // rather than searched for further).
  std::optional<uint32_t> find(std::string_view head, uint64_t hash) const {
    if (slots_.empty()) return std::nullopt;
    std::size_t i = hash & mask();
    for (std::size_t probes = 0; slots_[i] != 0 && probes < kMaxProbes; ++probes) {
      if (hashes_[slots_[i] - 1] == hash && headAt(slots_[i] - 1) == head) return slots_[i] - 1;
      i = (i + 1) & mask();
    }
    return std::nullopt;
  }

  // Enters head number `number`, just appended to the text.
  void add(uint32_t number, uint64_t hash) {
    makeRoom(hashes_, hashes_.size() + 1, charge_);
    hashes_.push_back(hash);
    if (hashes_.size() * 2 > slots_.size()) return grow();
    place(number);
  }

 private:
  static constexpr std::size_t kMaxProbes = 32;

  std::size_t mask() const { return slots_.size() - 1; }

  std::string_view headAt(uint32_t number) const {
    const uint32_t start = number == 0 ? 0 : ends_[number - 1];
    return std::string_view(text_).substr(start, ends_[number] - start);
  }

  void place(uint32_t number) {
    std::size_t i = hashes_[number] & mask();
    for (std::size_t probes = 0; slots_[i] != 0; ++probes) {
      if (probes == kMaxProbes) return;
      i = (i + 1) & mask();
    }
    slots_[i] = number + 1;
  }

  void grow() {
    const std::size_t size = std::max<std::size_t>(64, slots_.size() * 2);
    charge_(BuildBudget::heapBytes(size * sizeof(uint32_t)));
    slots_.assign(size, 0);
    for (uint32_t n = 0; n < hashes_.size(); ++n) place(n);
  }

  const std::string& text_;
  const std::vector<uint32_t>& ends_;
  const Charge& charge_;
  std::vector<uint32_t> slots_;
  std::vector<uint64_t> hashes_;  // per head number
};

}  // namespace

AnswerLines::AnswerLines(std::string_view bytes, const Charge& charge) {
  if (bytes.size() > std::numeric_limits<uint32_t>::max())
    throw std::length_error("AnswerLines: document of 4 GiB or more");
  HeadTable seen(headText_, headEnds_, charge);
  for (std::size_t start = 0;;) {
    const void* lineEnd = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const std::size_t end =
        lineEnd ? std::size_t(static_cast<const char*>(lineEnd) - bytes.data()) : bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view head = headOf(line);
    const uint64_t hash = hashOf(head);
    std::optional<uint32_t> number = seen.find(head, hash);
    if (!number) {
      number = uint32_t(headEnds_.size());
      makeRoom(headText_, headText_.size() + head.size(), charge);
      makeRoom(headEnds_, headEnds_.size() + 1, charge);
      headText_.append(head);
      headEnds_.push_back(uint32_t(headText_.size()));
      seen.add(*number, hash);
    }
    makeRoom(lineStarts_, lineStarts_.size() + 1, charge);
    makeRoom(lineHeads_, lineHeads_.size() + 1, charge);
    lineStarts_.push_back(uint32_t(start));
    lineHeads_.push_back(*number);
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
