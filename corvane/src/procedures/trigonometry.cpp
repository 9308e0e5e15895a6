// Trigonometry: angle conversion and right triangles, the family's shared
// routines and its rows.
#include "procedures/trigonometry.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>

#include "procedures/float_road.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/regex/re.hpp"

namespace corvane {

using namespace qz;

namespace trig {

PyResult abs_diff_over(const PyValue& a, const PyValue& b, const PyValue& den) {
  QZ_TRY(PyValue d, abs_diff(a, b));
  return value_truediv(d, den);
}

Res<bool> strictly_between(const PyValue& lo, const PyValue& x, const PyValue& hi) {
  QZ_TRY(bool above, value_lt(lo, x));
  if (!above) return false;
  return value_lt(x, hi);
}

PyResult sin_degrees(const PyValue& x) {
  QZ_TRY(PyValue r, math_call("radians", x));
  return math_call("sin", r);
}

const PyValue& trig_function_names() {
  thread_local const PyValue names = PyValue::list({text("sin"), text("cos"), text("tan")});
  return names;
}

namespace {

// ---- angle conversion ----

const double kPi = 3.141592653589793;

// The angle as a multiple of pi, "3pi/4"; empty when the denominator exceeds 360.
PyResult exact_pi_text(const PyValue& frac) {
  QZ_TRY(PyValue d, value_denominator(frac));
  QZ_TRY(bool simple, value_le(d, pyint(360)));
  if (!simple) return text("");
  QZ_TRY(PyValue n, value_numerator(frac));
  if (value_eq(n, pyint(0))) return text("0");
  QZ_TRY(bool negative, value_lt(n, pyint(0)));
  PyValue out = text(negative ? "-" : "");
  QZ_TRY(PyValue magnitude, value_abs(n));
  if (!value_eq(magnitude, pyint(1))) {
    QZ_TRY(out, value_add(out, PyValue::str(value_str(magnitude))));
  }
  QZ_TRY(out, value_add(out, text("pi")));
  if (!value_eq(d, pyint(1))) {
    QZ_TRY(PyValue den, value_format(d, ""));
    QZ_TRY(PyValue tail, value_add(text("/"), den));
    QZ_TRY(out, value_add(out, tail));
  }
  return out;
}

PyResult proc_deg_to_rad(std::span<const PyValue> args) {
  const PyValue& deg = args[0];
  QZ_CHECK(require_finite_inputs({{"deg", deg}}));
  QZ_TRY(PyValue exact_deg, to_exact_fraction(deg));
  QZ_TRY(PyValue frac, value_truediv(exact_deg, pyint(180)));
  QZ_TRY(PyValue exact, exact_pi_text(frac));
  QZ_TRY(PyValue product, value_mul(deg, num(kPi)));
  QZ_TRY(PyValue radians, value_truediv(product, pyint(180)));
  QZ_TRY(PyValue pi_multiple, value_float(frac));
  return dict_of({{"radians", radians}, {"pi_multiple", pi_multiple}, {"exact", exact}});
}

// int(group) when the group holds text, else the fallback.
PyResult int_or(const PyValue& group, int64_t fallback) {
  if (!value_truth(group)) return pyint(fallback);
  return value_int(group);
}

// match.group(i)
PyResult match_group(const PyValue& match, int64_t i) {
  PyValue g = pyint(i);
  return call_method(match, "group", std::span<const PyValue>(&g, 1));
}

// "(-?)(\d*)pi(?:/(\d+))?|0" fully matched against an ASCII text, where \d is an ASCII
// digit: the three groups (empty where they took no part), or nothing when it does not match.
std::optional<std::array<std::string_view, 3>> ascii_pi_multiple(std::string_view t) {
  auto digits_end = [&](size_t i) {
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i;
  };
  if (t == "0") return std::array<std::string_view, 3>{};
  size_t i = t.starts_with('-') ? 1 : 0;
  size_t num_end = digits_end(i);
  if (t.substr(num_end, 2) != "pi") return std::nullopt;
  std::array<std::string_view, 3> groups{t.substr(0, i), t.substr(i, num_end - i), {}};
  size_t after = num_end + 2;
  if (after == t.size()) return groups;
  if (t[after] != '/') return std::nullopt;
  size_t den_end = digits_end(after + 1);
  if (den_end == after + 1 || den_end != t.size()) return std::nullopt;
  groups[2] = t.substr(after + 1);
  return groups;
}

bool is_ascii(std::string_view t) {
  for (char c : t)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// A group's text, None when it is empty (a group that took no part reads as None).
PyValue text_or_none(std::string_view t) { return t.empty() ? PyValue::none() : PyValue::str(std::string(t)); }

PyResult check_deg_to_rad(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue deg, item(in, "deg"));
  QZ_TRY(PyValue radians, item(out, "radians"));
  QZ_TRY(PyValue r180, value_mul(radians, pyint(180)));
  QZ_TRY(PyValue back, value_truediv(r180, num(kPi)));
  QZ_TRY(PyValue deg_abs, value_abs(deg));
  QZ_TRY(PyValue scale, max_with_one({deg_abs}));
  QZ_TRY(PyValue e1, abs_diff_over(back, deg, scale));
  QZ_TRY(PyValue pi_multiple, item(out, "pi_multiple"));
  QZ_TRY(PyValue m180, value_mul(pi_multiple, pyint(180)));
  QZ_TRY(PyValue deg_abs2, value_abs(deg));
  QZ_TRY(PyValue scale2, max_with_one({deg_abs2}));
  QZ_TRY(PyValue e2, abs_diff_over(m180, deg, scale2));
  QZ_TRY(PyValue err, value_add(e1, e2));
  QZ_TRY(PyValue exact, item(out, "exact"));
  if (!value_truth(exact)) return err;
  // The groups of the exact text: read directly for the ASCII texts the procedure writes,
  // else by the regular expression.
  PyValue minus, numerator_digits, denominator_digits;
  if (exact.is(ValueKind::Str) && is_ascii(exact.text())) {
    auto groups = ascii_pi_multiple(exact.text());
    if (!groups) return value_add(num(1.0), err);
    minus = text_or_none((*groups)[0]);
    numerator_digits = text_or_none((*groups)[1]);
    denominator_digits = text_or_none((*groups)[2]);
  } else {
    PyValue subject = exact;
    QZ_TRY(PyValue m, re_call("fullmatch", text("(-?)(\\d*)pi(?:/(\\d+))?|0"), std::span<const PyValue>(&subject, 1)));
    if (m.is_none()) return value_add(num(1.0), err);
    QZ_TRY(minus, match_group(m, 1));
    QZ_TRY(numerator_digits, match_group(m, 2));
    QZ_TRY(denominator_digits, match_group(m, 3));
  }
  PyValue v;
  if (value_eq(exact, text("0"))) {
    PyValue zero = pyint(0);
    QZ_TRY(v, value_fraction(std::span<const PyValue>(&zero, 1)));
  } else {
    PyValue sign = pyint(value_truth(minus) ? -1 : 1);
    QZ_TRY(PyValue numerator, int_or(numerator_digits, 1));
    QZ_TRY(PyValue denominator, int_or(denominator_digits, 1));
    QZ_TRY(PyValue signed_num, value_mul(sign, numerator));
    PyValue parts[] = {signed_num, denominator};
    QZ_TRY(v, value_fraction(parts));
  }
  QZ_TRY(PyValue v180, value_mul(v, pyint(180)));
  QZ_TRY(PyValue exact_deg, to_exact_fraction(deg));
  QZ_TRY(PyValue gap, abs_diff(v180, exact_deg));
  QZ_TRY(PyValue gap_f, value_float(gap));
  return value_iadd(err, gap_f);
}

// deg / 180 as the procedure takes it, the Fraction of deg's shortest decimal, in lowest
// terms with both parts within 53 bits (false beyond: the runtime keeps every digit).
bool pi_fraction(double deg, bool& negative, uint64_t& numerator, uint64_t& denominator) {
  constexpr uint64_t kExact = uint64_t{1} << 53;
  negative = deg < 0;
  numerator = 0;
  denominator = 1;
  if (deg == 0) return true;
  DecimalDigits d = shortest_digits(deg);
  uint64_t n = 0;
  for (char c : d.digits) n = n * 10 + static_cast<unsigned>(c - '0');
  uint64_t den = 180;
  for (int m = d.exp - static_cast<int>(d.digits.size()) + 1; m != 0; m += m > 0 ? -1 : 1) {
    uint64_t& grown = m > 0 ? n : den;
    if (grown > kExact) return false;
    grown *= 10;
  }
  uint64_t g = std::gcd(n, den);
  numerator = n / g;
  denominator = den / g;
  return numerator <= kExact && denominator <= kExact;
}

bool road_deg_to_rad(const RoadInputs& in, FloatAnswer& a) {
  if (!road::reals(in, 1)) return false;
  const double deg = in.x[0];
  bool negative;
  uint64_t n, d;
  if (!pi_fraction(deg, negative, n, d)) return false;
  std::string exact;
  if (d <= 360) {
    if (n == 0) {
      exact = "0";
    } else {
      exact = negative ? "-" : "";
      if (n != 1) exact += std::to_string(n);
      exact += "pi";
      if (d != 1) exact += "/" + std::to_string(d);
    }
  }
  const double radians = (deg * kPi) / 180.0;
  const double signed_n = static_cast<double>(n);
  const double pi_multiple = (negative ? -signed_n : signed_n) / static_cast<double>(d);
  a.put("radians", radians);
  a.put("pi_multiple", pi_multiple);
  a.put_text("exact", exact);
  const double scale = road::max_with_one({std::fabs(deg)});
  const double err = std::fabs((radians * 180.0) / kPi - deg) / scale + std::fabs(pi_multiple * 180.0 - deg) / scale;
  // The exact text reads back as deg / 180 itself: its gap is 0.
  a.residual = exact.empty() ? err : err + 0.0;
  // The procedure's quotients, product and denominator test and the check's error: 14. An
  // exact text is read back (3), and one of a nonzero multiple has a sign test, "pi" and a
  // signed numerator (3), the numerator's digits unless 1, and "/" with the denominator's.
  a.steps = 14;
  if (!exact.empty()) {
    a.steps += 3;
    if (n != 0) a.steps += 3 + (n != 1 ? 1 : 0) + (d != 1 ? 2 : 0);
  }
  return true;
}

PyResult proc_rad_to_deg(std::span<const PyValue> args) {
  const PyValue& rad = args[0];
  QZ_CHECK(require_finite_inputs({{"rad", rad}}));
  QZ_TRY(PyValue product, value_mul(rad, pyint(180)));
  QZ_TRY(PyValue d, value_truediv(product, num(kPi)));
  QZ_TRY(PyValue r, value_round(d, 9));
  QZ_TRY(PyValue gap, abs_diff(d, r));
  QZ_TRY(PyValue d_abs, value_abs(d));
  QZ_TRY(PyValue scale, max_with_one({d_abs}));
  QZ_TRY(PyValue tol, value_mul(num(1e-11), scale));
  QZ_TRY(bool snap, value_le(gap, tol));
  if (snap) {
    // + 0.0 turns a negative zero into a positive one.
    QZ_TRY(d, value_add(r, num(0.0)));
  }
  return dict_of({{"degrees", d}});
}

PyResult check_rad_to_deg(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue degrees, item(out, "degrees"));
  QZ_TRY(PyValue rad, item(in, "rad"));
  QZ_TRY(PyValue product, value_mul(degrees, num(kPi)));
  QZ_TRY(PyValue back, value_truediv(product, pyint(180)));
  QZ_TRY(PyValue rad_abs, value_abs(rad));
  QZ_TRY(PyValue scale, max_with_one({rad_abs}));
  return abs_diff_over(back, rad, scale);
}

bool road_rad_to_deg(const RoadInputs& in, FloatAnswer& a) {
  if (!road::reals(in, 1)) return false;
  const double rad = in.x[0];
  double d = (rad * 180.0) / kPi;
  if (!std::isfinite(d)) return false;
  const double r = road::round_places(d, 9);
  const bool snap = std::fabs(d - r) <= 1e-11 * road::max_with_one({std::fabs(d)});
  if (snap) d = r + 0.0;
  a.put("degrees", d);
  a.steps = snap ? 12 : 11;  // the snap's + 0.0
  a.residual = std::fabs((d * kPi) / 180.0 - rad) / road::max_with_one({std::fabs(rad)});
  return true;
}

// ---- right triangles ----

// |A + B - 90| / 90
double right_angle_gap(double first, double second) { return std::fabs((first + second) - 90.0) / 90.0; }

PyResult right_angle_term(const PyValue& first, const PyValue& second) {
  QZ_TRY(PyValue sum, value_add(first, second));
  QZ_TRY(PyValue gap, abs_diff(sum, pyint(90)));
  return value_truediv(gap, pyint(90));
}

// The angle opposite `opposite` from the two legs.
PyResult complement_degrees(const PyValue& opposite, const PyValue& adjacent) {
  QZ_TRY(PyValue angle, math_atan2(opposite, adjacent));
  return math_call("degrees", angle);
}

// degrees(asin(leg / c))
PyResult right_angle_from_hypotenuse(const PyValue& leg, const PyValue& c) {
  QZ_TRY(PyValue ratio, value_truediv(leg, c));
  QZ_TRY(PyValue angle, math_call("asin", ratio));
  return math_call("degrees", angle);
}

// 90 - A while A is at most 45 degrees; beyond, the other angle from the legs itself, since
// 90 - A keeps only the digits that A's rounding near 90 degrees leaves (a = 1e10, b = 1).
PyResult other_acute_angle(const PyValue& A, const PyValue& opposite, const PyValue& adjacent) {
  QZ_TRY(bool small, value_le(A, pyint(45)));
  if (small) return value_sub(num(90.0), A);
  return complement_degrees(opposite, adjacent);
}

// |opp cos(angle) - adj sin(angle)| / opp: tan(angle) = opp / adj without tan's blow-up near
// 90 degrees; an angle error d gives d * hypotenuse / opp, at every size of the legs.
double leg_angle_gap(double o, double a, double degrees) {
  double t = degrees * (std::numbers::pi / 180);
  return std::fabs(o * std::cos(t) - a * std::sin(t)) / std::fmax(o, 0x1p-1022);
}

// The three sides scaled by one power of two (exactly), so that their squares neither
// overflow nor underflow.
struct ScaledSides {
  double x, y, h;
};

ScaledSides scaled_sides(double x, double y, double h) {
  const double size = std::fmax(std::fabs(h), std::fmax(std::fabs(x), std::fabs(y)));
  const int e = binary_exponent(size);
  return {times_pow2(x, -e), times_pow2(y, -e), times_pow2(h, -e)};
}

// |(c^2 - a^2) - b^2| / (a^2 + b^2) for legs a, b and hypotenuse c; in the range where the
// squares and their sum of at least 1 are doubles, the same as without the scaling.
double legs_gap(double a, double b, double c) {
  const ScaledSides s = scaled_sides(a, b, c);
  return std::fabs((s.h * s.h - s.x * s.x) - s.y * s.y) / (s.x * s.x + s.y * s.y);
}

// |(b^2 + a^2) - c^2| / c^2 for legs a, b and hypotenuse c, likewise.
double hypotenuse_square_gap(double a, double b, double c) {
  const ScaledSides s = scaled_sides(a, b, c);
  const double cc = s.h * s.h;
  return std::fabs((s.y * s.y + s.x * s.x) - cc) / cc;
}

PyResult leg_angle_term(const PyValue& opp, const PyValue& adj, const PyValue& angle) {
  QZ_TRY(double o, value_to_f64(opp));
  QZ_TRY(double a, value_to_f64(adj));
  QZ_TRY(double degrees, value_to_f64(angle));
  return num(leg_angle_gap(o, a, degrees));
}

// Both acute angles tied to the legs, each where it is small as well as where it is large.
PyResult leg_angles_term(const PyValue& a, const PyValue& b, const PyValue& A, const PyValue& B) {
  QZ_TRY(PyValue tA, leg_angle_term(a, b, A));
  QZ_TRY(PyValue tB, leg_angle_term(b, a, B));
  return value_add(tA, tB);
}

PyResult proc_right_triangle_legs(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  QZ_TRY(bool a_bad, value_le(a, pyint(0)));
  bool bad = a_bad;
  if (!bad) {
    QZ_TRY(bad, value_le(b, pyint(0)));
  }
  if (bad) return refuse("the legs must be positive");
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(PyValue angle, math_atan2(num(fa), num(fb)));
  QZ_TRY(PyValue A, math_call("degrees", angle));
  QZ_TRY(PyValue c, math_hypot(a, b));
  QZ_TRY(PyValue B, other_acute_angle(A, b, a));
  return dict_of({{"c", c}, {"A", A}, {"B", B}});
}

PyResult check_right_triangle_legs(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(out, "c"));
  QZ_TRY(PyValue A, item(out, "A"));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  PyValue e1 = num(legs_gap(fa, fb, fc));
  QZ_TRY(PyValue e2, leg_angles_term(a, b, A, B));
  QZ_TRY(PyValue err, value_add(e1, e2));
  QZ_TRY(PyValue e3, right_angle_term(A, B));
  return value_add(err, e3);
}

bool road_right_triangle_legs(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 2)) return false;
  const double a = in.x[0], b = in.x[1];
  if (a <= 0 || b <= 0) return false;
  const double A = road::degrees(std::atan2(a, b));
  const double c = road::hypot(a, b);
  const double B = A <= 45 ? 90.0 - A : road::degrees(std::atan2(b, a));
  o.put("c", c);
  o.put("A", A);
  o.put("B", B);
  const double e1 = legs_gap(a, b, c);
  const double e2 = leg_angle_gap(a, b, A) + leg_angle_gap(b, a, B);
  o.residual = (e1 + e2) + right_angle_gap(A, B);
  o.steps = A <= 45 ? 10 : 9;  // 90 - A is one more step than the angle from the legs
  return true;
}

