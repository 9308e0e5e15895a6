// Oblique triangles: the laws of sines and cosines, and Heron's area.
#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "procedures/trigonometry.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane::trig {

using namespace qz;

namespace {

// |((x + y) + z) - 180| / 180: how far three angles are from a triangle's sum.
PyResult angle_sum_term(const PyValue& x, const PyValue& y, const PyValue& z) {
  QZ_TRY(PyValue xy, value_add(x, y));
  QZ_TRY(PyValue sum, value_add(xy, z));
  return abs_diff_over(sum, pyint(180), pyint(180));
}

// (180.0 - first) - second
PyResult third_angle(const PyValue& first, const PyValue& second) {
  QZ_TRY(PyValue rest, value_sub(num(180.0), first));
  return value_sub(rest, second);
}

// sin of an angle in degrees, one within a degree of 180 through its supplement: 180 - x is
// exact there and keeps the digits of a small sine (x = 179.999999) that radians(x) rounds
// away; further from 180 that rounding is below 1e-13 of the sine.
PyResult sin_degrees_reduced(const PyValue& x) {
  QZ_TRY(bool near_half_turn, value_lt(pyint(179), x));
  if (!near_half_turn) return sin_degrees(x);
  QZ_TRY(PyValue rest, value_sub(pyint(180), x));
  return sin_degrees(rest);
}

PyResult cos_degrees(const PyValue& x) {
  QZ_TRY(PyValue r, math_call("radians", x));
  return math_call("cos", r);
}

// (b*b + c*c) - ((2*b)*c)*cos: the law of cosines' right side.
PyResult cosine_rule(const PyValue& bb, const PyValue& cc, const PyValue& b, const PyValue& c, const PyValue& cosine) {
  QZ_TRY(PyValue squares, value_add(bb, cc));
  QZ_TRY(PyValue twice, value_mul(pyint(2), b));
  QZ_TRY(PyValue bc, value_mul(twice, c));
  QZ_TRY(PyValue cross, value_mul(bc, cosine));
  return value_sub(squares, cross);
}

// |b*sin A - a*sin B| / max(1.0, a, b): the law of sines between (a, A) and (b, B).
PyResult sine_rule_term(const PyValue& a, const PyValue& b, const PyValue& A, const PyValue& B) {
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue left, value_mul(b, sA));
  QZ_TRY(PyValue sB, sin_degrees(B));
  QZ_TRY(PyValue right, value_mul(a, sB));
  QZ_TRY(PyValue scale, max_with_one({a, b}));
  return abs_diff_over(left, right, scale);
}

// |a*a - ((b*b + c*c) - (2*b)*c*cos A)|, and its scale's squares.
struct CosineGap {
  PyValue gap, aa, bb, cc;
};
Res<CosineGap> cosine_gap(const PyValue& a, const PyValue& b, const PyValue& c, const PyValue& cosA) {
  CosineGap g;
  QZ_TRY(g.aa, value_mul(a, a));
  QZ_TRY(g.bb, value_mul(b, b));
  QZ_TRY(g.cc, value_mul(c, c));
  QZ_TRY(PyValue rule, cosine_rule(g.bb, g.cc, b, c, cosA));
  QZ_TRY(g.gap, abs_diff(g.aa, rule));
  return g;
}

// ---- the same steps on doubles, for the float roads ----

double angle_sum_gap(double x, double y, double z) { return std::fabs(((x + y) + z) - 180.0) / 180.0; }

double sin_deg_reduced(double x) { return 179 < x ? sin_deg(180.0 - x) : sin_deg(x); }

double cosine_rule_f(double bb, double cc, double b, double c, double cosine) {
  return (bb + cc) - ((2.0 * b) * c) * cosine;
}

double sine_rule_gap(double a, double b, double A, double B) {
  return std::fabs(b * sin_deg(A) - a * sin_deg(B)) / road::max_with_one({a, b});
}

// |a*a - cosine_rule(b*b, c*c, b, c, cos A)|
double cosine_gap_f(double a, double b, double c, double cosA) {
  return std::fabs(a * a - cosine_rule_f(b * b, c * c, b, c, cosA));
}

// Two sides and an angle of a triangle: x > 0, y > 0 and 0 < A < 180, tested in that order.
Status require_sides_and_angle(const PyValue& x, const PyValue& y, const PyValue& A) {
  QZ_TRY(bool bad, value_le(x, pyint(0)));
  if (!bad) {
    QZ_TRY(bad, value_le(y, pyint(0)));
  }
  if (!bad) {
    QZ_TRY(bool inside, strictly_between(pyint(0), A, pyint(180)));
    bad = !inside;
  }
  if (bad) return PyError::value("the sides must be positive and A between 0 and 180 degrees");
  return ok_status();
}

// ---- law of sines ----

PyResult proc_law_of_sines_aas(std::span<const PyValue> args) {
  const PyValue &A = args[0], &B = args[1], &a = args[2];
  QZ_CHECK(require_finite_inputs({{"A", A}, {"B", B}, {"a", a}}));
  QZ_TRY(bool bad, value_le(A, pyint(0)));
  if (!bad) {
    QZ_TRY(bad, value_le(B, pyint(0)));
  }
  if (!bad) {
    QZ_TRY(PyValue sum, value_add(A, B));
    QZ_TRY(bad, value_le(pyint(180), sum));
  }
  if (bad) return refuse("the two angles must be positive with a sum below 180 degrees");
  QZ_TRY(bool side_bad, value_le(a, pyint(0)));
  if (side_bad) return refuse("the side must be positive");
  QZ_TRY(PyValue C, third_angle(A, B));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue k, value_truediv(a, sA));
  QZ_TRY(PyValue sB, sin_degrees(B));
  QZ_TRY(PyValue b, value_mul(k, sB));
  QZ_TRY(PyValue sC, sin_degrees(C));
  QZ_TRY(PyValue c, value_mul(k, sC));
  return dict_of({{"C", C}, {"b", b}, {"c", c}});
}

