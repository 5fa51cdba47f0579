// A table from the identifier texts of one answer to what the reader knows
// about them. Open addressing in one array keeps a lookup at about one cache
// miss, and a hash seeded per process keeps a hostile answer from making its
// identifiers collide. Values stay where they are while the table grows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <random>
#include <string_view>
#include <vector>

namespace pelvane {

template <class V>
class IdTable {
 public:
  V* find(std::string_view id) {
    if (slots_.empty()) return nullptr;
    const uint64_t h = hash(id);
    for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (!s.key) return nullptr;
      if (s.matches(h, id)) return &values_[s.value];
    }
  }

  // At most what the next insert allocates: a larger table of slots while
  // the old one is moved into it, and the value.
  std::size_t bytesToInsert() const {
    const bool grows = (values_.size() + 1) * 2 > slots_.size();
    return (grows ? capacityFor(values_.size() + 1) * sizeof(Slot) : 0) + sizeof(V);
  }

  // The value of `id`, made when the table has none yet. The key's text must
  // outlive the table.
  V& insert(std::string_view id) {
    if ((values_.size() + 1) * 2 > slots_.size()) rehash(capacityFor(values_.size() + 1));
    const uint64_t h = hash(id);
    std::size_t i = h & mask();
    for (; slots_[i].key; i = (i + 1) & mask())
      if (slots_[i].matches(h, id)) return values_[slots_[i].value];
    slots_[i] = Slot{h, id.data(), uint32_t(id.size()), uint32_t(values_.size())};
    return values_.emplace_back();
  }

 private:
  // Free while `key` is null. Answers are far below 4 GB, so 32 bits suffice.
  struct Slot {
    uint64_t hash = 0;
    const char* key = nullptr;
    uint32_t size = 0;
    uint32_t value = 0;  // index into values_
    bool matches(uint64_t h, std::string_view id) const {
      return hash == h && std::string_view(key, size) == id;
    }
  };

  static std::size_t capacityFor(std::size_t n) {
    std::size_t c = 16;
    while (c < n * 2) c *= 2;
    return c;
  }

  std::size_t mask() const { return slots_.size() - 1; }

  static uint64_t hash(std::string_view id) {
    static const uint64_t seed = std::random_device()() * 0x9E3779B97F4A7C15ull | 1;
    uint64_t h = seed ^ id.size();
    // Whole words by a copy of fixed size, which compiles to one load; only
    // the rest, if any, needs a copy of its own length.
    std::size_t at = 0;
    for (; at + 8 <= id.size(); at += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, id.data() + at, 8);
      h = mix(h ^ chunk);
    }
    if (at < id.size()) {
      uint64_t chunk = 0;
      std::memcpy(&chunk, id.data() + at, id.size() - at);
      h = mix(h ^ chunk);
    }
    return mix(h);
  }

  static uint64_t mix(uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93ull;
    return x ^ (x >> 32);
  }

  void rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (Slot& s : old) {
      if (!s.key) continue;
      std::size_t i = s.hash & mask();
      while (slots_[i].key) i = (i + 1) & mask();
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::deque<V> values_;
};

}  // namespace pelvane
