// Lines and linear maps: intercepts and slope, the inverse of a linear function,
// the image of a point under a graph transformation, the distance to a line.
#include <array>
#include <cmath>

#include "float_road.hpp"
#include "procedures/functions.hpp"
#include "qz/runtime/math.hpp"

namespace corvane::fn {

using namespace qz;

namespace {

bool is_zero(const PyValue& v) { return value_eq(v, pyint(0)); }

// ---- intercepts and slope of a x + b y = c ----

PyResult proc_line_intercepts(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}}));
  if (is_zero(a) || is_zero(b))
    return refuse("a and b must both be nonzero (otherwise the line is parallel to an axis and misses one of them)");
  QZ_TRY(PyValue x_intercept, value_truediv(c, a));
  QZ_TRY(PyValue y_intercept, value_truediv(c, b));
  QZ_TRY(PyValue neg_a, value_neg(a));
  QZ_TRY(PyValue slope, value_truediv(neg_a, b));
  return dict_of({{"x_intercept", x_intercept}, {"y_intercept", y_intercept}, {"slope", slope}});
}

// (|a*xi - c| + |b*yi - c|) / max(1.0, |c|) + |slope*b + a| / max(1.0, |a|)
PyResult check_line_intercepts(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue xi, item(out, "x_intercept"));
  QZ_TRY(PyValue yi, item(out, "y_intercept"));
  QZ_TRY(PyValue slope, item(out, "slope"));
  QZ_TRY(PyValue axi, value_mul(a, xi));
  QZ_TRY(PyValue e1, abs_diff(axi, c));
  QZ_TRY(PyValue byi, value_mul(b, yi));
  QZ_TRY(PyValue e2, abs_diff(byi, c));
  QZ_TRY(PyValue e3, abs_mul_add(slope, b, a));
  QZ_TRY(PyValue e12, value_add(e1, e2));
  QZ_TRY(PyValue abs_c, value_abs(c));
  QZ_TRY(PyValue t1, over_floor(e12, {abs_c}));
  QZ_TRY(PyValue abs_a, value_abs(a));
  QZ_TRY(PyValue t2, over_floor(e3, {abs_a}));
  return value_add(t1, t2);
}

bool road_line_intercepts(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 15;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  if (!road::reals(in, 3) || a == 0.0 || b == 0.0) return false;
  const double xi = c / a, yi = c / b, slope = -a / b;
  out.put("x_intercept", xi);
  out.put("y_intercept", yi);
  out.put("slope", slope);
  const double e12 = std::fabs(a * xi - c) + std::fabs(b * yi - c);
  out.residual = e12 / road::max_with_one({std::fabs(c)}) +
                 std::fabs(slope * b + a) / road::max_with_one({std::fabs(a)});
  return true;
}

// ---- inverse of f(x) = a x + b ----

PyResult proc_inverse_linear_function(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &y = args[2];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  if (is_zero(a)) return refuse("a must not be 0 (a constant function has no inverse)");
  QZ_TRY(PyValue inv_slope, value_truediv(pyint(1), a));
  QZ_TRY(PyValue neg_b, value_neg(b));
  QZ_TRY(PyValue inv_intercept, value_truediv(neg_b, a));
  PyValue result = dict_of({{"inv_slope", inv_slope}, {"inv_intercept", inv_intercept}});
  if (!y.is_none()) {
    QZ_CHECK(require_finite_inputs({{"y", y}}));
    QZ_TRY(PyValue rise, value_sub(y, b));
    QZ_TRY(PyValue value, value_truediv(rise, a));
    QZ_CHECK(value_setitem(result, text("value"), value));
  }
  return result;
}