PyResult check_law_of_sines_aas(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue A, item(in, "A"));
  QZ_TRY(PyValue B, item(in, "B"));
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(out, "b"));
  QZ_TRY(PyValue c, item(out, "c"));
  QZ_TRY(PyValue C, item(out, "C"));
  QZ_TRY(PyValue cosA, cos_degrees(A));
  QZ_TRY(PyValue t1, angle_sum_term(A, B, C));
  QZ_TRY(CosineGap g, cosine_gap(a, b, c, cosA));
  QZ_TRY(PyValue aa, value_mul(a, a));
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue cc, value_mul(c, c));
  QZ_TRY(PyValue bbcc, value_add(bb, cc));
  QZ_TRY(PyValue scale, max_with_one({aa, bbcc}));
  QZ_TRY(PyValue t2, value_truediv(g.gap, scale));
  QZ_TRY(PyValue t3, sine_rule_term(a, b, A, B));
  QZ_TRY(PyValue t12, value_add(t1, t2));
  return value_add(t12, t3);
}

bool road_law_of_sines_aas(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 3)) return false;
  const double A = in.x[0], B = in.x[1], a = in.x[2];
  if (A <= 0 || B <= 0 || 180 <= A + B || a <= 0) return false;
  const double C = (180.0 - A) - B;
  double k;
  if (!road::div(a, sin_deg(A), k)) return false;
  const double b = k * sin_deg(B), c = k * sin_deg(C);
  o.put("C", C);
  o.put("b", b);
  o.put("c", c);
  const double t1 = angle_sum_gap(A, B, C);
  const double t2 = cosine_gap_f(a, b, c, cos_deg(A)) / road::max_with_one({a * a, b * b + c * c});
  o.residual = (t1 + t2) + sine_rule_gap(a, b, A, B);
  o.steps = 38;
  return true;
}

PyResult proc_law_of_sines_ssa(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &A = args[2];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"A", A}}));
  QZ_CHECK(require_sides_and_angle(a, b, A));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue height, value_mul(b, sA));
  QZ_TRY(PyValue s, value_truediv(height, a));
  QZ_TRY(PyValue upper, value_add(pyint(1), num(1e-12)));
  QZ_TRY(bool too_short, value_lt(upper, s));
  if (too_short) return refuse("no triangle exists: side a is shorter than the height b*sin(A)");
  QZ_TRY(PyValue lower, value_sub(pyint(1), num(1e-12)));
  QZ_TRY(bool right, value_le(lower, s));
  PyValue B1;
  if (right) {
    B1 = num(90.0);
  } else {
    QZ_TRY(PyValue angle, math_call("asin", s));
    QZ_TRY(B1, math_call("degrees", angle));
  }
  ValueVec candidates{B1};
  if (!value_eq(B1, num(90.0))) {
    QZ_TRY(PyValue obtuse, value_sub(num(180.0), B1));
    candidates.push_back(obtuse);
  }
  // The triangles in order; numbered from 1 into the keys B1, C1, c1, B2, ... as
  // enumerate() and dict.update() would number and add them.
  struct Triangle {
    PyValue B, C, c;
  };
  std::vector<Triangle> solutions;
  for (const PyValue& B : candidates) {
    QZ_TRY(PyValue C, third_angle(A, B));
    QZ_TRY(bool keep, value_lt(num(1e-9), C));
    if (!keep) continue;
    QZ_TRY(PyValue sC, sin_degrees(C));
    QZ_TRY(PyValue ac, value_mul(a, sC));
    QZ_TRY(PyValue sA2, sin_degrees(A));
    QZ_TRY(PyValue c, value_truediv(ac, sA2));
    solutions.push_back({B, C, c});
  }
  if (solutions.empty()) return refuse("no triangle exists with these measurements");
  static const char* const kKeys[2][3] = {{"B1", "C1", "c1"}, {"B2", "C2", "c2"}};
  DictEntries entries;
  entries.reserve(1 + 3 * solutions.size());
  entries.emplace_back(key_str("count"), num(static_cast<double>(solutions.size())));
  for (size_t i = 0; i < solutions.size(); ++i) {
    entries.emplace_back(key_str(kKeys[i][0]), solutions[i].B);
    entries.emplace_back(key_str(kKeys[i][1]), solutions[i].C);
    entries.emplace_back(key_str(kKeys[i][2]), solutions[i].c);
  }
  return PyValue::dict(std::move(entries));
}

// key in out, for a str key, without building it: the harness hands the check a dict.
bool holds_key(const PyValue& out, std::string_view key) {
  for (const auto& [name, v] : out.entries())
    if (name.is(ValueKind::Str) && name.text() == key) return true;
  return false;
}

// "B1", "B2", ...: the key of a number below ten.
std::string numbered(char name, int64_t i) { return std::string{name, static_cast<char>('0' + i)}; }

