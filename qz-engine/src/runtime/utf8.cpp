/*
 * Checks and repairs UTF-8 text. Validation skips eight-byte runs of pure ASCII with one mask
 * test, and otherwise asks utf8_sequence_length for each sequence, where a length of zero marks
 * invalid text.
 */
#include "qz/runtime/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace qz {

bool utf8_valid(std::string_view s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    // Eight ASCII bytes at a time.
    uint64_t word;
    if (i + 8 <= n && (std::memcpy(&word, s.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
      i += 8;
      continue;
    }
    size_t len = utf8_sequence_length(s, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string utf8_repaired(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) utf8_append(out, utf8_next(s, i));
  return out;
}

}  // namespace qz