// |a*s - 1| + |a*i + b| / max(1.0, |b|), and |a*value + b - y| / max(1.0, |y|, |b|) when y was given.
PyResult check_inverse_linear_function(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue s, item(out, "inv_slope"));
  QZ_TRY(PyValue as, value_mul(a, s));
  QZ_TRY(PyValue t1, abs_diff(as, pyint(1)));
  QZ_TRY(PyValue i, item(out, "inv_intercept"));
  QZ_TRY(PyValue gap, abs_mul_add(a, i, b));
  QZ_TRY(PyValue abs_b, value_abs(b));
  QZ_TRY(PyValue t2, over_floor(gap, {abs_b}));
  QZ_TRY(PyValue r, value_add(t1, t2));
  QZ_TRY(PyValue y, dict_get(in, "y", PyValue::none()));
  if (!y.is_none()) {
    QZ_TRY(PyValue value, item(out, "value"));
    QZ_TRY(PyValue image, mul_add(a, value, b));
    QZ_TRY(PyValue miss, abs_diff(image, y));
    QZ_TRY(PyValue abs_y, value_abs(y));
    QZ_TRY(PyValue abs_b2, value_abs(b));
    QZ_TRY(PyValue t3, over_floor(miss, {abs_y, abs_b2}));
    QZ_TRY(r, value_add(r, t3));
  }
  return r;
}

bool road_inverse_linear_function(const RoadInputs& in, FloatAnswer& out) {
  const double a = in.x[0], b = in.x[1], y = in.x[2];
  const bool has_y = !in.none[2];
  out.steps = has_y ? 18 : 9;
  if (!road::reals(in, has_y ? 3 : 2) || a == 0.0) return false;
  const double s = 1.0 / a, i = -b / a;
  out.put("inv_slope", s);
  out.put("inv_intercept", i);
  double r = std::fabs(a * s - 1.0) + std::fabs(a * i + b) / road::max_with_one({std::fabs(b)});
  if (has_y) {
    const double value = (y - b) / a;
    out.put("value", value);
    r = r + std::fabs((a * value + b) - y) / road::max_with_one({std::fabs(y), std::fabs(b)});
  }
  out.residual = r;
  return true;
}

// ---- image of (x0, y0) on y = A f(B (x - h)) + k ----

PyResult proc_graph_transformation_point(std::span<const PyValue> args) {
  const PyValue &x0 = args[0], &y0 = args[1], &A = args[2], &B = args[3], &h = args[4], &k = args[5];
  QZ_CHECK(require_finite_inputs({{"x0", x0}, {"y0", y0}, {"A", A}, {"B", B}, {"h", h}, {"k", k}}));
  if (is_zero(A) || is_zero(B)) return refuse("A and B must not be 0 (the graph would collapse)");
  QZ_TRY(PyValue stretched, value_truediv(x0, B));
  QZ_TRY(PyValue x_new, value_add(stretched, h));
  QZ_TRY(PyValue y_new, mul_add(A, y0, k));
  return dict_of({{"x_new", x_new}, {"y_new", y_new}});
}

// |B (x_new - h) - x0| / max(1.0, |x0|) + rel_diff(y_new, A y0 + k), absent inputs at their defaults.
PyResult check_graph_transformation_point(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue x0, item(in, "x0"));
  QZ_TRY(PyValue y0, item(in, "y0"));
  QZ_TRY(PyValue x_new, item(out, "x_new"));
  QZ_TRY(PyValue y_new, item(out, "y_new"));
  QZ_TRY(PyValue B, dict_get(in, "B", num(1.0)));
  QZ_TRY(PyValue h, dict_get(in, "h", num(0.0)));
  QZ_TRY(PyValue shifted, value_sub(x_new, h));
  QZ_TRY(PyValue back, value_mul(B, shifted));
  QZ_TRY(PyValue miss, abs_diff(back, x0));
  QZ_TRY(PyValue abs_x0, value_abs(x0));
  QZ_TRY(PyValue e_x, over_floor(miss, {abs_x0}));
  QZ_TRY(double fe_x, value_to_f64(e_x));
  if (fe_x > 1e-9) {
    // x_new = x0/B + h carries the rounding of h: put back through B, that is B h's size.
    QZ_TRY(double fB, value_to_f64(B));
    QZ_TRY(double fh, value_to_f64(h));
    QZ_TRY(double fx_new, value_to_f64(x_new));
    QZ_TRY(e_x, over_floor(miss, {abs_x0, num(rounding_scale(std::fabs(fB) * (std::fabs(fh) + std::fabs(fx_new))))}));
  }
  QZ_TRY(PyValue A, dict_get(in, "A", num(1.0)));
  QZ_TRY(PyValue k, dict_get(in, "k", num(0.0)));
  QZ_TRY(PyValue height, mul_add(A, y0, k));
  QZ_TRY(PyValue e_y, rel_diff(y_new, height));
  return value_add(e_x, e_y);
}

