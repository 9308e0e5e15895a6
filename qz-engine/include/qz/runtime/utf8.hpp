// UTF-8 helpers: the runtime counts characters (scalar values), never bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

inline bool utf8_is_cont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the well-formed sequence at s[i] (1 for ASCII), or 0 when the bytes there
// are not one (a stray continuation, an overlong form, a surrogate, a truncated sequence).
inline size_t utf8_sequence_length(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t len;
  char32_t cp;
  if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
  else return 0;
  if (s.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (!utf8_is_cont(d)) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

// Byte length of the maximal ill-formed part at s[i] (where utf8_sequence_length is 0): the
// bytes that one U+FFFD stands for, as Python's "replace" decoding counts them.
inline size_t utf8_ill_formed_length(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t need = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
  unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
  unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
  size_t k = 1;
  while (k <= need && i + k < s.size()) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (d < lo || d > hi) break;
    lo = 0x80, hi = 0xBF, ++k;
  }
  return k;
}

// Decodes the scalar value at byte offset i and advances i. Ill-formed bytes read as one
// U+FFFD each maximal part, so every loop over any bytes ends.
inline char32_t utf8_next(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  size_t len = utf8_sequence_length(s, i);
  if (len == 0) {
    i += utf8_ill_formed_length(s, i);
    return 0xFFFD;
  }
  char32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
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

// s with every byte that does not start a well-formed sequence replaced by U+FFFD, so a
// message can quote text that a reader refused.
std::string utf8_repaired(std::string_view s);

}  // namespace qz
