// Names to positions, for a table of a hundred or so names built once and searched on every
// request: open addressing over a power-of-two table kept at most half full, so a search is
// one hash and, nearly always, one comparison.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz {

// The names are told apart by their length and first and last eight bytes, for a fraction
// of the cost of hashing every byte (a collision costs one comparison more).
inline size_t short_text_hash(std::string_view s) noexcept {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  uint64_t head = 0, tail = 0;
  const size_t n = s.size() < 8 ? s.size() : 8;
  if (n > 0) {
    std::memcpy(&head, s.data(), n);
    std::memcpy(&tail, s.data() + s.size() - n, n);
  }
  uint64_t h = (static_cast<uint64_t>(s.size()) ^ head) * kMix;
  h = (h ^ (h >> 32) ^ tail) * kMix;
  return static_cast<size_t>(h ^ (h >> 29));
}

// Equal texts, compared in place: the names and keys compared on every request are a few
// bytes long, too short to be worth a call to memcmp. Eight bytes at a time from eight on,
// the last word overlapping the one before it; shorter ones in two overlapping halves.
[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) noexcept {
  const size_t n = a.size();
  if (n != b.size()) return false;
  auto word = [](std::string_view s, size_t at) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, 8);
    return w;
  };
  if (n < 8) {
    // Shorter texts as two overlapping halves of four or two bytes.
    auto half = [](std::string_view s, size_t at, auto w) {
      std::memcpy(&w, s.data() + at, sizeof w);
      return w;
    };
    if (n >= 4) {
      const uint32_t w = 0;
      return half(a, 0, w) == half(b, 0, w) && half(a, n - 4, w) == half(b, n - 4, w);
    }
    if (n >= 2) {
      const uint16_t w = 0;
      return half(a, 0, w) == half(b, 0, w) && half(a, n - 2, w) == half(b, n - 2, w);
    }
    return n == 0 || a[0] == b[0];
  }
  for (size_t i = 0; i + 8 < n; i += 8)
    if (word(a, i) != word(b, i)) return false;
  return word(a, n - 8) == word(b, n - 8);
}

class KeyIndex {
 public:
  static constexpr size_t npos = static_cast<size_t>(-1);

  // Adds a name at a position; a name already present keeps its first position.
  void add(std::string_view name, size_t at) {
    ++added_;
    if (2 * (used_ + 1) > slots_.size()) grow();
    if (place(std::string(name), at)) ++used_;
  }
  size_t find(std::string_view name) const {
    if (slots_.empty()) return npos;
    const size_t mask = slots_.size() - 1;
    for (size_t i = short_text_hash(name) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.at == npos) return npos;
      if (same_text(s.name, name)) return s.at;
    }
  }
  // How many names were added, repeated ones included.
  size_t size() const { return added_; }

 private:
  struct Slot {
    std::string name;
    size_t at = npos;
  };
  bool place(std::string name, size_t at) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = short_text_hash(name) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.at == npos) {
        s.name = std::move(name);
        s.at = at;
        return true;
      }
      if (s.name == name) return false;
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot{});
    for (Slot& s : old)
      if (s.at != npos) place(std::move(s.name), s.at);
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t added_ = 0;
};

}  // namespace qz
