#include "soap/AnswerScan.h"

#include <cstdint>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "soap/Errors.h"

namespace pelvane {

namespace {

constexpr std::size_t kBlock = 32;

// Per character that matters, bit i set when p[i] is that character, for the
// n <= kBlock bytes at p.
struct Marks {
  uint32_t open = 0, close = 0, dquote = 0, squote = 0;
};

Marks marks(const char* p, std::size_t n) {
#ifdef __SSE2__
  if (n == kBlock) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const auto mask = [&](char c) {
      const __m128i v = _mm_set1_epi8(c);
      return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, v))) |
             static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, v))) << 16;
    };
    return {mask('<'), mask('>'), mask('"'), mask('\'')};
  }
#endif
  Marks m;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t bit = uint32_t(1) << i;
    if (p[i] == '<') m.open |= bit;
    if (p[i] == '>') m.close |= bit;
    if (p[i] == '"') m.dquote |= bit;
    if (p[i] == '\'') m.squote |= bit;
  }
  return m;
}

// Bits above position i.
uint32_t above(unsigned i) {
  return ~uint32_t(0) << i << 1;
}

// Position just behind `terminator` at or after p, or `end` when it is missing.
const char* skipPast(const char* p, const char* end, std::string_view terminator) {
  const std::size_t at = std::string_view(p, end - p).find(terminator);
  return at == std::string_view::npos ? end : p + at + terminator.size();
}

bool startsWith(const char* p, const char* end, std::string_view prefix) {
  return std::size_t(end - p) >= prefix.size() && std::memcmp(p, prefix.data(), prefix.size()) == 0;
}

class Scanner {
 public:
  Scanner(std::string_view bytes, std::size_t maxDepth)
      : end_(bytes.data() + bytes.size()), maxDepth_(maxDepth), p_(bytes.data()) {}

  // Walks the answer block by block, looking in each state only for the
  // characters that can end it; declarations, comments and CDATA sections
  // are stepped over as a whole.
  AnswerShape run() {
    while (p_ < end_) {
      const char* const block = p_;
      const std::size_t n = std::min<std::size_t>(kBlock, end_ - block);
      const Marks m = marks(block, n);
      uint32_t ahead = ~uint32_t(0);  // positions not handled yet
      p_ = block + n;
      for (;;) {
        const uint32_t wanted = state_ == State::Text       ? m.open
                                : state_ == State::StartTag ? m.open | m.close | m.dquote | m.squote
                                : quote_ == '"'             ? m.dquote
                                                            : m.squote;
        const uint32_t hits = wanted & ahead;
        if (hits == 0) break;
        const unsigned i = __builtin_ctz(hits);
        ahead = above(i);
        // An attribute value that closes in this block is passed at once.
        if (state_ == State::StartTag && (block[i] == '"' || block[i] == '\'')) {
          const uint32_t closing = (block[i] == '"' ? m.dquote : m.squote) & ahead;
          if (closing != 0) {
            ahead = above(__builtin_ctz(closing));
            continue;
          }
        }
        if (const char* jump = step(block + i)) {
          p_ = jump;
          break;
        }
      }
    }
    return shape_;
  }

 private:
  enum class State { Text, StartTag, Quoted };

  // Handles the character at q; returns where to go on when the scanner
  // steps over a whole construct.
  const char* step(const char* q) {
    const char c = *q;
    if (state_ == State::Quoted) {
      state_ = State::StartTag;
      return nullptr;
    }
    if (c == '"' || c == '\'') {
      state_ = State::Quoted;
      quote_ = c;
      return nullptr;
    }
    if (c == '>') {
      state_ = State::Text;
      if (q[-1] != '/' && ++depth_ > maxDepth_)
        throw ESOAPDomConvertError("Ungültige SOAP-Antwort: Verschachtelung zu tief");
      return nullptr;
    }
    // A tag begins (in malformed markup perhaps inside another; the parser
    // judges that). End tags hold nothing that matters, so text follows.
    state_ = State::Text;
    const char* after = q + 1;
    if (after == end_) return end_;
    switch (*after) {
      case '/':
        if (depth_ > 0) --depth_;
        return nullptr;
      case '?':
        return skipPast(after, end_, "?>");
      case '!':
        if (startsWith(after, end_, "!--")) return skipPast(after, end_, "-->");
        if (startsWith(after, end_, "![CDATA[")) return skipPast(after, end_, "]]>");
        if (startsWith(after, end_, "!DOCTYPE"))
          throw ESOAPDomConvertError("Ungültige SOAP-Antwort: DTD nicht erlaubt");
        return nullptr;
      default:
        ++shape_.elements;
        state_ = State::StartTag;
        return nullptr;
    }
  }

  const char* const end_;
  const std::size_t maxDepth_;
  const char* p_;
  State state_ = State::Text;
  char quote_ = 0;
  std::size_t depth_ = 0;
  AnswerShape shape_;
};

}  // namespace

AnswerShape ScanAnswer(std::string_view bytes, std::size_t maxDepth) {
  return Scanner(bytes, maxDepth).run();
}

}  // namespace pelvane
