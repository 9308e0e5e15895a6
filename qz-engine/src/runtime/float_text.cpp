#include "qz/runtime/float_text.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace qz {

namespace {

// Parses the exponent that follows the 'e' of std::to_chars' scientific form.
int read_exponent(const char* p, const char* end) {
  int sign = 1;
  if (p < end && (*p == '+' || *p == '-')) {
    if (*p == '-') sign = -1;
    ++p;
  }
  int e = 0;
  for (; p < end; ++p) e = e * 10 + (*p - '0');
  return sign * e;
}

// Digits of a scientific form "d.ddde±XX", kept in place: at most 17 for the shortest form.
struct DigitBuf {
  char d[48];
  size_t n = 0;
  int exp = 0;
  std::string_view view() const { return {d, n}; }
};

// Splits "d.ddde±XX" into its digits and exponent.
void split_scientific(const char* begin, const char* end, DigitBuf& out) {
  const char* p = begin;
  for (; p < end && *p != 'e'; ++p)
    if (*p != '.') out.d[out.n++] = *p;
  if (p < end) out.exp = read_exponent(p + 1, end);
}

void shortest_digits_to(double x, DigitBuf& out) {
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  split_scientific(buf, r.ptr, out);
  while (out.n > 1 && out.d[out.n - 1] == '0') --out.n;
}

// Rounds the shortest digits of x to p, when that is x rounded to p digits. A halfway point
// between two p-digit numbers has p + 1 digits, the last a 5. If one lay between x and its
// shortest digits (or on them), it would read back as x, and the shortest digits, the nearest
// to x of the fewest, would be it or no longer. So with p + 2 or more shortest digits, or p + 1
// not ending in 5, x and its shortest digits round alike; only the last case is left to the
// exact value. Up to 15 digits, a halfway point is too far from a power of ten for a longer
// exponent to have changed which digits were the shortest.
bool round_shortest(DigitBuf& d, size_t p) {
  if (d.n == p + 1 && d.d[p] == '5') return false;
  bool up = d.d[p] >= '5';
  d.n = p;
  if (up) {
    size_t i = p;
    while (i > 0 && d.d[i - 1] == '9') --i;
    if (i == 0) {
      d.d[0] = '1';
      d.n = 1;
      ++d.exp;
      return true;
    }
    ++d.d[i - 1];
    d.n = i;
  }
  while (d.n > 1 && d.d[d.n - 1] == '0') --d.n;
  return true;
}

// A short text built on the stack: the float texts are at most about 30 bytes.
struct ShortText {
  char b[64];
  size_t n = 0;
  ShortText& operator+=(char c) {
    b[n++] = c;
    return *this;
  }
  ShortText& operator+=(std::string_view s) {
    s.copy(b + n, s.size());
    n += s.size();
    return *this;
  }
  void append(std::string_view s) { *this += s; }
  void append(size_t count, char c) {
    for (size_t i = 0; i < count; ++i) b[n++] = c;
  }
  std::string str() const { return std::string(b, n); }
};

template <class Out>
void append_exponent(Out& out, int e, bool two_digits) {
  char buf[8];
  size_t n = 0;
  buf[n++] = 'e';
  buf[n++] = e < 0 ? '-' : '+';
  unsigned a = static_cast<unsigned>(e < 0 ? -e : e);
  if (two_digits && a < 10) buf[n++] = '0';
  auto r = std::to_chars(buf + n, buf + sizeof buf, a);
  out.append(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Positional layout of digits d1..dk with value d1.d2...dk × 10^e:
// "0.000ddd", "ddd.ddd" or "ddd000.0".
template <class Out>
void append_positional(Out& out, std::string_view digits, int e) {
  int k = static_cast<int>(digits.size());
  if (e < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-e - 1), '0');
    out += digits;
  } else if (e + 1 < k) {
    out.append(digits.substr(0, static_cast<size_t>(e + 1)));
    out += '.';
    out.append(digits.substr(static_cast<size_t>(e + 1)));
  } else {
    out += digits;
    out.append(static_cast<size_t>(e + 1 - k), '0');
    out += ".0";
  }
}

// Mantissa "d1" or "d1.d2...dk" of an exponent form.
template <class Out>
void append_mantissa(Out& out, std::string_view digits) {
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out.append(digits.substr(1));
  }
}

