// Vectors (magnitude and direction, dot product and angle) and conversions between
// rectangular and polar coordinates.
#include <cmath>
#include <vector>

#include "procedures/float_road.hpp"
#include "procedures/precalculus_common.hpp"

namespace corvane {

using namespace qz;

namespace {

// Sum of the products of the items of `left` and `right` taken in pairs, in order, as a list.
PyResult products(const PyValue& left, const PyValue& right) {
  QZ_TRY(PyValue pairs, value_zip(left, right));
  ValueVec out;
  for (const PyValue& pair : pairs.items()) {
    QZ_TRY(PyValue p, value_mul(pair.items()[0], pair.items()[1]));
    out.push_back(std::move(p));
  }
  return PyValue::list(std::move(out));
}

// The exponent that brings a vector's largest component into [1, 2); 0 for a vector with a
// non-finite component or none but zeros. The dot product, magnitudes and angle are worked
// on the scaled vectors, whose squares neither overflow nor underflow, and scaled back: at
// every magnitude the answer is the one of the unit scale, bit for bit.
int scale_exponent(std::span<const double> w) {
  double largest = 0;
  for (double x : w) {
    if (!std::isfinite(x)) return 0;
    largest = std::fmax(largest, std::fabs(x));
  }
  return binary_exponent(largest);
}

// The list of the components scaled by 2^-e (the vector itself where e is 0).
struct Scaled {
  int e = 0;
  PyValue list;
};

Res<Scaled> scaled_vector(const PyValue& w) {
  ValueVec copied;
  if (!w.is(ValueKind::List)) {
    QZ_TRY(copied, value_to_vec(w));
  }
  const ValueVec& items = w.is(ValueKind::List) ? w.items() : copied;
  double largest = 0;
  bool finite = true;
  for (const PyValue& c : items) {
    QZ_TRY(double x, value_to_f64(c));
    finite = finite && std::isfinite(x);
    largest = std::fmax(largest, std::fabs(x));
  }
  Scaled s;
  s.e = finite ? binary_exponent(largest) : 0;
  if (s.e == 0) {
    s.list = w.is(ValueKind::List) ? w : PyValue::list(std::move(copied));
    return s;
  }
  ValueVec scaled;
  scaled.reserve(items.size());
  for (const PyValue& c : items) {
    QZ_TRY(double x, value_to_f64(c));
    scaled.push_back(num(times_pow2(x, -s.e)));
  }
  s.list = PyValue::list(std::move(scaled));
  return s;
}

// |m·m − x² − y²| / m·m + |m·cos θ − x| / m + |m·sin θ − y| / m on x, y and m scaled by one
// power of two, so that the squares stay doubles and every term is relative: where m is at
// least 1 and the squares are doubles, the same as with max(1, m·m) and max(1, m) unscaled.
double polar_gaps(double x, double y, double m, double theta) {
  const double size = std::fmax(std::fabs(m), std::fmax(std::fabs(x), std::fabs(y)));
  const int e = binary_exponent(size);
  x = times_pow2(x, -e), y = times_pow2(y, -e), m = times_pow2(m, -e);
  const double mm = std::fmax(m * m, 0x1p-1022), floor = std::fmax(std::fabs(m), 0x1p-1022);
  const double e0 = std::fabs((m * m - x * x) - y * y) / mm;
  const double e1 = std::fabs(m * std::cos(theta) - x) / floor;
  const double e2 = std::fabs(m * std::sin(theta) - y) / floor;
  return (e0 + e1) + e2;
}

// polar_gaps of the answer, after the range test of the answered direction.
PyResult residual_polar_form(const PyValue& inputs, const PyValue& polar) {
  QZ_TRY(PyValue d, item(polar, "direction_deg"));
  QZ_TRY(PyValue theta, math_call("radians", d));
  QZ_TRY(PyValue d_again, item(polar, "direction_deg"));
  QZ_TRY(bool from_zero, value_le(pyint(0), d_again));
  bool in_range = from_zero;
  if (in_range) {
    QZ_TRY(in_range, value_lt(d_again, PyValue::integer(360)));
  }
  if (!in_range) return num(1.0);
  QZ_TRY(PyValue m, item(polar, "magnitude"));
  QZ_TRY(PyValue x, item(inputs, "x"));
  QZ_TRY(PyValue y, item(inputs, "y"));
  QZ_TRY(double fm, value_to_f64(m));
  QZ_TRY(double fx, value_to_f64(x));
  QZ_TRY(double fy, value_to_f64(y));
  QZ_TRY(double ft, value_to_f64(theta));
  return num(polar_gaps(fx, fy, fm, ft));
}

// |x − r·cos th| / max(1, |r|) + |y − r·sin th| / max(1, |r|) over the captured answer and inputs.
PyValue residual_polar_to_rectangular_at(const PyValue& result, const PyValue& inputs) {
  return PyValue::function([result, inputs](std::span<const PyValue> args) -> PyResult {
    const PyValue& th = args[0];
    auto term = [&](const char* coordinate, const char* fn) -> PyResult {
      QZ_TRY(PyValue v, item(result, coordinate));
      QZ_TRY(PyValue r, item(inputs, "r"));
      QZ_TRY(PyValue t, math_call(fn, th));
      QZ_TRY(PyValue rt, value_mul(r, t));
      QZ_TRY(PyValue diff, value_sub(v, rt));
      QZ_TRY(PyValue r_size, value_abs(r));
      return abs_over_floor(diff, {r_size});
    };
    QZ_TRY(PyValue e1, term("x", "cos"));
    QZ_TRY(PyValue e2, term("y", "sin"));
    return value_add(e1, e2);
  });
}

}  // namespace

PyResult direction_angle_deg(const PyValue& x, const PyValue& y) {
  QZ_TRY(PyValue d, half_turn_degrees(x, y));
  QZ_TRY(bool below, value_lt(y, pyint(0)));
  if (below) {
    QZ_TRY(d, value_sub(num(360.0), d));
  }
  return value_mod(d, num(360.0));
}

PyResult cross_magnitude(const PyValue& u, const PyValue& v) {
  auto at = [](const PyValue& w, int64_t i) { return value_getitem(w, PyValue::integer(i)); };
  // u[i]·v[j] − u[j]·v[i]
  auto minor = [&](int64_t i, int64_t j) -> PyResult {
    QZ_TRY(PyValue ui, at(u, i));
    QZ_TRY(PyValue vj, at(v, j));
    QZ_TRY(PyValue left, value_mul(ui, vj));
    QZ_TRY(PyValue uj, at(u, j));
    QZ_TRY(PyValue vi, at(v, i));
    QZ_TRY(PyValue right, value_mul(uj, vi));
    return value_sub(left, right);
  };
  QZ_TRY(PyValue len, value_len(u));
  if (value_eq(len, PyValue::integer(2))) {
    QZ_TRY(PyValue z, minor(0, 1));
    return value_abs(z);
  }
  QZ_TRY(PyValue a, minor(1, 2));
  QZ_TRY(PyValue b, minor(2, 0));
  QZ_TRY(PyValue c, minor(0, 1));
  QZ_TRY(PyValue aa, square(a));
  QZ_TRY(PyValue bb, square(b));
  QZ_TRY(PyValue ab, value_add(aa, bb));
  QZ_TRY(PyValue cc, square(c));
  QZ_TRY(PyValue sum, value_add(ab, cc));
  return math_call("sqrt", sum);
}

PyValue polar_to_rectangular_snap(const PyValue& r) {
  return PyValue::function([r](std::span<const PyValue> args) -> PyResult {
    const PyValue& v = args[0];
    QZ_TRY(PyValue a, value_abs(v));
    // Relative to the radius alone: a small point keeps its small coordinates, and a zero
    // of either sign (the whole point when r is 0) comes out as +0.0.
    QZ_TRY(PyValue r_size, value_abs(r));
    QZ_TRY(PyValue limit, value_mul(num(1e-15), r_size));
    QZ_TRY(bool tiny, value_lt(a, limit));
    if (tiny || value_eq(v, pyint(0))) return num(0.0);
    return v;
  });
}

namespace {

// direction_angle_deg on doubles.
double direction_deg(double x, double y) {
  double d = road::degrees(std::atan2(std::fabs(y), x));
  if (y < 0) d = 360.0 - d;
  return road::mod(d, 360.0);
}

// residual_polar_form on doubles; false where it raises or fails its range test.
bool polar_form_residual(double x, double y, double m, double d, double& residual) {
  const double theta = road::radians(d);
  if (!(0 <= d && d < 360)) return false;
  residual = polar_gaps(x, y, m, theta);
  return true;
}

}  // namespace

// ---- magnitude and direction ----

PyResult proc_vector_magnitude_direction(std::span<const PyValue> args) {
  const PyValue &x = args[0], &y = args[1];
  QZ_CHECK(require_finite_inputs({{"x", x}, {"y", y}}));
  if (both_zero(x, y)) return refuse("the zero vector has no direction");
  QZ_TRY(PyValue magnitude, math_hypot(x, y));
  QZ_TRY(PyValue direction, direction_angle_deg(x, y));
  return dict_of({{"magnitude", magnitude}, {"direction_deg", direction}});
}

PyResult check_vector_magnitude_direction(const PyValue& inputs, const PyValue& outputs) {
  return residual_polar_form(inputs, outputs);
}

bool road_vector_magnitude_direction(const RoadInputs& in, FloatAnswer& a) {
  a.steps = in.x[1] < 0 ? 4 : 3;
  const double x = in.x[0], y = in.x[1];
  if (!road::reals(in, {0, 1}) || (x == 0 && y == 0)) return false;
  const double magnitude = road::hypot(x, y), direction = direction_deg(x, y);
  a.put("magnitude", magnitude);
  a.put("direction_deg", direction);
  return polar_form_residual(x, y, magnitude, direction, a.residual);
}

// ---- dot product and angle ----

PyResult proc_vector_dot_angle(std::span<const PyValue> args) {
  const PyValue &u = args[0], &v = args[1];
  QZ_TRY(PyValue len_u, value_len(u));
  QZ_TRY(PyValue len_v, value_len(v));
  bool sizes_ok = value_eq(len_u, len_v);
  if (sizes_ok) {
    QZ_TRY(sizes_ok, value_contains(PyValue::tuple({PyValue::integer(2), PyValue::integer(3)}), len_u));
  }
  if (!sizes_ok) return refuse("two vectors of the same dimension (2 or 3)");
  for (const PyValue* w : {&u, &v}) {
    QZ_TRY(ValueVec components, value_to_vec(*w));
    bool all_zero = true;
    for (const PyValue& c : components) all_zero = value_eq(c, pyint(0)) && all_zero;
    if (all_zero) return refuse("the zero vector has no direction, so the angle is not defined");
  }
  QZ_TRY(Scaled su, scaled_vector(u));
  QZ_TRY(Scaled sv, scaled_vector(v));
  QZ_TRY(PyValue uv, products(su.list, sv.list));
  QZ_TRY(PyValue dot_s, math_fsum(uv));
  QZ_TRY(PyValue uu, products(su.list, su.list));
  QZ_TRY(PyValue uu_sum, math_fsum(uu));
  QZ_TRY(PyValue mag_u_s, math_call("sqrt", uu_sum));
  QZ_TRY(PyValue vv, products(sv.list, sv.list));
  QZ_TRY(PyValue vv_sum, math_fsum(vv));
  QZ_TRY(PyValue mag_v_s, math_call("sqrt", vv_sum));
  QZ_TRY(PyValue cross, cross_magnitude(su.list, sv.list));
  QZ_TRY(PyValue angle, math_atan2(cross, dot_s));
  QZ_TRY(PyValue angle_deg, math_call("degrees", angle));
  const double dot = times_pow2(dot_s.as_float(), su.e + sv.e);
  const double mag_u = times_pow2(mag_u_s.as_float(), su.e), mag_v = times_pow2(mag_v_s.as_float(), sv.e);
  if (!std::isfinite(dot) || !std::isfinite(mag_u) || !std::isfinite(mag_v))
    return refuse("the dot product or a magnitude is beyond the range of numbers this program can represent");
  return dict_of({{"dot", num(dot)}, {"mag_u", num(mag_u)}, {"mag_v", num(mag_v)}, {"angle_deg", angle_deg}});
}

// Recomputes with the compensated sum (not fsum) and tests the angle through its cosine and sine.
PyResult check_vector_dot_angle(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue u_in, item(inputs, "u"));
  QZ_TRY(PyValue v_in, item(inputs, "v"));
  QZ_TRY(Scaled su, scaled_vector(u_in));
  QZ_TRY(Scaled sv, scaled_vector(v_in));
  const PyValue &u = su.list, &v = sv.list;
  // The answer's values brought to the scale of the vectors.
  auto scaled_output = [&outputs](const char* name, int e) -> PyResult {
    QZ_TRY(PyValue x, item(outputs, name));
    QZ_TRY(double d, value_to_f64(x));
    return num(times_pow2(d, -e));
  };
  // A value of that scale as the nearest double of the true scale has it: exact in the normal
  // range, and rounded as the answer's own value is where the true one is subnormal.
  auto as_shown = [](const PyValue& x, int e) -> PyResult {
    QZ_TRY(double d, value_to_f64(x));
    return num(times_pow2(times_pow2(d, e), -e));
  };
  QZ_TRY(PyValue uu, products(u, u));
  QZ_TRY(PyValue uu_sum, value_sum(uu, pyint(0)));
  QZ_TRY(PyValue mu, math_call("sqrt", uu_sum));
  QZ_TRY(PyValue vv, products(v, v));
  QZ_TRY(PyValue vv_sum, value_sum(vv, pyint(0)));
  QZ_TRY(PyValue mv, math_call("sqrt", vv_sum));
  QZ_TRY(PyValue uv, products(u, v));
  QZ_TRY(PyValue dot, value_sum(uv, pyint(0)));
  QZ_TRY(PyValue angle, item(outputs, "angle_deg"));
  QZ_TRY(PyValue theta, math_call("radians", angle));
  QZ_TRY(PyValue out_dot, scaled_output("dot", su.e + sv.e));
  QZ_TRY(PyValue dot_shown, as_shown(dot, su.e + sv.e));
  QZ_TRY(PyValue t1, rel_diff(out_dot, dot_shown));
  QZ_TRY(PyValue out_mu, scaled_output("mag_u", su.e));
  QZ_TRY(PyValue mu_shown, as_shown(mu, su.e));
  QZ_TRY(PyValue t2, rel_diff(out_mu, mu_shown));
  QZ_TRY(PyValue out_mv, scaled_output("mag_v", sv.e));
  QZ_TRY(PyValue mv_shown, as_shown(mv, sv.e));
  QZ_TRY(PyValue t3, rel_diff(out_mv, mv_shown));
  QZ_TRY(PyValue R12, value_add(t1, t2));
  QZ_TRY(PyValue R, value_add(R12, t3));
  // |f(θ)·mu·mv − target| / max(1, mu·mv)
  auto projection = [&](const char* fn, const PyValue& target) -> PyResult {
    QZ_TRY(PyValue f, math_call(fn, theta));
    QZ_TRY(PyValue fu, value_mul(f, mu));
    QZ_TRY(PyValue fuv, value_mul(fu, mv));
    QZ_TRY(PyValue diff, value_sub(fuv, target));
    QZ_TRY(PyValue scale, value_mul(mu, mv));
    return abs_over_floor(diff, {scale});
  };
  QZ_TRY(PyValue t4, projection("cos", dot));
  QZ_TRY(R, value_add(R, t4));
  QZ_TRY(PyValue cross, cross_magnitude(u, v));
  QZ_TRY(PyValue t5, projection("sin", cross));
  return value_add(R, t5);
}