// 1.0 unless the outputs hold exactly the keys B1 .. Bn of a count n of 1 or 2.
Res<bool> ssa_shape_ok(const PyValue& out, const PyValue& n) {
  QZ_TRY(PyValue count, item(out, "count"));
  if (!value_eq(n, count)) return false;
  // n in (1, 2), n being the int of the count
  if (!value_eq(n, pyint(1)) && !value_eq(n, pyint(2))) return false;
  const int64_t last = n.as_int();
  for (int64_t i = 1; i <= last; ++i)
    if (!holds_key(out, numbered('B', i))) return false;
  return !holds_key(out, numbered('B', last + 1));
}

// The number of positive roots c of c^2 + p c + q = 0 (the law of cosines in c),
// distinct to nine decimals.
PyResult count_triangles(const PyValue& a_in, const PyValue& b_in, const PyValue& A) {
  // Its thresholds are absolute: sides below 1 (a = 1e-9) are first scaled by a power of two,
  // exactly, so that the longer lies in [1, 2) and the count is that of the same triangle.
  PyValue a = a_in, b = b_in;
  QZ_TRY(double fa, value_to_f64(a_in));
  QZ_TRY(double fb, value_to_f64(b_in));
  if (int e = std::ilogb(std::fmax(fa, fb)); e < 0 && std::isfinite(fa) && std::isfinite(fb)) {
    a = num(std::ldexp(fa, -e));
    b = num(std::ldexp(fb, -e));
  }
  QZ_TRY(PyValue cosA, cos_degrees(A));
  QZ_TRY(PyValue m2b, value_mul(pyint(-2), b));
  QZ_TRY(PyValue p, value_mul(m2b, cosA));
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue aa, value_mul(a, a));
  QZ_TRY(PyValue q, value_sub(bb, aa));
  QZ_TRY(PyValue pp, value_mul(p, p));
  QZ_TRY(PyValue q4, value_mul(pyint(4), q));
  QZ_TRY(PyValue disc, value_sub(pp, q4));
  QZ_TRY(PyValue pp2, value_mul(p, p));
  QZ_TRY(PyValue q4b, value_mul(pyint(4), q));
  QZ_TRY(PyValue q4_abs, value_abs(q4b));
  QZ_TRY(PyValue scale, max_with_one({pp2, q4_abs}));
  QZ_TRY(PyValue tol, value_mul(num(1e-11), scale));
  QZ_TRY(PyValue disc_abs, value_abs(disc));
  QZ_TRY(bool vanishes, value_le(disc_abs, tol));
  if (vanishes) disc = num(0.0);
  ValueVec roots;
  QZ_TRY(bool none, value_lt(disc, pyint(0)));
  if (!none) {
    QZ_TRY(PyValue minus_p, value_neg(p));
    QZ_TRY(PyValue root, math_call("sqrt", disc));
    QZ_TRY(PyValue lo, value_sub(minus_p, root));
    QZ_TRY(PyValue r1, value_truediv(lo, pyint(2)));
    QZ_TRY(PyValue minus_p2, value_neg(p));
    QZ_TRY(PyValue root2, math_call("sqrt", disc));
    QZ_TRY(PyValue hi, value_add(minus_p2, root2));
    QZ_TRY(PyValue r2, value_truediv(hi, pyint(2)));
    roots = {r1, r2};
  }
  ValueVec rounded;
  for (const PyValue& r : roots) {
    QZ_TRY(bool positive, value_lt(num(1e-9), r));
    if (!positive) continue;
    QZ_TRY(PyValue rr, value_round(r, 9));
    rounded.push_back(rr);
  }
  QZ_TRY(PyValue distinct, value_to_set(PyValue::list(std::move(rounded))));
  return value_len(distinct);
}

// count_triangles on doubles.
int64_t triangle_count(double a, double b, double A) {
  if (int e = std::ilogb(std::fmax(a, b)); e < 0 && std::isfinite(a) && std::isfinite(b)) {
    a = std::ldexp(a, -e);
    b = std::ldexp(b, -e);
  }
  const double p = (-2.0 * b) * cos_deg(A);
  const double q = b * b - a * a;
  double disc = p * p - 4.0 * q;
  if (std::fabs(disc) <= 1e-11 * road::max_with_one({p * p, std::fabs(4.0 * q)})) disc = 0.0;
  if (disc < 0) return 0;
  const double root = std::sqrt(disc);
  double kept[2];
  int64_t n = 0;
  for (double r : {(-p - root) / 2.0, (-p + root) / 2.0}) {
    if (!(1e-9 < r)) continue;
    const double rounded = road::round_places(r, 9);
    if (n == 0 || kept[0] != rounded) kept[n++] = rounded;
  }
  return n;
}

