// UTF-8 helpers: the runtime counts characters (scalar values), never bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

inline bool utf8_is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the scalar value at byte offset i (valid UTF-8 assumed) and advances i.
inline char32_t utf8_next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> n);
  ++i;
  for (int k = 0; k < n && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}

inline void utf8_append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline size_t utf8_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += !utf8_is_cont(c);
  return n;
}

// Byte offset of character index ci (clamped to the end).
inline size_t utf8_offset(std::string_view s, size_t ci) {
  size_t i = 0;
  while (i < s.size() && ci > 0) {
    ++i;
    while (i < s.size() && utf8_is_cont(static_cast<unsigned char>(s[i]))) ++i;
    --ci;
  }
  return i;
}

// Whether s is well-formed UTF-8 (no surrogates, no overlongs).
bool utf8_valid(std::string_view s);

}  // namespace qz