namespace {

// cross_magnitude on doubles; false where a square overflows (the runtime raises).
bool cross_size(std::span<const double> u, std::span<const double> v, double& size) {
  auto minor = [&](size_t i, size_t j) { return u[i] * v[j] - u[j] * v[i]; };
  if (u.size() == 2) {
    size = std::fabs(minor(0, 1));
    return true;
  }
  double aa, bb, cc;
  if (!road::power(minor(1, 2), 2.0, aa) || !road::power(minor(2, 0), 2.0, bb) || !road::power(minor(0, 1), 2.0, cc))
    return false;
  size = std::sqrt((aa + bb) + cc);
  return true;
}

// |f·mu·mv − target| / max(1, mu·mv): the check's projection on doubles.
double projection_gap(double f, double mu, double mv, double target) {
  return std::fabs(f * mu * mv - target) / road::max_with_one({mu * mv});
}

}  // namespace

bool road_vector_dot_angle(const RoadInputs& in, FloatAnswer& a) {
  const std::span<const double> u = in.vector[0], v = in.vector[1];
  const size_t n = u.size();
  if (v.size() != n || (n != 2 && n != 3)) return false;
  bool u_zero = true, v_zero = true;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(u[i]) || !std::isfinite(v[i])) return false;
    u_zero = u_zero && u[i] == 0;
    v_zero = v_zero && v[i] == 0;
  }
  if (u_zero || v_zero) return false;
  // Three products a component on each side, and the cross product's minors (three
  // steps each, one minor in the plane) twice.
  a.steps = n == 2 ? 46 : 68;
  const int eu = scale_exponent(u), ev = scale_exponent(v);
  double us[3], vs[3];
  for (size_t i = 0; i < n; ++i) {
    us[i] = times_pow2(u[i], -eu);
    vs[i] = times_pow2(v[i], -ev);
  }
  double uv[3], uu[3], vv[3];
  for (size_t i = 0; i < n; ++i) {
    uv[i] = us[i] * vs[i];
    uu[i] = us[i] * us[i];
    vv[i] = vs[i] * vs[i];
  }
  const std::span<const double> uv_s(uv, n), uu_s(uu, n), vv_s(vv, n);
  double dot_s, uu_sum, vv_sum, cross;
  if (!road::fsum(uv_s, dot_s) || !road::fsum(uu_s, uu_sum) || !road::fsum(vv_s, vv_sum) ||
      !cross_size(std::span<const double>(us, n), std::span<const double>(vs, n), cross))
    return false;
  const double dot = times_pow2(dot_s, eu + ev);
  const double mag_u = times_pow2(std::sqrt(uu_sum), eu), mag_v = times_pow2(std::sqrt(vv_sum), ev);
  if (!std::isfinite(dot) || !std::isfinite(mag_u) || !std::isfinite(mag_v)) return false;
  const double angle_deg = road::degrees(std::atan2(cross, dot_s));
  a.put("dot", dot);
  a.put("mag_u", mag_u);
  a.put("mag_v", mag_v);
  a.put("angle_deg", angle_deg);
  const double mu = std::sqrt(road::sum(uu_s)), mv = std::sqrt(road::sum(vv_s)), dot_again = road::sum(uv_s);
  const double theta = road::radians(angle_deg);
  auto as_shown = [](double x, int e) { return times_pow2(times_pow2(x, e), -e); };
  double r = road::rel_diff(times_pow2(dot, -(eu + ev)), as_shown(dot_again, eu + ev)) +
             road::rel_diff(times_pow2(mag_u, -eu), as_shown(mu, eu));
  r = r + road::rel_diff(times_pow2(mag_v, -ev), as_shown(mv, ev));
  r = r + projection_gap(std::cos(theta), mu, mv, dot_again);
  a.residual = r + projection_gap(std::sin(theta), mu, mv, cross);
  return true;
}

