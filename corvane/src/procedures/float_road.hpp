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

// The first n inputs finite floats: an int input is an exact int in the runtime, which a
// road on doubles does not follow.
inline bool reals(const RoadInputs& in, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (in.integer[i] || in.none[i] || !std::isfinite(in.x[i])) return false;
  return true;
}

// sum(xs) of floats from the start 0, compensated as the runtime's sum() adds them.
inline double sum(std::initializer_list<double> xs) {
  double s = 0.0, c = 0.0;
  for (double x : xs) {
    double t = s + x;
    c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
  }
  return std::isfinite(c) && c != 0.0 ? s + c : s;
}

// b*b - (4*a)*c
inline double discriminant(double a, double b, double c) { return b * b - 4.0 * a * c; }

// |a x^2 + b x + c| over |a x^2| + |b x| + |c| (1 where that is 0), both sums as sum() adds:
// how far x is from a root, as the quadratics' checks measure it.
inline double quadratic_miss(double a, double b, double c, double x) {
  const double axx = a * x * x, bx = b * x;
  double scale = sum({std::fabs(axx), std::fabs(bx), std::fabs(c)});
  if (scale == 0.0) scale = 1.0;
  return std::fabs(sum({axx, bx, c})) / scale;
}

// A light capability's runtime road takes a few dozen work steps; with fewer than this left
// in the budget it may stop at the limit (no answer), so a road leaves the request to it.
inline bool budget_left() {
  const uint64_t steps = qz::work_steps(), limit = qz::work_limit();
  return steps < limit && limit - steps >= 256;
}

}  // namespace corvane::road