PyResult check_law_of_sines_ssa(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue A, item(in, "A"));
  QZ_TRY(PyValue count, item(out, "count"));
  QZ_TRY(PyValue n, value_int(count));
  QZ_TRY(bool shape_ok, ssa_shape_ok(out, n));
  if (!shape_ok) return num(1.0);
  PyValue total = num(0.0);
  for (int64_t i = 1; i <= n.as_int(); ++i) {
    QZ_TRY(PyValue B, item(out, numbered('B', i).c_str()));
    QZ_TRY(PyValue C, item(out, numbered('C', i).c_str()));
    QZ_TRY(PyValue c, item(out, numbered('c', i).c_str()));
    QZ_TRY(PyValue cosA, cos_degrees(A));
    QZ_TRY(PyValue t1, angle_sum_term(A, B, C));
    QZ_TRY(CosineGap g, cosine_gap(a, b, c, cosA));
    QZ_TRY(PyValue aa, value_mul(a, a));
    QZ_TRY(PyValue bb, value_mul(b, b));
    QZ_TRY(PyValue scale, max_with_one({aa, bb}));
    QZ_TRY(PyValue t2, value_truediv(g.gap, scale));
    QZ_TRY(PyValue t12, value_add(t1, t2));
    QZ_TRY(total, value_iadd(total, t12));
    QZ_TRY(PyValue t3, sine_rule_term(a, b, A, B));
    QZ_TRY(total, value_iadd(total, t3));
  }
  QZ_TRY(PyValue expected, count_triangles(a, b, A));
  return value_add(total, PyValue::boolean(!value_eq(expected, n)));
}

bool road_law_of_sines_ssa(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 3)) return false;
  const double a = in.x[0], b = in.x[1], A = in.x[2];
  if (a <= 0 || b <= 0 || !(0 < A && A < 180)) return false;
  const double s = (b * sin_deg(A)) / a;
  if (1.0 + 1e-12 < s) return false;
  double B1 = 90.0;
  if (!(1.0 - 1e-12 <= s)) {
    if (!(std::fabs(s) <= 1.0)) return false;
    B1 = road::degrees(std::asin(s));
  }
  double candidates[2] = {B1, 180.0 - B1};
  struct Triangle {
    double B, C, c;
  } found[2];
  int64_t n = 0;
  for (int i = 0; i < (B1 != 90.0 ? 2 : 1); ++i) {
    const double B = candidates[i], C = (180.0 - A) - B;
    if (!(1e-9 < C)) continue;
    double c;
    if (!road::div(a * sin_deg(C), sin_deg(A), c)) return false;
    found[n++] = {B, C, c};
  }
  if (n == 0) return false;
  o.put("count", static_cast<double>(n));
  static const char* const kKeys[2][3] = {{"B1", "C1", "c1"}, {"B2", "C2", "c2"}};
  double total = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const Triangle& t = found[i];
    o.put(kKeys[i][0], t.B);
    o.put(kKeys[i][1], t.C);
    o.put(kKeys[i][2], t.c);
    const double t2 = cosine_gap_f(a, b, t.c, cos_deg(A)) / road::max_with_one({a * a, b * b});
    total = total + (angle_sum_gap(A, t.B, t.C) + t2);
    total = total + sine_rule_gap(a, b, A, t.B);
  }
  // Any other count fails the check by 1.
  if (triangle_count(a, b, A) != n) return false;
  o.residual = total + 0.0;
  // The procedure: 10 to the first candidate, the obtuse one's difference, 3 a candidate and
  // 2 a kept triangle. The check: 27 a triangle, 22 for counting the two roots (never none:
  // the count agrees).
  const int tried = B1 != 90.0 ? 2 : 1;
  o.steps = static_cast<uint64_t>(10 + (tried - 1) + 3 * tried + 2 * n + 27 * n + 22);
  return true;
}

// ---- law of cosines ----

// Whether x + y > z is decided in floats: 1 when the sum clears z by more than its rounding,
// -1 when z clears the sum, 0 when only the exact decimals can tell.
int side_sum_clears(double x, double y, double z) {
  double near = x + y, margin = 4 * std::numeric_limits<double>::epsilon() * (x + y + z);
  if (near - z > margin) return 1;
  if (z - near > margin) return -1;
  return 0;
}

Status require_triangle_sides(const PyValue& a, const PyValue& b, const PyValue& c) {
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}}));
  PyValue sides[] = {a, b, c};
  QZ_TRY(PyValue shortest, value_min_max(sides, false));
  QZ_TRY(bool bad, value_le(shortest, pyint(0)));
  const PyValue* tests[3][3] = {{&a, &b, &c}, {&a, &c, &b}, {&b, &c, &a}};
  for (const auto& t : tests) {
    if (bad) break;
    // Decided in floats when the sum clears the third side by more than its rounding.
    QZ_TRY(double x, value_to_f64(*t[0]));
    QZ_TRY(double y, value_to_f64(*t[1]));
    QZ_TRY(double z, value_to_f64(*t[2]));
    int clears = side_sum_clears(x, y, z);
    if (clears > 0) continue;
    if (clears < 0) {
      bad = true;
      continue;
    }
    // Else exactly, for the decimals written: a float sum rounds 41.5 against 0.00067 +
    // 41.49933 the wrong way, and 0.1 + 0.2 against 0.3 the other.
    QZ_TRY(PyValue first, to_exact_fraction(*t[0]));
    QZ_TRY(PyValue second, to_exact_fraction(*t[1]));
    QZ_TRY(PyValue third, to_exact_fraction(*t[2]));
    QZ_TRY(PyValue sum, value_add(first, second));
    QZ_TRY(bad, value_le(sum, third));
  }
  if (bad) return PyError::value("these lengths do not form a triangle (each side must be shorter than the sum of the other two)");
  return ok_status();
}

// require_triangle_sides where floats decide it; false for a refusal or an exact decision.
bool float_triangle_sides(double a, double b, double c) {
  if (std::fmin(a, std::fmin(b, c)) <= 0) return false;
  return side_sum_clears(a, b, c) > 0 && side_sum_clears(a, c, b) > 0 && side_sum_clears(b, c, a) > 0;
}