// ---- rectangular and polar coordinates ----

PyResult proc_rectangular_to_polar(std::span<const PyValue> args) {
  const PyValue &x = args[0], &y = args[1];
  QZ_CHECK(require_finite_inputs({{"x", x}, {"y", y}}));
  if (both_zero(x, y)) return refuse("the origin has r = 0 and no defined angle");
  QZ_TRY(PyValue theta_deg, direction_angle_deg(x, y));
  QZ_TRY(PyValue r, math_hypot(x, y));
  QZ_TRY(PyValue theta_rad, math_call("radians", theta_deg));
  return dict_of({{"r", r}, {"theta_deg", theta_deg}, {"theta_rad", theta_rad}});
}

PyResult check_rectangular_to_polar(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue r, item(outputs, "r"));
  QZ_TRY(PyValue theta_deg, item(outputs, "theta_deg"));
  QZ_TRY(PyValue e, residual_polar_form(inputs, dict_of({{"magnitude", r}, {"direction_deg", theta_deg}})));
  QZ_TRY(PyValue theta_rad, item(outputs, "theta_rad"));
  QZ_TRY(PyValue deg_again, item(outputs, "theta_deg"));
  QZ_TRY(PyValue converted, math_call("radians", deg_again));
  QZ_TRY(PyValue gap, abs_diff(theta_rad, converted));
  return value_add(e, gap);
}