PyResult proc_right_triangle_leg_hypotenuse(std::span<const PyValue> args) {
  const PyValue &a = args[0], &c = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"c", c}}));
  QZ_TRY(bool ok, strictly_between(pyint(0), a, c));
  if (!ok) return refuse("the leg must be positive and shorter than the hypotenuse");
  // On the sides scaled by a power of two: (c - a)(c + a) of 3e-170 and 5e-170 underflows.
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fc, value_to_f64(c));
  const int e = binary_exponent(fc);
  QZ_TRY(PyValue diff, value_sub(num(times_pow2(fc, -e)), num(times_pow2(fa, -e))));
  QZ_TRY(PyValue sum, value_add(num(times_pow2(fc, -e)), num(times_pow2(fa, -e))));
  QZ_TRY(PyValue product, value_mul(diff, sum));
  QZ_TRY(PyValue root, math_call("sqrt", product));
  PyValue b = num(times_pow2(root.as_float(), e));
  // asin(a / c) near 1 loses half the digits of A: there B comes from b / c and A is 90 - B.
  QZ_TRY(PyValue A, right_angle_from_hypotenuse(a, c));
  PyValue B;
  QZ_TRY(bool a_small, value_le(A, pyint(45)));
  if (a_small) {
    QZ_TRY(B, value_sub(num(90.0), A));
  } else {
    QZ_TRY(B, right_angle_from_hypotenuse(b, c));
    QZ_TRY(A, value_sub(num(90.0), B));
  }
  return dict_of({{"b", b}, {"A", A}, {"B", B}});
}