const char* special_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return nullptr;
}

// strtod reads the decimal point of the current locale; numbers here always use '.'.
locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Correctly rounded reading of a checked decimal literal; overflow gives infinity, underflow zero.
double read_decimal(std::string_view lit) {
  char small[64];
  std::string big;
  const char* z;
  if (lit.size() < sizeof small) {
    lit.copy(small, lit.size());
    small[lit.size()] = '\0';
    z = small;
  } else {
    big.assign(lit);
    z = big.c_str();
  }
  int saved = errno;
  double v = strtod_l(z, nullptr, c_locale());
  errno = saved;
  return v;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (ascii_lower(s[i]) != lower[i]) return false;
  return true;
}

// Whether s is digits with at most one '.', a digit on at least one side, then an optional
// exponent with an optional sign and at least one digit.
bool is_decimal_literal(std::string_view s) {
  size_t i = 0, n = s.size();
  size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}

// Byte length of the white-space character encoded at the start of s, or 0.
size_t white_space_prefix(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return is_white_space(c) ? 1 : 0;
  size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
  if (len == 0 || len > s.size()) return 0;
  char32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(s[k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // Every white-space character above ASCII needs exactly this many bytes (no overlongs).
  return cp >= 0x80 && is_white_space(cp) && len == (cp < 0x800 ? 2u : 3u) ? len : 0;
}

}  // namespace

DecimalDigits shortest_digits(double x) {
  DigitBuf d;
  shortest_digits_to(x, d);
  return {std::string(d.view()), d.exp};
}

std::string float_repr(double x) {
  if (const char* s = special_text(x)) return s;
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  DigitBuf d;
  shortest_digits_to(x, d);
  ShortText out;
  if (x < 0) out += '-';
  if (d.exp < -4 || d.exp > 15) {
    append_mantissa(out, d.view());
    append_exponent(out, d.exp, true);
  } else {
    append_positional(out, d.view(), d.exp);
  }
  return out.str();
}

std::string format_sig(double x, unsigned n) {
  if (const char* s = special_text(x)) return s;
  bool negative = std::signbit(x);
  if (x == 0) return negative ? "-0" : "0";
  size_t p = std::max(n, 1u);
  // Up to 15 significant digits, the shortest digits that read back as x are x rounded to p
  // digits whenever there are at most p of them (x is within 2^-53 of them, less than half a
  // unit of the 15th digit; not so below the normal range, where the spacing is wider): the
  // slower rounding of the exact binary value is not needed.
  DigitBuf shortest;
  if (p <= 15 && std::fabs(x) >= std::numeric_limits<double>::min()) {
    shortest_digits_to(x, shortest);
    if (shortest.n > p && !round_shortest(shortest, p)) shortest.n = 0;
  }
  // The exponent form with p - 1 fraction digits, "d.ddde±XX", and the text made from it both
  // fit in p + 16 bytes; the stack holds them for every precision asked for in practice.
  size_t cap = p + 16;
  char small_in[64], small_out[64];
  std::string big_in, big_out;
  char* in = small_in;
  char* out = small_out;
  if (cap > sizeof small_in) {
    big_in.resize(cap);
    big_out.resize(cap);
    in = big_in.data();
    out = big_out.data();
  }
  const char* digits = shortest.d;
  size_t k = shortest.n;
  int e = shortest.exp;
  const char* exp_text = nullptr;
  const char* end = nullptr;
  if (k == 0) {
    end = std::to_chars(in, in + cap, std::fabs(x), std::chars_format::scientific, static_cast<int>(p - 1)).ptr;
    // The digits are made contiguous by moving the first one onto the point.
    exp_text = in + (p > 1 ? p + 1 : 1);
    digits = in;
    if (p > 1) {
      in[1] = in[0];
      digits = in + 1;
    }
    e = read_exponent(exp_text + 1, end);
    k = p;
    while (k > 1 && digits[k - 1] == '0') --k;
  }

  char* o = out;
  if (negative) *o++ = '-';
  if (e < -4 || e >= static_cast<int>(p)) {
    *o++ = digits[0];
    if (k > 1) {
      *o++ = '.';
      o = std::copy(digits + 1, digits + k, o);
    }
    // As printf writes the exponent: a sign and at least two digits.
    if (exp_text != nullptr) {
      o = std::copy(exp_text, end, o);
    } else {
      *o++ = 'e';
      *o++ = e < 0 ? '-' : '+';
      unsigned m = static_cast<unsigned>(e < 0 ? -e : e);
      if (m < 10) *o++ = '0';
      o = std::to_chars(o, o + 4, m).ptr;
    }
  } else if (e < 0) {
    *o++ = '0';
    *o++ = '.';
    o = std::fill_n(o, -e - 1, '0');
    o = std::copy(digits, digits + k, o);
  } else {
    size_t int_len = static_cast<size_t>(e) + 1;
    if (k <= int_len) {
      o = std::copy(digits, digits + k, o);
      o = std::fill_n(o, int_len - k, '0');
    } else {
      o = std::copy(digits, digits + int_len, o);
      *o++ = '.';
      o = std::copy(digits + int_len, digits + k, o);
    }
  }
  if (out == small_out) return std::string(out, static_cast<size_t>(o - out));
  big_out.resize(static_cast<size_t>(o - out));
  return big_out;
}

std::string json_float_text(double x) {
  if (x == 0) return std::signbit(x) ? "-0.0" : "0.0";
  DigitBuf d;
  shortest_digits_to(x, d);
  ShortText out;
  if (x < 0) out += '-';
  if (d.exp >= -5 && d.exp <= 15) {
    append_positional(out, d.view(), d.exp);
  } else {
    append_mantissa(out, d.view());
    append_exponent(out, d.exp, false);
  }
  return out.str();
}

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view s = trim_white_space(text);
  if (s.empty()) return std::nullopt;
  double factor = 1.0;
  if (s[0] == '+' || s[0] == '-') {
    if (s[0] == '-') factor = -1.0;
    s.remove_prefix(1);
  }
  if (equals_lower(s, "inf") || equals_lower(s, "infinity")) return factor * std::numeric_limits<double>::infinity();
  if (equals_lower(s, "nan")) return std::numeric_limits<double>::quiet_NaN();

  std::string cleaned;
  if (s.find('_') != std::string_view::npos) {
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] != '_') {
        cleaned += s[i];
        continue;
      }
      if (i == 0 || i + 1 == s.size() || !is_digit(s[i - 1]) || !is_digit(s[i + 1])) return std::nullopt;
    }
    s = cleaned;
  }
  // A second sign, letters other than the exponent's, non-ASCII digits all fail here.
  if (!is_decimal_literal(s)) return std::nullopt;
  return factor * read_decimal(s);
}

std::string str_repr(std::string_view text) {
  bool has_single = text.find('\'') != std::string_view::npos;
  bool has_double = text.find('"') != std::string_view::npos;
  char quote = has_single && !has_double ? '"' : '\'';
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (ch == quote) {
          out += '\\';
          out += ch;
        } else if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;  // bytes of characters from U+0080 up are kept as they are
        }
    }
  }
  out += quote;
  return out;
}

bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  if (c <= 0xA0) return c == 0x85 || c == 0xA0;
  if (c < 0x1680) return false;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x1680 || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view s) {
  while (size_t len = white_space_prefix(s)) s.remove_prefix(len);
  for (;;) {
    size_t len = 0;
    for (size_t k = 1; k <= 3 && k <= s.size(); ++k) {
      if (white_space_prefix(s.substr(s.size() - k)) == k) {
        len = k;
        break;
      }
    }
    if (len == 0) break;
    s.remove_suffix(len);
  }
  return s;
}

}  // namespace qz