bool road_rectangular_to_polar(const RoadInputs& in, FloatAnswer& a) {
  a.steps = in.x[1] < 0 ? 6 : 5;
  const double x = in.x[0], y = in.x[1];
  if (!road::reals(in, {0, 1}) || (x == 0 && y == 0)) return false;
  const double theta_deg = direction_deg(x, y), r = road::hypot(x, y), theta_rad = road::radians(theta_deg);
  a.put("r", r);
  a.put("theta_deg", theta_deg);
  a.put("theta_rad", theta_rad);
  double e;
  if (!polar_form_residual(x, y, r, theta_deg, e)) return false;
  a.residual = e + std::fabs(theta_rad - road::radians(theta_deg));
  return true;
}

namespace {

// Radians of an angle in degrees reduced exactly by whole turns first: 1e22 degrees is
// an exact double whose product with pi/180 would keep none of the angle's turn.
PyResult reduced_radians(const PyValue& degrees) {
  QZ_TRY(double d, value_to_f64(degrees));
  return math_call("radians", num(std::fmod(d, 360.0)));
}

}  // namespace

PyResult proc_polar_to_rectangular(std::span<const PyValue> args) {
  const PyValue &r = args[0], &theta = args[1], &unit = args[2];
  QZ_CHECK(require_finite_inputs({{"r", r}, {"theta", theta}}));
  QZ_TRY(bool known_unit, value_contains(angle_unit_words(), unit));
  if (!known_unit) return refuse("the angle unit is degrees or radians");
  PyValue t = theta;
  if (value_eq(unit, text("degrees"))) {
    QZ_TRY(t, reduced_radians(theta));
  }
  QZ_TRY(PyValue c, math_call("cos", t));
  QZ_TRY(PyValue xr, value_mul(r, c));
  QZ_TRY(PyValue s, math_call("sin", t));
  QZ_TRY(PyValue yr, value_mul(r, s));
  PyValue snap = polar_to_rectangular_snap(r);
  QZ_TRY(PyValue x, call1(snap, xr));
  QZ_TRY(PyValue y, call1(snap, yr));
  return dict_of({{"x", x}, {"y", y}});
}