// The angle in radians opposite c in the triangle c, a, b, by Kahan's formula: the law of
// cosines' a^2 + b^2 - c^2 cancels every digit of a needle's small angle (1, 1, 1e-9).
double angle_from_sides_radians(double c, double a, double b) {
  // Scaled by a power of two (exactly) so that no product overflows.
  int e = std::ilogb(std::fmax(c, std::fmax(a, b)));
  a = std::ldexp(a, -e), b = std::ldexp(b, -e), c = std::ldexp(c, -e);
  if (a < b) std::swap(a, b);
  double mu = b >= c ? c - (a - b) : b - (a - c);
  double top = ((a - b) + c) * std::fmax(mu, 0.0);
  double bottom = (a + (b + c)) * ((a - c) + b);
  return 2 * std::atan(std::sqrt(top / bottom));
}

// The same in degrees, opposite x in the triangle x, y, z.
PyResult angle_from_sides(const PyValue& x, const PyValue& y, const PyValue& z) {
  QZ_TRY(double c, value_to_f64(x));
  QZ_TRY(double a, value_to_f64(y));
  QZ_TRY(double b, value_to_f64(z));
  return math_call("degrees", num(angle_from_sides_radians(c, a, b)));
}

PyResult proc_law_of_cosines_sss(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2];
  QZ_CHECK(require_triangle_sides(a, b, c));
  PyValue angle = PyValue::function([](std::span<const PyValue> xs) -> PyResult {
    if (xs.size() != 3) return PyError::type("angle_from_sides() takes three arguments");
    return angle_from_sides(xs[0], xs[1], xs[2]);
  });
  PyValue for_A[] = {a, b, c};
  QZ_TRY(PyValue A, value_call(angle, for_A));
  PyValue for_B[] = {b, a, c};
  QZ_TRY(PyValue B, value_call(angle, for_B));
  // Its own formula: 180 - A - B leaves nothing of a small C.
  PyValue for_C[] = {c, a, b};
  QZ_TRY(PyValue C, value_call(angle, for_C));
  return dict_of({{"A", A}, {"B", B}, {"C", C}});
}

// How far an angle opposite x is from the exact one of the triangle x, y, z: its cosine
// against the exact (y^2 + z^2 - x^2) / (2 y z), absolutely, and its sine against the
// exact sqrt((1 - k)(1 + k)), relatively for an acute angle, so that a needle's small
// angle keeps its digits.
// The law of cosines in floats cannot tell: y^2 + z^2 - x^2 cancels every digit there.
double exact_angle_gap(double degrees, double fx, double fy, double fz) {
  if (!std::isfinite(degrees)) return std::numeric_limits<double>::quiet_NaN();
  double t = degrees * (std::numbers::pi / 180);
  // In floats while their rounding (a few units in the squares) leaves the sine exact to
  // 1e-12 of itself, relative to which the angle is judged; exactly otherwise.
  double top = (fy * fy + fz * fz) - fx * fx, bottom = 2 * fy * fz;
  double k_float = top / bottom;
  double rounding = 8 * std::numeric_limits<double>::epsilon() * (fy * fy + fz * fz + fx * fx) / bottom;
  double sine_float = std::sqrt(std::fmax(0.0, (1 - k_float) * (1 + k_float)));
  if (std::isfinite(rounding) && std::isfinite(k_float) && rounding < 1e-12 * sine_float * sine_float) {
    double sine_scale = k_float >= 0 ? sine_float : 1.0;
    return std::fabs(std::cos(t) - k_float) + std::fabs(std::sin(t) - sine_float) / sine_scale;
  }
  mpq_class qx(fx), qy(fy), qz(fz);
  mpq_class k = (qy * qy + qz * qz - qx * qx) / (2 * qy * qz);
  double sine = std::sqrt(mpq_class(1 - k).get_d() * mpq_class(1 + k).get_d());
  // An obtuse angle is held as 180 less its supplement: only absolutely exact.
  double sine_scale = k >= 0 ? sine : 1.0;
  return std::fabs(std::cos(t) - k.get_d()) + std::fabs(std::sin(t) - sine) / sine_scale;
}

PyResult exact_angle_term(const PyValue& angle, const PyValue& x, const PyValue& y, const PyValue& z) {
  QZ_TRY(double fx, value_to_f64(x));
  QZ_TRY(double fy, value_to_f64(y));
  QZ_TRY(double fz, value_to_f64(z));
  QZ_TRY(double degrees, value_to_f64(angle));
  return num(exact_angle_gap(degrees, fx, fy, fz));
}

PyResult check_law_of_cosines_sss(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue A, item(out, "A"));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(PyValue C, item(out, "C"));
  QZ_TRY(PyValue eA, exact_angle_term(A, a, b, c));
  QZ_TRY(PyValue eB, exact_angle_term(B, b, a, c));
  QZ_TRY(PyValue eC, exact_angle_term(C, c, a, b));
  QZ_TRY(PyValue eS, angle_sum_term(A, B, C));
  QZ_TRY(PyValue e, value_add(eA, eB));
  QZ_TRY(PyValue eAB, value_add(e, eC));
  QZ_TRY(PyValue err, value_add(eAB, eS));
  return value_float(err);
}