bool road_graph_transformation_point(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 16;
  const double x0 = in.x[0], y0 = in.x[1], A = in.x[2], B = in.x[3], h = in.x[4], k = in.x[5];
  if (!road::reals(in, 6) || A == 0.0 || B == 0.0) return false;
  const double x_new = x0 / B + h, y_new = A * y0 + k;
  out.put("x_new", x_new);
  out.put("y_new", y_new);
  const double e_x = std::fabs(B * (x_new - h) - x0) / road::max_with_one({std::fabs(x0)});
  // Past its first scale the check widens it: the runtime road answers those.
  if (!(e_x <= 1e-9)) return false;
  const double height = A * y0 + k;
  out.residual = e_x + std::fabs(y_new - height) / road::max_with_one({std::fabs(y_new), std::fabs(height)});
  return true;
}

// ---- distance from (x0, y0) to a x + b y + c = 0 ----

// a, b and c scaled by one power of two that brings the larger of |a|, |b| into [1, 2): the
// same line, and the same distance bit for bit, without squares of a and b that underflow
// (3e-200 x + 4e-200 y = 0) or overflow.
std::array<double, 3> scaled_line(double a, double b, double c) {
  const int e = binary_exponent(std::fmax(std::fabs(a), std::fabs(b)));
  return {times_pow2(a, -e), times_pow2(b, -e), times_pow2(c, -e)};
}

Res<std::array<PyValue, 3>> scaled_line(const PyValue& a, const PyValue& b, const PyValue& c) {
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  const std::array<double, 3> s = scaled_line(fa, fb, fc);
  return std::array<PyValue, 3>{num(s[0]), num(s[1]), num(s[2])};
}

PyResult proc_distance_point_to_line(std::span<const PyValue> args) {
  const PyValue &x0 = args[0], &y0 = args[1], &a = args[2], &b = args[3], &c = args[4];
  QZ_CHECK(require_finite_inputs({{"x0", x0}, {"y0", y0}, {"a", a}, {"b", b}, {"c", c}}));
  if (is_zero(a) && is_zero(b)) return refuse("a and b must not both be 0 (that is not a line)");
  QZ_TRY(auto line, scaled_line(a, b, c));
  QZ_TRY(PyValue s, line_value(line[0], x0, line[1], y0, line[2]));
  QZ_TRY(PyValue size, value_abs(s));
  QZ_TRY(PyValue n, math_hypot(line[0], line[1]));
  QZ_TRY(PyValue distance, value_truediv(size, n));
  return dict_of({{"distance", distance}});
}