PyResult check_right_triangle_leg_hypotenuse(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue b, item(out, "b"));
  QZ_TRY(PyValue A, item(out, "A"));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  PyValue e1 = num(hypotenuse_square_gap(fa, fb, fc));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue leg, value_mul(sA, c));
  // Relative below 1 too: the leg's own size.
  QZ_TRY(PyValue e2, abs_diff_over(leg, a, num(std::fmax(fa, 0x1p-1022))));
  // sin A is flat near 90 degrees: the legs also pin both angles down there.
  QZ_TRY(PyValue e4, leg_angles_term(a, b, A, B));
  QZ_TRY(PyValue e24, value_add(e2, e4));
  QZ_TRY(PyValue err, value_add(e1, e24));
  QZ_TRY(PyValue e3, right_angle_term(A, B));
  return value_add(err, e3);
}

// degrees(asin(x)); false where asin refuses x.
bool asin_degrees(double x, double& angle) {
  if (!(std::fabs(x) <= 1.0)) return false;
  angle = road::degrees(std::asin(x));
  return true;
}

bool road_right_triangle_leg_hypotenuse(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 2)) return false;
  const double a = in.x[0], c = in.x[1];
  if (!(0 < a && a < c)) return false;
  const int e = binary_exponent(c);
  const double cs = times_pow2(c, -e), as = times_pow2(a, -e);
  const double b = times_pow2(std::sqrt((cs - as) * (cs + as)), e);
  double A, B;
  if (!asin_degrees(a / c, A)) return false;
  const bool small = A <= 45;
  if (small) {
    B = 90.0 - A;
  } else {
    if (!asin_degrees(b / c, B)) return false;
    A = 90.0 - B;
  }
  o.put("b", b);
  o.put("A", A);
  o.put("B", B);
  const double e1 = hypotenuse_square_gap(a, b, c);
  const double e2 = std::fabs(sin_deg(A) * c - a) / std::fmax(a, 0x1p-1022);
  const double e4 = leg_angle_gap(a, b, A) + leg_angle_gap(b, a, B);
  o.residual = (e1 + (e2 + e4)) + right_angle_gap(A, B);
  o.steps = small ? 18 : 19;  // beyond 45 degrees, B's own quotient
  return true;
}