bool road_law_of_cosines_sss(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 3)) return false;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  if (!float_triangle_sides(a, b, c)) return false;
  const double A = road::degrees(angle_from_sides_radians(a, b, c));
  const double B = road::degrees(angle_from_sides_radians(b, a, c));
  const double C = road::degrees(angle_from_sides_radians(c, a, b));
  o.put("A", A);
  o.put("B", B);
  o.put("C", C);
  const double e = exact_angle_gap(A, a, b, c) + exact_angle_gap(B, b, a, c);
  o.residual = (e + exact_angle_gap(C, c, a, b)) + angle_sum_gap(A, B, C);
  o.steps = 10;
  return true;
}

// a^2 = (b - c)^2 + (2 sqrt(b c) sin(A/2))^2, for when b^2 + c^2 - 2bc cos A cancels more
// than four bits: it cancels every digit of a needle's short side (b = c = 1, A = 1e-9).
PyResult short_side(const PyValue& b, const PyValue& c, const PyValue& A) {
  QZ_TRY(PyValue gap, value_sub(b, c));
  QZ_TRY(PyValue root_b, math_call("sqrt", b));
  QZ_TRY(PyValue root_c, math_call("sqrt", c));
  QZ_TRY(PyValue mean, value_mul(root_b, root_c));
  QZ_TRY(PyValue half, value_truediv(A, pyint(2)));
  QZ_TRY(PyValue sin_half, sin_degrees(half));
  QZ_TRY(PyValue twice_mean, value_mul(pyint(2), mean));
  QZ_TRY(PyValue across, value_mul(twice_mean, sin_half));
  return math_hypot(gap, across);
}

PyResult proc_law_of_cosines_sas(std::span<const PyValue> args) {
  const PyValue &b = args[0], &c = args[1], &A = args[2];
  QZ_CHECK(require_finite_inputs({{"b", b}, {"c", c}, {"A", A}}));
  QZ_CHECK(require_sides_and_angle(b, c, A));
  QZ_TRY(PyValue cosA, cos_degrees(A));
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue cc, value_mul(c, c));
  QZ_TRY(PyValue rule, cosine_rule(bb, cc, b, c, cosA));
  QZ_TRY(PyValue squares, value_add(bb, cc));
  QZ_TRY(PyValue sixteenth, value_truediv(squares, pyint(16)));
  QZ_TRY(bool plain, value_lt(sixteenth, rule));
  PyValue a;
  if (plain) {
    QZ_TRY(a, math_call("sqrt", rule));
  } else {
    QZ_TRY(a, short_side(b, c, A));
  }
  // The angle opposite `far` from the given sides and angle, not from the rounded a:
  // atan2(far sin A, near - far cos A), the run as (near - far) + 2 far sin^2(A/2) where the
  // law of cosines cancels.
  QZ_TRY(PyValue sinA, sin_degrees_reduced(A));
  auto opposite = [&](const PyValue& far, const PyValue& near) -> PyResult {
    PyValue run;
    if (plain) {
      QZ_TRY(PyValue shadow, value_mul(far, cosA));
      QZ_TRY(run, value_sub(near, shadow));
    } else {
      QZ_TRY(PyValue gap, value_sub(near, far));
      QZ_TRY(PyValue half, value_truediv(A, pyint(2)));
      QZ_TRY(PyValue sin_half, sin_degrees(half));
      QZ_TRY(PyValue sq, value_mul(sin_half, sin_half));
      QZ_TRY(PyValue twice, value_mul(pyint(2), far));
      QZ_TRY(PyValue lift, value_mul(twice, sq));
      QZ_TRY(run, value_add(gap, lift));
    }
    QZ_TRY(PyValue rise, value_mul(far, sinA));
    QZ_TRY(PyValue angle, math_atan2(rise, run));
    return math_call("degrees", angle);
  };
  QZ_TRY(PyValue B, opposite(b, c));
  QZ_TRY(PyValue C, third_angle(A, B));
  // Below a degree, 180 - A - B keeps little of C beside B's rounding (b = 2, c = 1,
  // A = 1e-10): C from its own sides instead.
  QZ_TRY(bool small, value_lt(C, pyint(1)));
  if (small) {
    QZ_TRY(C, opposite(c, b));
  }
  return dict_of({{"a", a}, {"B", B}, {"C", C}});
}