PyResult check_polar_to_rectangular(const PyValue& inputs, const PyValue& outputs) {
  PyValue at = residual_polar_to_rectangular_at(outputs, inputs);
  QZ_TRY(PyValue unit, item(inputs, "unit"));
  QZ_TRY(PyValue th, item(inputs, "theta"));
  if (value_eq(unit, text("degrees"))) {
    QZ_TRY(th, reduced_radians(th));
  }
  return call1(at, th);
}

bool road_polar_to_rectangular(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 15;
  const double r = in.x[0];
  const std::string_view unit = in.text[2];
  if (!road::reals(in, {0, 1}) || (unit != "degrees" && unit != "radians")) return false;
  const double t = unit == "degrees" ? road::radians(std::fmod(in.x[1], 360.0)) : in.x[1];
  const double c = std::cos(t), s = std::sin(t);
  // polar_to_rectangular_snap
  auto snap = [&](double v) { return std::fabs(v) < 1e-15 * std::fabs(r) || v == 0 ? 0.0 : v; };
  const double x = snap(r * c), y = snap(r * s);
  a.put("x", x);
  a.put("y", y);
  const double scale = road::max_with_one({std::fabs(r)});
  a.residual = std::fabs(x - r * std::cos(t)) / scale + std::fabs(y - r * std::sin(t)) / scale;
  return true;
}

}  // namespace corvane