struct AcuteRatios {
  PyValue sin, cos, tan;
};

// sin, cos and tan of an acute angle in degrees. Within a degree of 90 they come from the
// complement 90 - A, exact there: radians(A) keeps too few digits of the small cosine
// (tan(89.99999999 degrees) would be 4e-7 off).
Res<AcuteRatios> acute_ratios(const PyValue& A) {
  AcuteRatios r;
  QZ_TRY(bool steep, value_lt(pyint(89), A));
  if (!steep) {
    QZ_TRY(PyValue t, math_call("radians", A));
    QZ_TRY(r.sin, math_call("sin", t));
    QZ_TRY(r.cos, math_call("cos", t));
    QZ_TRY(r.tan, math_call("tan", t));
    return r;
  }
  QZ_TRY(PyValue rest, value_sub(num(90.0), A));
  QZ_TRY(PyValue t, math_call("radians", rest));
  QZ_TRY(r.sin, math_call("cos", t));
  QZ_TRY(r.cos, math_call("sin", t));
  QZ_TRY(PyValue cot, math_call("tan", t));
  QZ_TRY(r.tan, value_truediv(num(1.0), cot));
  return r;
}

PyResult proc_right_triangle_angle_side(std::span<const PyValue> args) {
  const PyValue &A = args[0], &side = args[1], &which = args[2];
  QZ_CHECK(require_finite_inputs({{"A", A}, {"side", side}}));
  QZ_TRY(bool acute, strictly_between(pyint(0), A, pyint(90)));
  if (!acute) return refuse("the acute angle must be between 0 and 90 degrees");
  QZ_TRY(bool side_bad, value_le(side, pyint(0)));
  if (side_bad) return refuse("the side must be positive");
  QZ_TRY(AcuteRatios q, acute_ratios(A));
  PyValue opposite, adjacent, hypotenuse;
  if (value_eq(which, text("hypotenuse"))) {
    hypotenuse = side;
    QZ_TRY(opposite, value_mul(hypotenuse, q.sin));
    QZ_TRY(adjacent, value_mul(hypotenuse, q.cos));
  } else if (value_eq(which, text("opposite"))) {
    opposite = side;
    QZ_TRY(hypotenuse, value_truediv(opposite, q.sin));
    QZ_TRY(adjacent, value_truediv(opposite, q.tan));
  } else {
    adjacent = side;
    QZ_TRY(hypotenuse, value_truediv(adjacent, q.cos));
    QZ_TRY(opposite, value_mul(adjacent, q.tan));
  }
  QZ_TRY(PyValue B, value_sub(num(90.0), A));
  return dict_of({{"opposite", opposite}, {"adjacent", adjacent}, {"hypotenuse", hypotenuse}, {"B", B}});
}

