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

}  // namespace corvane::road

// ---- helpers of the trigonometry roads ----

#include <charconv>
#include <limits>
#include <string>

#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane::road {

// Every input a finite float: an int input is computed on exactly by the runtime.
inline bool finite_floats(const RoadInputs& in, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (in.integer[i] || !std::isfinite(in.x[i])) return false;
  return true;
}

// math.radians and math.degrees: the runtime multiplies by these constants.
inline double radians(double x) { return x * 0.017453292519943295; }
inline double degrees(double x) { return x * 57.29577951308232; }

// x ** y of floats by the runtime's own step (the compiler would make pow(x, 2.0) x * x, which
// the library's pow does not always round alike); false where it raises or turns complex.
inline bool power(double x, double y, double& r) {
  qz::PyResult p = qz::float_pow(x, y);
  if (!p || !p->is(qz::ValueKind::Float)) return false;
  r = p->as_float();
  return true;
}

// math.hypot
inline double hypot(double x, double y) {
  const double parts[2] = {x, y};
  return qz::vector_norm(parts);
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

}  // namespace corvane::road