PyResult check_law_of_cosines_sas(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue A, item(in, "A"));
  QZ_TRY(PyValue a, item(out, "a"));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(PyValue C, item(out, "C"));
  QZ_TRY(PyValue a2, value_pow(a, pyint(2)));
  QZ_TRY(PyValue b2, value_pow(b, pyint(2)));
  QZ_TRY(PyValue c2, value_pow(c, pyint(2)));
  QZ_TRY(PyValue cosA, cos_degrees(A));
  QZ_TRY(PyValue rule, cosine_rule(b2, c2, b, c, cosA));
  QZ_TRY(PyValue g1, abs_diff(a2, rule));
  QZ_TRY(PyValue b2s, value_pow(b, pyint(2)));
  QZ_TRY(PyValue c2s, value_pow(c, pyint(2)));
  QZ_TRY(PyValue squares, value_add(b2s, c2s));
  QZ_TRY(PyValue s1, max_with_one({squares}));
  QZ_TRY(PyValue e1, value_truediv(g1, s1));
  QZ_TRY(PyValue sB, sin_degrees_reduced(B));
  QZ_TRY(PyValue left, value_mul(a, sB));
  QZ_TRY(PyValue sA, sin_degrees_reduced(A));
  QZ_TRY(PyValue right, value_mul(b, sA));
  // Relative to the two terms: a short side a of 0 is not near b sin A / sin B = 2e-11.
  QZ_TRY(PyValue left_size, value_abs(left));
  QZ_TRY(PyValue right_size, value_abs(right));
  QZ_TRY(PyValue s2, max_of({left_size, right_size, num(std::numeric_limits<double>::min())}));
  QZ_TRY(PyValue e2, abs_diff_over(left, right, s2));
  QZ_TRY(double fe2, value_to_f64(e2));
  if (fe2 > 1e-9) {
    // An angle B near 180 is a double near 180: its own rounding moves sin B by up to a unit
    // of B in radians, which a tiny sin B (b > c, A = 1e-10) cannot absorb relatively.
    QZ_TRY(double fa, value_to_f64(a));
    QZ_TRY(double fB, value_to_f64(B));
    QZ_TRY(PyValue s2b, max_of({s2, num(rounding_scale(std::fabs(fa * fB) * (std::numbers::pi / 180)))}));
    QZ_TRY(e2, abs_diff_over(left, right, s2b));
  }
  QZ_TRY(PyValue e3, angle_sum_term(A, B, C));
  QZ_TRY(PyValue e, value_add(e1, e2));
  QZ_TRY(PyValue err, value_add(e, e3));
  return value_float(err);
}

bool road_law_of_cosines_sas(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 3)) return false;
  const double b = in.x[0], c = in.x[1], A = in.x[2];
  if (b <= 0 || c <= 0 || !(0 < A && A < 180)) return false;
  const double cosA = cos_deg(A);
  const double bb = b * b, cc = c * c;
  const double rule = cosine_rule_f(bb, cc, b, c, cosA);
  const bool plain = (bb + cc) / 16.0 < rule;
  double a;
  if (plain) {
    a = std::sqrt(rule);
  } else {
    const double mean = std::sqrt(b) * std::sqrt(c);
    a = road::hypot(b - c, (2.0 * mean) * sin_deg(A / 2.0));
  }
  const double sinA = sin_deg_reduced(A);
  auto opposite = [&](double far, double near) {
    double run;
    if (plain) {
      run = near - far * cosA;
    } else {
      const double sin_half = sin_deg(A / 2.0);
      run = (near - far) + (2.0 * far) * (sin_half * sin_half);
    }
    return road::degrees(std::atan2(far * sinA, run));
  };
  const double B = opposite(b, c);
  double C = (180.0 - A) - B;
  const bool small = C < 1;
  if (small) C = opposite(c, b);
  o.put("a", a);
  o.put("B", B);
  o.put("C", C);
  double a2, b2, c2;
  if (!road::power(a, 2.0, a2) || !road::power(b, 2.0, b2) || !road::power(c, 2.0, c2)) return false;
  const double e1 = std::fabs(a2 - cosine_rule_f(b2, c2, b, c, cosA)) / road::max_with_one({b2 + c2});
  const double left = a * sin_deg_reduced(B), right = b * sin_deg_reduced(A);
  const double e2 = road::rel_gap(left, right);
  // Beyond, the check widens its scale: the runtime road answers that.
  if (e2 > 1e-9) return false;
  o.residual = (e1 + e2) + angle_sum_gap(A, B, C);
  // Each angle opposite a side costs 3 steps from the plain rule, 7 from the half angle;
  // the short side's own formula 5; a sine within a degree of 180 its supplement (sin A is
  // taken by the procedure and the check, sin B by the check alone).
  const uint64_t opposite_steps = plain ? 3 : 7;
  o.steps = 41 + opposite_steps * (small ? 2 : 1) + (plain ? 0 : 5);
  o.steps += (179 < A ? 2 : 0) + (179 < B ? 1 : 0);
  return true;
}

// ---- Heron ----

PyResult proc_heron_area(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2];
  QZ_CHECK(require_triangle_sides(a, b, c));
  QZ_TRY(PyValue ab, value_add(a, b));
  QZ_TRY(PyValue perimeter, value_add(ab, c));
  QZ_TRY(PyValue s, value_truediv(perimeter, pyint(2)));
  QZ_TRY(PyValue sorted, value_sorted(PyValue::tuple({a, b, c}), true));
  const PyValue &x = sorted.items()[0], &y = sorted.items()[1], &z = sorted.items()[2];
  // The stable arrangement: x >= y >= z, and x - y is exact.
  QZ_TRY(PyValue yz, value_add(y, z));
  QZ_TRY(PyValue f1, value_add(x, yz));
  QZ_TRY(PyValue xy, value_sub(x, y));
  QZ_TRY(PyValue f2, value_sub(z, xy));
  QZ_TRY(PyValue p12, value_mul(f1, f2));
  QZ_TRY(PyValue xy2, value_sub(x, y));
  QZ_TRY(PyValue f3, value_add(z, xy2));
  QZ_TRY(PyValue p123, value_mul(p12, f3));
  QZ_TRY(PyValue y_z, value_sub(y, z));
  QZ_TRY(PyValue f4, value_add(x, y_z));
  QZ_TRY(PyValue p, value_mul(p123, f4));
  QZ_TRY(double product, value_to_f64(p));
  PyValue area;
  if (std::isfinite(product) && product >= std::numeric_limits<double>::min()) {
    QZ_TRY(PyValue root, math_call("sqrt", p));
    QZ_TRY(area, value_mul(num(0.25), root));
  } else {
    // The product of the four factors left the double range (sides 1e100, or a needle of
    // sides 1e300, 1e300, 1e-300) though the area need not: the root of each factor, the
    // largest paired with the smallest.
    QZ_TRY(double g1, value_to_f64(f1));
    QZ_TRY(double g2, value_to_f64(f2));
    QZ_TRY(double g3, value_to_f64(f3));
    QZ_TRY(double g4, value_to_f64(f4));
    area = num(0.25 * ((std::sqrt(g1) * std::sqrt(g2)) * (std::sqrt(g3) * std::sqrt(g4))));
  }
  return dict_of({{"area", area}, {"s", s}});
}

