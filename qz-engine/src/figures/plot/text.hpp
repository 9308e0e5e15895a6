// Number and text forms shared by the figure drawing sources.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "qz/solve/coerce.hpp"
#include "qz/figures/core.hpp"
#include "qz/figures/plot.hpp"
#include "qz/runtime/utf8.hpp"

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

// The request input converted by its declaration; none without one or when it does not convert.
inline std::optional<ArgValue> converted_input(const FigureContext& ctx, const std::string& name,
                                               const InputValue& value) {
  const FigureInput* in = find_figure_input(ctx, name);
  if (in == nullptr) return std::nullopt;
  auto r = coerce_input(in->spec, value);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// The extremes of the x and y values seen (NaN passed over), and the equal-unit view around them.
struct Extent {
  double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
  void add(double x, double y) {
    if (!std::isnan(x)) xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    if (!std::isnan(y)) ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  PlotView view() const { return equal_aspect_view(xmin, xmax, ymin, ymax); }
};

}  // namespace qz::plot_detail