// Each output on its own, relatively: the known side against the input, the other two against
// hypotenuse * sin A and hypotenuse * cos A, B against 90 - A, and the three sides against
// Pythagoras. Near 90 degrees the squares say nothing of the short adjacent side, and
// below 1 an absolute gap says nothing of any side.
PyResult check_right_triangle_angle_side(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue opposite, item(out, "opposite"));
  QZ_TRY(PyValue adjacent, item(out, "adjacent"));
  QZ_TRY(PyValue hypotenuse, item(out, "hypotenuse"));
  QZ_TRY(PyValue which, item(in, "which"));
  PyValue sides = dict_of({{"hypotenuse", hypotenuse}, {"opposite", opposite}, {"adjacent", adjacent}});
  QZ_TRY(PyValue known, value_getitem(sides, which));
  QZ_TRY(double h, value_to_f64(hypotenuse));
  QZ_TRY(double o, value_to_f64(opposite));
  QZ_TRY(double a, value_to_f64(adjacent));
  PyValue err = num(hypotenuse_gap(h, o, a));
  QZ_TRY(PyValue A, item(in, "A"));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue opp_back, value_mul(hypotenuse, sA));
  QZ_TRY(PyValue e2, rel_gap(opposite, opp_back));
  QZ_TRY(err, value_add(err, e2));
  // cos A from the complement above 45 degrees, where 90 - A is exact and keeps its digits.
  QZ_TRY(PyValue rest, value_sub(num(90.0), A));
  QZ_TRY(bool steep, value_lt(pyint(45), A));
  PyValue cA;
  if (steep) {
    QZ_TRY(cA, sin_degrees(rest));
  } else {
    QZ_TRY(PyValue t, math_call("radians", A));
    QZ_TRY(cA, math_call("cos", t));
  }
  QZ_TRY(PyValue adj_back, value_mul(hypotenuse, cA));
  QZ_TRY(PyValue e5, rel_gap(adjacent, adj_back));
  QZ_TRY(err, value_add(err, e5));
  QZ_TRY(PyValue side, item(in, "side"));
  QZ_TRY(PyValue e3, rel_gap(known, side));
  QZ_TRY(err, value_add(err, e3));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(PyValue e4, rel_gap(B, rest));
  return value_add(err, e4);
}