// How far the area is from the root of the textbook product s(s - a)(s - b)(s - c),
// relatively: its square against the product. In floats while the product's rounding
// (s - a loses the digits s was rounded by) stays below 1e-12 of it and nothing leaves the
// double range; exactly otherwise (a needle 1e6, 1e6, 1e-6 has nothing left of s - c).
double heron_area_term(double area, double a, double b, double c) {
  if (!std::isfinite(area)) return std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::min();
  double s = ((a + b) + c) / 2;
  double p = ((s * (s - a)) * (s - b)) * (s - c), square = area * area;
  double rounding = 8 * std::numeric_limits<double>::epsilon() * (1 + s / (s - a) + s / (s - b) + s / (s - c));
  if (rounding < 1e-12 && p >= tiny && std::isfinite(p) && square >= tiny && std::isfinite(square))
    return std::fabs(square - p) / p;
  mpq_class qa(a), qb(b), qc(c), qarea(area);
  mpq_class product = (qa + qb + qc) * (qb + qc - qa) * (qa + qc - qb) * (qa + qb - qc) / 16;
  mpq_class qsquare = qarea * qarea;
  // Below the smallest normal double an area is exact only absolutely.
  mpq_class scale(tiny);
  scale *= scale;
  if (scale < product) scale = product;
  if (scale < qsquare) scale = qsquare;
  return mpq_class(abs(qsquare - product) / scale).get_d();
}

// The area against the sides, and s against its definition.
PyResult check_body_heron_area(const PyValue& in, const PyValue& out, const PyValue& s) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue area, item(out, "area"));
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  QZ_TRY(double farea, value_to_f64(area));
  PyValue t1 = num(heron_area_term(farea, fa, fb, fc));
  QZ_TRY(PyValue given_s, item(out, "s"));
  QZ_TRY(PyValue t2, rel_gap(given_s, s));
  return value_add(t1, t2);
}

PyResult check_heron_area(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue ab, value_add(a, b));
  QZ_TRY(PyValue perimeter, value_add(ab, c));
  QZ_TRY(PyValue s, value_truediv(perimeter, pyint(2)));
  PyValue body = PyValue::function([in, out](std::span<const PyValue> xs) -> PyResult {
    if (xs.size() != 1) return PyError::type("check_body_heron_area() takes one argument");
    return check_body_heron_area(in, out, xs[0]);
  });
  QZ_TRY(PyValue r, value_call(body, std::span<const PyValue>(&s, 1)));
  return value_float(r);
}

bool road_heron_area(const RoadInputs& in, FloatAnswer& o) {
  if (!road::reals(in, 3)) return false;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  if (!float_triangle_sides(a, b, c)) return false;
  const double s = ((a + b) + c) / 2.0;
  std::array<double, 3> sides{a, b, c};
  std::sort(sides.begin(), sides.end(), std::greater<>());
  const double x = sides[0], y = sides[1], z = sides[2];
  const double f1 = x + (y + z), f2 = z - (x - y), f3 = z + (x - y), f4 = x + (y - z);
  const double product = ((f1 * f2) * f3) * f4;
  double area;
  const bool in_range = std::isfinite(product) && product >= std::numeric_limits<double>::min();
  if (in_range) {
    area = 0.25 * std::sqrt(product);
  } else {
    area = 0.25 * ((std::sqrt(f1) * std::sqrt(f2)) * (std::sqrt(f3) * std::sqrt(f4)));
  }
  o.put("area", area);
  o.put("s", s);
  o.residual = heron_area_term(area, a, b, c) + road::rel_gap(s, s);
  o.steps = in_range ? 26 : 25;  // the root's quarter is a runtime product only in range
  return true;
}

}  // namespace

void add_triangle_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"law_of_sines_aas", {{"A"}, {"B"}, {"a"}}, proc_law_of_sines_aas, check_law_of_sines_aas,
                  road_law_of_sines_aas});
  rows.push_back({"law_of_sines_ssa", {{"a"}, {"b"}, {"A"}}, proc_law_of_sines_ssa, check_law_of_sines_ssa,
                  road_law_of_sines_ssa});
  rows.push_back({"law_of_cosines_sss", {{"a"}, {"b"}, {"c"}}, proc_law_of_cosines_sss, check_law_of_cosines_sss,
                  road_law_of_cosines_sss});
  rows.push_back({"law_of_cosines_sas", {{"b"}, {"c"}, {"A"}}, proc_law_of_cosines_sas, check_law_of_cosines_sas,
                  road_law_of_cosines_sas});
  rows.push_back({"heron_area", {{"a"}, {"b"}, {"c"}}, proc_heron_area, check_heron_area, road_heron_area});
}

}  // namespace corvane::trig