// Builds the foot of the perpendicular instead of repeating the formula: the answer
// against the foot's distance, plus the foot put into the line.
PyResult distance_to_line_residual(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a_in, item(in, "a"));
  QZ_TRY(PyValue b_in, item(in, "b"));
  QZ_TRY(PyValue c_in, item(in, "c"));
  QZ_TRY(auto line, scaled_line(a_in, b_in, c_in));
  const PyValue &a = line[0], &b = line[1], &c = line[2];
  QZ_TRY(PyValue x0, item(in, "x0"));
  QZ_TRY(PyValue y0, item(in, "y0"));
  QZ_TRY(PyValue d, item(out, "distance"));
  QZ_TRY(PyValue n, math_hypot(a, b));
  QZ_TRY(PyValue s, line_value(a, x0, b, y0, c));
  QZ_TRY(PyValue neg_s, value_neg(s));
  QZ_TRY(PyValue nn, value_mul(n, n));
  QZ_TRY(PyValue t, value_truediv(neg_s, nn));
  QZ_TRY(PyValue at, value_mul(a, t));
  QZ_TRY(PyValue fx, value_add(x0, at));
  QZ_TRY(PyValue bt, value_mul(b, t));
  QZ_TRY(PyValue fy, value_add(y0, bt));
  QZ_TRY(PyValue dx, value_sub(fx, x0));
  QZ_TRY(PyValue dy, value_sub(fy, y0));
  QZ_TRY(PyValue foot_distance, math_hypot(dx, dy));
  QZ_TRY(PyValue miss, abs_diff(d, foot_distance));
  // Each difference is judged against the size of the terms that make it up: a point far
  // from the origin but near the line (b = 1e9, y0 = 1) leaves d the rounding of a x0 + b y0
  // + c over |(a, b)|, and the foot's coordinates the rounding of x0 + a t and y0 + b t.
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  QZ_TRY(double fx0, value_to_f64(x0));
  QZ_TRY(double fy0, value_to_f64(y0));
  QZ_TRY(double ft, value_to_f64(t));
  QZ_TRY(double fn, value_to_f64(n));
  double terms = (std::fabs(fa * fx0) + std::fabs(fb * fy0) + std::fabs(fc)) / fn;
  QZ_TRY(PyValue e1, over_floor(miss, {d, num(terms)}));
  QZ_TRY(PyValue at_foot, line_value(a, fx, b, fy, c));
  QZ_TRY(PyValue gap, value_abs(at_foot));
  QZ_TRY(PyValue abs_c, value_abs(c));
  QZ_TRY(PyValue afx2, value_mul(a, fx));
  QZ_TRY(PyValue abs_afx, value_abs(afx2));
  QZ_TRY(PyValue bfy2, value_mul(b, fy));
  QZ_TRY(PyValue abs_bfy, value_abs(bfy2));
  double foot_terms = std::fabs(fa) * (std::fabs(fx0) + std::fabs(fa * ft)) +
                      std::fabs(fb) * (std::fabs(fy0) + std::fabs(fb * ft)) + std::fabs(fc);
  QZ_TRY(PyValue e2, over_floor(gap, {abs_c, abs_afx, abs_bfy, num(foot_terms)}));
  return value_add(e1, e2);
}

double road_hypot(double x, double y) {
  const double parts[2] = {x, y};
  return vector_norm(parts);
}

bool road_distance_point_to_line(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 33;
  const double x0 = in.x[0], y0 = in.x[1];
  if (!road::reals(in, 5) || (in.x[2] == 0.0 && in.x[3] == 0.0)) return false;
  const std::array<double, 3> line = scaled_line(in.x[2], in.x[3], in.x[4]);
  const double a = line[0], b = line[1], c = line[2];
  const double n = road_hypot(a, b), s = (a * x0 + b * y0) + c;
  double d, t;
  if (!road::div(std::fabs(s), n, d) || !road::div(-s, n * n, t)) return false;
  out.put("distance", d);
  // The check's foot of the perpendicular.
  const double fx = x0 + a * t, fy = y0 + b * t;
  const double terms = (std::fabs(a * x0) + std::fabs(b * y0) + std::fabs(c)) / n;
  const double e1 = std::fabs(d - road_hypot(fx - x0, fy - y0)) / road::max_with_one({d, terms});
  const double foot_terms = std::fabs(a) * (std::fabs(x0) + std::fabs(a * t)) +
                            std::fabs(b) * (std::fabs(y0) + std::fabs(b * t)) + std::fabs(c);
  const double e2 = std::fabs((a * fx + b * fy) + c) /
                    road::max_with_one({std::fabs(c), std::fabs(a * fx), std::fabs(b * fy), foot_terms});
  out.residual = e1 + e2;
  return true;
}

}  // namespace

void add_line_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"line_intercepts", {{"a"}, {"b"}, {"c"}}, proc_line_intercepts, check_line_intercepts,
                  road_line_intercepts});
  rows.push_back({"inverse_linear_function",
                  {{"a"}, {"b"}, {"y", default_none}},
                  proc_inverse_linear_function,
                  check_inverse_linear_function,
                  road_inverse_linear_function});
  rows.push_back({"graph_transformation_point",
                  {{"x0"}, {"y0"}, {"A", default_one}, {"B", default_one}, {"h", default_zero}, {"k", default_zero}},
                  proc_graph_transformation_point,
                  check_graph_transformation_point,
                  road_graph_transformation_point});
  rows.push_back({"distance_point_to_line",
                  {{"x0"}, {"y0"}, {"a"}, {"b"}, {"c"}},
                  proc_distance_point_to_line,
                  distance_to_line_residual,
                  road_distance_point_to_line});
}

}  // namespace corvane::fn