bool road_right_triangle_angle_side(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 2)) return false;
  const double A = in.x[0], side = in.x[1];
  const std::string_view which = in.text[2];
  if (!(0 < A && A < 90) || side <= 0) return false;
  double sin_a, cos_a, tan_a;
  if (!(89 < A)) {
    const double t = road::radians(A);
    sin_a = std::sin(t), cos_a = std::cos(t), tan_a = std::tan(t);
  } else {
    const double t = road::radians(90.0 - A);
    sin_a = std::cos(t), cos_a = std::sin(t);
    if (!road::div(1.0, std::tan(t), tan_a)) return false;
  }
  double opposite, adjacent, hypotenuse;
  if (which == "hypotenuse") {
    hypotenuse = side;
    opposite = hypotenuse * sin_a;
    adjacent = hypotenuse * cos_a;
  } else if (which == "opposite") {
    opposite = side;
    if (!road::div(opposite, sin_a, hypotenuse) || !road::div(opposite, tan_a, adjacent)) return false;
  } else if (which == "adjacent") {
    adjacent = side;
    if (!road::div(adjacent, cos_a, hypotenuse)) return false;
    opposite = adjacent * tan_a;
  } else {
    return false;
  }
  const double rest = 90.0 - A;
  o.put("opposite", opposite);
  o.put("adjacent", adjacent);
  o.put("hypotenuse", hypotenuse);
  o.put("B", rest);
  const double known = which == "hypotenuse" ? hypotenuse : which == "opposite" ? opposite : adjacent;
  double err = hypotenuse_gap(hypotenuse, opposite, adjacent);
  err = err + road::rel_gap(opposite, hypotenuse * sin_deg(A));
  const double cos_back = 45 < A ? sin_deg(rest) : cos_deg(A);
  err = err + road::rel_gap(adjacent, hypotenuse * cos_back);
  err = err + road::rel_gap(known, side);
  o.residual = err + road::rel_gap(rest, rest);
  o.steps = 89 < A ? 33 : 31;  // the complement's difference and the cotangent's quotient
  return true;
}

}  // namespace

void add_angle_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"deg_to_rad", {{"deg"}}, proc_deg_to_rad, check_deg_to_rad, road_deg_to_rad});
  rows.push_back({"rad_to_deg", {{"rad"}}, proc_rad_to_deg, check_rad_to_deg, road_rad_to_deg});
  rows.push_back({"right_triangle_legs", {{"a"}, {"b"}}, proc_right_triangle_legs, check_right_triangle_legs,
                  road_right_triangle_legs});
  rows.push_back({"right_triangle_leg_hypotenuse", {{"a"}, {"c"}}, proc_right_triangle_leg_hypotenuse,
                  check_right_triangle_leg_hypotenuse, road_right_triangle_leg_hypotenuse});
  rows.push_back({"right_triangle_angle_side", {{"A"}, {"side"}, {"which"}}, proc_right_triangle_angle_side,
                  check_right_triangle_angle_side, road_right_triangle_angle_side});
}

}  // namespace trig

void add_trigonometry_rows(std::vector<NativeRow>& rows) {
  trig::add_angle_rows(rows);
  trig::add_triangle_rows(rows);
  trig::add_circle_rows(rows);
}

}  // namespace corvane
