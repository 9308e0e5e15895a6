// Number and text forms shared by the figure drawing sources.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "qz/utf8.hpp"

namespace qz::plot_detail {

inline std::string fixed_text(double x, int digits) {
  if (std::isnan(x)) return "nan";
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, digits);
  return std::string(buf, r.ptr);
}

// Coordinates: one digit after the point, exact ties to the even digit.
inline std::string f1(double x) { return fixed_text(x, 1); }
inline std::string f2(double x) { return fixed_text(x, 2); }

// The shortest decimal text that reads back as the same double: 44, 10.2, 12.705882352941178.
inline std::string num(double x) {
  if (std::isnan(x)) return "nan";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

inline size_t char_count(std::string_view s) { return utf8_count(s); }

}  // namespace qz::plot_detail

// Text shaping of figure labels.
#include "qz/num.hpp"
#include "qz/pymethods.hpp"

namespace qz::plot_detail {

// More than n characters: the first n - 3, trailing white space removed, then "...".
inline std::string truncate_chars(std::string_view text, size_t n) {
  if (utf8_count(text) <= n) return std::string(text);
  size_t keep = n >= 3 ? n - 3 : 0;
  std::string_view head = text.substr(0, utf8_offset(text, keep));
  size_t end = head.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && utf8_is_cont(static_cast<unsigned char>(head[start]))) --start;
    size_t i = start;
    if (!is_white_space(utf8_next(head, i))) break;
    end = start;
  }
  return std::string(head.substr(0, end)) + "...";
}

inline std::string capitalize_first(std::string_view text) {
  if (text.empty()) return std::string();
  size_t i = 0;
  utf8_next(text, i);
  return str_upper(text.substr(0, i)) + std::string(text.substr(i));
}

}  // namespace qz::plot_detail
