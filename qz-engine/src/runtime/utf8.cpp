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
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { ++i; continue; }
    int len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) { len = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { len = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { len = 3; cp = c & 0x07; }
    else return false;
    if (i + len >= n) return false;
    for (int k = 1; k <= len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if (!utf8_is_cont(d)) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 2 && cp < 0x800) || (len == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len + 1;
  }
  return true;
}

}  // namespace qz
