// Helpers of the float roads: the runtime's float operations on plain doubles, each
// declining (false) where the runtime would raise, so a road that uses them gives the
// runtime road's values bit for bit or nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "corvane/native.hpp"

namespace corvane::road {

// Every input finite: the procedures refuse any other.
inline bool finite(const double* x, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(x[i])) return false;
  return true;
}

// a / b as the runtime divides floats; false for a zero divisor (it raises).
inline bool div(double a, double b, double& q) {
  if (b == 0.0) return false;
  q = a / b;
  return true;
}

// max(1.0, scales...) of the checks; NaN never reaches it (the road has declined).
inline double max_with_one(std::initializer_list<double> scales) {
  double m = 1.0;
  for (double s : scales) m = std::max(m, s);
  return m;
}

// Number inputs arrive as floats; an int among them (which the runtime would compute on
// exactly) is left to the runtime road, as is any non-finite one.
inline bool plain(const RoadInputs& in, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (in.integer[i] || !std::isfinite(in.x[i])) return false;
  return true;
}

// rel_diff of two floats: |a - b| / max(1.0, |a|, |b|).
inline double rel_diff(double a, double b) {
  return std::fabs(a - b) / max_with_one({std::fabs(a), std::fabs(b)});
}

// x ** y for a finite base x > 0 and a finite y, as the runtime's float power; false
// where it raises (an infinite result is an overflow there).
inline bool pow_positive(double x, double y, double& r) {
  r = y == 0.0 ? 1.0 : std::pow(x, y);
  return !std::isinf(r);
}

}  // namespace corvane::road
