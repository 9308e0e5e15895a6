// Helpers of the float roads: the runtime's float operations on plain doubles, each
// declining (false) where the runtime would raise, so a road that uses them gives the
// runtime road's values bit for bit or nothing.
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <span>
#include <limits>
#include <string>

#include "corvane/native.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane::road {

// The input at i is a finite float. The procedures refuse a non-finite number, and the
// runtime computes on an int input exactly, which a road on doubles does not follow.
inline bool real(const RoadInputs& in, size_t i) { return !in.integer[i] && !in.none[i] && std::isfinite(in.x[i]); }

// The first n inputs, or the inputs at these places, are finite floats.
inline bool reals(const RoadInputs& in, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!real(in, i)) return false;
  return true;
}
inline bool reals(const RoadInputs& in, std::initializer_list<size_t> at) {
  for (size_t i : at)
    if (!real(in, i)) return false;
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

// rel_diff of two floats: |a - b| / max(1.0, |a|, |b|).
inline double rel_diff(double a, double b) {
  return std::fabs(a - b) / max_with_one({std::fabs(a), std::fabs(b)});
}

// math.radians and math.degrees: one product by the runtime's constant.
inline double radians(double degrees) { return degrees * 0.017453292519943295; }
inline double degrees(double radians) { return radians * 57.29577951308232; }

// x hidden from the compiler. The runtime calls the C library (pow, cos, ...) on values it
// learns at run time; a call on a constant is evaluated at compile time instead, correctly
// rounded, which the library is not always (pow(x, 2.0) would become x * x).
inline double at_run_time(double x) {
  volatile double v = x;
  return v;
}

// x % y of floats for a nonzero y: the sign of y, as the runtime's divmod.
inline double mod(double x, double y) { return qz::float_divmod(x, y)->second; }

// math.hypot
inline double hypot(double x, double y) {
  const double parts[] = {x, y};
  return qz::vector_norm(parts);
}


// sum(xs) of floats from the start 0, compensated as the runtime's sum() adds them.
inline double sum(std::span<const double> xs) {
  double s = 0.0, c = 0.0;
  for (double x : xs) {
    double t = s + x;
    c += std::fabs(s) >= std::fabs(x) ? (s - t) + x : (x - t) + s;
    s = t;
  }
  return std::isfinite(c) && c != 0.0 ? s + c : s;
}
inline double sum(std::initializer_list<double> xs) { return sum(std::span<const double>(xs.begin(), xs.size())); }

// math.fsum(xs) of floats; false where it raises (finite items overflowing).
inline bool fsum(std::span<const double> xs, double& total) {
  qz::ExactSum exact;
  for (double x : xs)
    if (!exact.add(x)) return false;
  total = exact.total();
  return true;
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

// x ** y of floats by the runtime's own step (the compiler would make pow(x, 2.0) x * x, which
// the library's pow does not always round alike); false where it raises or turns complex.
inline bool power(double x, double y, double& r) {
  qz::PyResult p = qz::float_pow(x, y);
  if (!p || !p->is(qz::ValueKind::Float)) return false;
  r = p->as_float();
  return true;
}

// |a - b| / max(|a|, |b|, smallest normal double): rel_gap on floats.
inline double rel_gap(double a, double b) {
  double scale = std::max(std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<double>::min());
  return std::fabs(a - b) / scale;
}

// round(x, places) of a finite float, as the runtime rounds it: through its fixed text.
inline double round_places(double x, unsigned places) {
  qz::Res<std::string> text = qz::format_fixed(x, places, false);
  if (!text) return x;
  double back = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), back);
  if (ec != std::errc() || end != text->data() + text->size()) return x;
  return back;
}

// A float as the runtime writes it into an answer: no negative zero, null when not finite.
inline qz::Json float_json(double x) { return std::isfinite(x) ? qz::Json::number(x + 0.0) : qz::Json(); }

// A list of floats as the runtime writes it.
inline qz::Json float_list(std::span<const double> xs) {
  qz::Json::Array items;
  items.reserve(xs.size());
  for (double x : xs) items.push_back(float_json(x));
  return qz::Json::array(std::move(items));
}

}  // namespace corvane::road
