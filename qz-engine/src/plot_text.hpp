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

