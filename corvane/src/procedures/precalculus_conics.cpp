// Conic sections in standard form: parabola, ellipse and hyperbola.
#include <cmath>
#include <limits>
#include <string_view>

#include "procedures/float_road.hpp"
#include "procedures/precalculus_common.hpp"

namespace corvane {

using namespace qz;

namespace {

// A ≤ 0, or else B ≤ 0.
Res<bool> not_both_positive(const PyValue& A, const PyValue& B) {
  // A ≤ 0 short-circuits to true, so B is compared only when A is positive; an error from either
  // comparison propagates through QZ_TRY.
  QZ_TRY(bool a_bad, value_le(A, pyint(0)));
  if (a_bad) return true;
  return value_le(B, pyint(0));
}

// f must hold at least four values in the order f1x, f1y, f2x, f2y, which is the order foci
// returns.
void add_foci(DictEntries& out, const ValueVec& f) {
  const char* names[] = {"f1x", "f1y", "f2x", "f2y"};
  for (size_t i = 0; i < 4; ++i) out.emplace_back(key_str(names[i]), f[i]);
}

// The two foci at distance c from (h, k) along the x-axis (horizontal) or the y-axis.
Res<ValueVec> foci(bool horizontal, const PyValue& h, const PyValue& k, const PyValue& c) {
  // The foci move only along the major axis, so only the centre coordinate on that axis is shifted
  // by ±c.
  const PyValue& centre_along = horizontal ? h : k;
  QZ_TRY(PyValue low, value_sub(centre_along, c));
  QZ_TRY(PyValue high, value_add(centre_along, c));
  // The first focus is always the one with the lower coordinate along the axis: for h = 2, c = 3
  // horizontal, f1x = −1 and f2x = 5.
  if (horizontal) return ValueVec{low, k, high, k};
  return ValueVec{h, low, h, high};
}

// Distance from (X, Y) to the answered point (result[fx], result[fy]).
PyResult distance_to(const PyValue& result, const char* fx, const char* fy, const PyValue& X, const PyValue& Y) {
  // A missing key in result fails item, and that error is returned instead of a distance.
  QZ_TRY(PyValue x, item(result, fx));
  QZ_TRY(PyValue dx, value_sub(X, x));
  QZ_TRY(PyValue y, item(result, fy));
  QZ_TRY(PyValue dy, value_sub(Y, y));
  return math_hypot(dx, dy);
}

// Distances from (X, Y) to the two answered foci.
Res<std::pair<PyValue, PyValue>> focal_distances(const PyValue& result, const PyValue& X, const PyValue& Y) {
  QZ_TRY(PyValue d1, distance_to(result, "f1x", "f1y", X, Y));
  QZ_TRY(PyValue d2, distance_to(result, "f2x", "f2y", X, Y));
  return std::pair{d1, d2};
}

// |distance combination − 2a| / max(1, a)
PyResult axis_error(const PyValue& combined, const PyValue& result, const PyValue& X, const PyValue& Y,
                    const std::pair<PyValue, PyValue>& d) {
  // The answered a, not one recomputed from the inputs, sets the target 2a, so a wrong a shows up
  // here as well as in the other terms.
  QZ_TRY(PyValue a, item(result, "a"));
  QZ_TRY(PyValue axis, value_mul(pyint(2), a));
  QZ_TRY(PyValue diff, value_sub(combined, axis));
  QZ_TRY(PyValue a_again, item(result, "a"));
  // A point far from the origin (a centre at 1e12) gives its distances the rounding of its
  // coordinates, which is no error of the answered foci.
  QZ_TRY(double x, value_to_f64(X));
  QZ_TRY(double y, value_to_f64(Y));
  QZ_TRY(double d1, value_to_f64(d.first));
  QZ_TRY(double d2, value_to_f64(d.second));
  // The divisor takes a and a scale grown from the point's coordinates and distances, so a far-off
  // point is judged relative to its own rounding rather than to a alone.
  return abs_over_floor(diff, {a_again, num(rounding_scale(2 * (std::fabs(x) + std::fabs(y)) + d1 + d2))});
}

// Reads result[key] and squares it.
PyResult squared_output(const PyValue& result, const char* key) {
  // Squaring the answered value lets the checks compare it with the input denominators directly,
  // with no square root of the inputs.
  QZ_TRY(PyValue v, item(result, key));
  return square(v);
}

// rel_diff(result["eccentricity"]·a, c)
PyResult eccentricity_term(const PyValue& result) {
  // Since eccentricity is answered as c/a, e·a should give back c; with a = 5, c = 4 and e = 0.8,
  // e·a = 4.
  QZ_TRY(PyValue e, item(result, "eccentricity"));
  QZ_TRY(PyValue a, item(result, "a"));
  QZ_TRY(PyValue ea, value_mul(e, a));
  QZ_TRY(PyValue c, item(result, "c"));
  return rel_diff(ea, c);
}

// v == word: equal texts, and never a value of another kind.
bool is_word(const PyValue& v, std::string_view word) { return v.is(ValueKind::Str) && v.text() == word; }

// Any orientation other than the string "horizontal", including a value of another kind, is
// treated as vertical.
Res<bool> is_horizontal(const PyValue& inputs) {
  QZ_TRY(PyValue orientation, item(inputs, "orientation"));
  return is_word(orientation, "horizontal");
}

// foci, axis_error and max_keeping_nan of the roads, on doubles.
void foci(bool horizontal, double h, double k, double c, double f[4]) {
  // The same low-then-high order as the PyValue foci, so put_foci writes f1 and f2 in the same
  // places.
  if (horizontal) {
    f[0] = h - c, f[1] = k, f[2] = h + c, f[3] = k;
  } else {
    f[0] = h, f[1] = k - c, f[2] = h, f[3] = k + c;
  }
}

// Mirrors the PyValue axis_error, with d1 and d2 passed in already computed.
double axis_error(double combined, double a, double x, double y, double d1, double d2) {
  return std::fabs(combined - 2.0 * a) /
         road::max_with_one({a, rounding_scale(2 * (std::fabs(x) + std::fabs(y)) + d1 + d2)});
}

double max_keeping_nan(double r, double e) {
  // A plain comparison would drop a NaN e, because r < e is false and r would be returned; the
  // explicit test makes a NaN from either side win.
  if (std::isnan(r) || std::isnan(e)) return std::numeric_limits<double>::quiet_NaN();
  return r < e ? e : r;
}

// The keys match those add_foci writes, so both paths give the same answer names.
void put_foci(FloatAnswer& out, const double f[4]) {
  out.put("f1x", f[0]);
  out.put("f1y", f[1]);
  out.put("f2x", f[2]);
  out.put("f2y", f[3]);
}

}  // namespace

// ---- parabola ----

PyResult proc_parabola_focus_directrix(std::span<const PyValue> args) {
  // Arguments are positional: orientation, m, h, k.
  const PyValue &orientation = args[0], &m = args[1], &h = args[2], &k = args[3];
  // Finite inputs and a non-zero m are checked before anything is divided by m.
  QZ_CHECK(require_finite_inputs({{"m", m}, {"h", h}, {"k", k}}));
  if (value_eq(m, pyint(0))) return refuse("m must not be 0 (no parabola)");
  QZ_TRY(bool known, value_contains(orientation_words(), orientation));
  if (!known) return refuse("orientation is vertical or horizontal");
  // p is the vertex-to-focus distance: m = 8 gives p = 2.
  QZ_TRY(PyValue p, value_truediv(m, PyValue::integer(4)));
  PyValue focus_x, focus_y, directrix;
  // After the membership check, any orientation that is not "vertical" is handled as horizontal.
  if (is_word(orientation, "vertical")) {
    focus_x = h;
    QZ_TRY(focus_y, value_add(k, p));
    QZ_TRY(directrix, value_sub(k, p));
  } else {
    QZ_TRY(focus_x, value_add(h, p));
    focus_y = k;
    QZ_TRY(directrix, value_sub(h, p));
  }
  // The vertex is the input (h, k) returned unchanged.
  return dict_of({{"p", p},
                  {"focus_x", focus_x},
                  {"focus_y", focus_y},
                  {"directrix", directrix},
                  {"vertex_x", h},
                  {"vertex_y", k}});
}

// Four points of the input parabola must be as far from the answered focus as from the answered
// directrix; the largest error counts.
PyResult check_parabola_focus_directrix(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue m, item(inputs, "m"));
  // h and k default to 0.0 when absent, while m must be present.
  QZ_TRY(PyValue h, dict_get(inputs, "h", num(0.0)));
  QZ_TRY(PyValue k, dict_get(inputs, "k", num(0.0)));
  QZ_TRY(PyValue p, item(outputs, "p"));
  QZ_TRY(PyValue four_p, value_mul(PyValue::integer(4), p));
  QZ_TRY(PyValue focal_gap, value_sub(four_p, m));
  QZ_TRY(PyValue m_size, value_abs(m));
  // The first error is |4p − m| scaled by |m|, so p is checked against the input m before any
  // point is sampled.
  QZ_TRY(PyValue R, abs_over_floor(focal_gap, {m_size}));
  // The points, the focus and the directrix all sit beside the vertex: each distance carries
  // the rounding of h and k (a vertex at 1e9 leaves a few units in the last place of 1e9).
  QZ_TRY(double fh, value_to_f64(h));
  QZ_TRY(double fk, value_to_f64(k));
  // The size of the vertex, not its position, becomes a floor for each point's divisor.
  const PyValue vertex_size = num(std::fabs(fh) + std::fabs(fk));
  // Negative and positive t place points on both sides of the axis; t = −3 also gives the point
  // farthest from the vertex.
  for (double sample : {0.5, 1.0, 2.0, -3.0}) {
    const PyValue t = num(sample);
    QZ_TRY(PyValue orientation, item(inputs, "orientation"));
    QZ_TRY(PyValue tt, value_mul(t, t));
    // A point of the input parabola lies t²/m from the vertex along the axis: with m = 8, h = 1, k
    // = 2 vertical and t = 2, the point is (3, 2.5), the directrix distance is 2.5, and the
    // distance to focus (1, 4) is hypot(2, −1.5) = 2.5.
    QZ_TRY(PyValue along, value_truediv(tt, m));
    PyValue X, Y, D;
    if (is_word(orientation, "vertical")) {
      QZ_TRY(X, value_add(h, t));
      QZ_TRY(Y, value_add(k, along));
      QZ_TRY(PyValue directrix, item(outputs, "directrix"));
      QZ_TRY(D, abs_diff(Y, directrix));
    } else {
      QZ_TRY(X, value_add(h, along));
      QZ_TRY(Y, value_add(k, t));
      QZ_TRY(PyValue directrix, item(outputs, "directrix"));
      QZ_TRY(D, abs_diff(X, directrix));
    }
    QZ_TRY(PyValue F, distance_to(outputs, "focus_x", "focus_y", X, Y));
    QZ_TRY(PyValue diff, value_sub(F, D));
    QZ_TRY(PyValue E, abs_over_floor(diff, {D, vertex_size}));
    // The largest error is kept rather than the sum, and a NaN error keeps the result NaN.
    QZ_TRY(R, max_keeping_nan({R, E}));
  }
  return R;
}

bool road_parabola_focus_directrix(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 55;
  // The orientation text and the numbers come from the same positions as the proc's arguments.
  const std::string_view orientation = in.text[0];
  const double m = in.x[1], h = in.x[2], k = in.x[3];
  // Only the numeric positions 1–3 are checked for being real, and m = 0 is refused as in the
  // proc.
  if (!road::reals(in, {1, 2, 3}) || m == 0) return false;
  if (orientation != "vertical" && orientation != "horizontal") return false;
  const bool vertical = orientation == "vertical";
  const double p = m / 4.0;
  const double focus_x = vertical ? h : h + p, focus_y = vertical ? k + p : k;
  const double directrix = vertical ? k - p : h - p;
  out.put("p", p);
  out.put("focus_x", focus_x);
  out.put("focus_y", focus_y);
  out.put("directrix", directrix);
  out.put("vertex_x", h);
  out.put("vertex_y", k);
  // From here on the residual repeats check_parabola_focus_directrix on doubles, with the same
  // samples and the same max.
  double R = std::fabs(4.0 * p - m) / road::max_with_one({std::fabs(m)});
  const double vertex_size = std::fabs(h) + std::fabs(k);
  for (double t : {0.5, 1.0, 2.0, -3.0}) {
    const double along = t * t / m;
    const double X = vertical ? h + t : h + along, Y = vertical ? k + along : k + t;
    const double D = std::fabs((vertical ? Y : X) - directrix);
    const double F = road::hypot(X - focus_x, Y - focus_y);
    R = max_keeping_nan(R, std::fabs(F - D) / road::max_with_one({D, vertex_size}));
  }
  out.residual = R;
  return true;
}

// ---- ellipse ----

PyResult proc_ellipse_parameters(std::span<const PyValue> args) {
  // Arguments are positional: h, k, A, B.
  const PyValue &h = args[0], &k = args[1], &A = args[2], &B = args[3];
  QZ_CHECK(require_finite_inputs({{"h", h}, {"k", k}, {"A", A}, {"B", B}}));
  QZ_TRY(bool not_positive, not_both_positive(A, B));
  if (not_positive) return refuse("both denominators must be positive");
  // Equal denominators would give c = 0 and one double focus, so they are refused before any
  // square root.
  if (value_eq(A, B)) return refuse("equal denominators give a circle (no distinct foci)");
  // a comes from the larger denominator whichever of A and B it is: A = 9, B = 25 gives a = 5, b =
  // 3 and c = √16 = 4.
  QZ_TRY(PyValue larger, max_of({A, B}));
  QZ_TRY(PyValue a, math_call("sqrt", larger));
  QZ_TRY(PyValue smaller, min_of({A, B}));
  QZ_TRY(PyValue b, math_call("sqrt", smaller));
  QZ_TRY(PyValue spread_size, abs_diff(A, B));
  QZ_TRY(PyValue c, math_call("sqrt", spread_size));
  // B < A means the larger denominator sits under x, so the major axis and the foci run along x;
  // wide_again repeats this same test for the orientation text.
  QZ_TRY(bool wide, value_lt(B, A));
  QZ_TRY(ValueVec f, foci(wide, h, k, c));
  QZ_TRY(PyValue eccentricity, value_truediv(c, a));
  QZ_TRY(bool wide_again, value_lt(B, A));
  DictEntries out{{key_str("a"), a}, {key_str("b"), b}, {key_str("c"), c}, {key_str("eccentricity"), eccentricity}};
  add_foci(out, f);
  // The orientation is derived from A and B, not taken as an input.
  out.emplace_back(key_str("orientation"), key_str(wide_again ? "horizontal" : "vertical"));
  return PyValue::dict(std::move(out));
}

// The axes against each other and against the denominators, then three points of the input ellipse
// whose distances to the answered foci must add up to 2a.
PyResult check_ellipse_parameters(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue h, item(inputs, "h"));
  QZ_TRY(PyValue k, item(inputs, "k"));
  QZ_TRY(PyValue A, item(inputs, "A"));
  QZ_TRY(PyValue B, item(inputs, "B"));
  QZ_TRY(PyValue cc, squared_output(outputs, "c"));
  QZ_TRY(PyValue aa, squared_output(outputs, "a"));
  QZ_TRY(PyValue bb, squared_output(outputs, "b"));
  // c² should equal a² − b²; this gap is scaled by a².
  QZ_TRY(PyValue axes, value_sub(aa, bb));
  QZ_TRY(PyValue gap, value_sub(cc, axes));
  QZ_TRY(PyValue aa_again, squared_output(outputs, "a"));
  QZ_TRY(PyValue T1, abs_over_floor(gap, {aa_again}));
  QZ_TRY(PyValue aa2, squared_output(outputs, "a"));
  QZ_TRY(PyValue larger, max_of({A, B}));
  // a² is matched against the larger and b² against the smaller denominator, so swapped axes are
  // caught.
  QZ_TRY(PyValue T2, rel_diff(aa2, larger));
  QZ_TRY(PyValue bb2, squared_output(outputs, "b"));
  QZ_TRY(PyValue smaller, min_of({A, B}));
  QZ_TRY(PyValue T3, rel_diff(bb2, smaller));
  QZ_TRY(PyValue R12, value_add(T1, T2));
  // The ellipse terms are summed, unlike the parabola check, which takes a maximum.
  QZ_TRY(PyValue R, value_add(R12, T3));
  QZ_TRY(PyValue T4, eccentricity_term(outputs));
  QZ_TRY(R, value_add(R, T4));
  // Points come from the input A and B, not the answered axes: with A = 25, B = 9, h = k = 0 and
  // foci at ±4, every point's focal distances add to 10 = 2a.
  for (double sample : {0.3, 1.7, 4.0}) {
    const PyValue t = num(sample);
    QZ_TRY(PyValue ra, math_call("sqrt", A));
    QZ_TRY(PyValue cos_t, math_call("cos", t));
    QZ_TRY(PyValue dx, value_mul(ra, cos_t));
    QZ_TRY(PyValue X, value_add(h, dx));
    QZ_TRY(PyValue rb, math_call("sqrt", B));
    QZ_TRY(PyValue sin_t, math_call("sin", t));
    QZ_TRY(PyValue dy, value_mul(rb, sin_t));
    QZ_TRY(PyValue Y, value_add(k, dy));
    QZ_TRY(auto d, focal_distances(outputs, X, Y));
    QZ_TRY(PyValue total, value_add(d.first, d.second));
    QZ_TRY(PyValue E, axis_error(total, outputs, X, Y, d));
    // Each sample's error is added to the total.
    QZ_TRY(R, value_iadd(R, E));
  }
  return R;
}

bool road_ellipse_parameters(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 77;
  const double h = in.x[0], k = in.x[1], A = in.x[2], B = in.x[3];
  // The same refusals as proc_ellipse_parameters: non-real values, non-positive denominators and
  // equal ones.
  if (!road::reals(in, {0, 1, 2, 3}) || A <= 0 || B <= 0 || A == B) return false;
  // With A == B already refused, larger and smaller are always different values.
  const double larger = A < B ? B : A, smaller = B < A ? B : A;
  const double a = std::sqrt(larger), b = std::sqrt(smaller), c = std::sqrt(std::fabs(A - B));
  const bool wide = B < A;
  double f[4];
  foci(wide, h, k, c, f);
  const double eccentricity = c / a;
  out.put("a", a);
  out.put("b", b);
  out.put("c", c);
  out.put("eccentricity", eccentricity);
  put_foci(out, f);
  out.put_text("orientation", wide ? "horizontal" : "vertical");
  double cc, aa, bb;
  if (!road::power(c, 2.0, cc) || !road::power(a, 2.0, aa) || !road::power(b, 2.0, bb)) return false;
  // This and the next two lines repeat T1 to T4 of check_ellipse_parameters in the same order.
  double R = std::fabs(cc - (aa - bb)) / road::max_with_one({aa}) + road::rel_diff(aa, larger);
  R = R + road::rel_diff(bb, smaller);
  R = R + road::rel_diff(eccentricity * a, c);
  // The samples and point formula match the check, so both residuals measure the same points.
  for (double t : {0.3, 1.7, 4.0}) {
    const double X = h + std::sqrt(A) * std::cos(road::at_run_time(t));
    const double Y = k + std::sqrt(B) * std::sin(road::at_run_time(t));
    const double d1 = road::hypot(X - f[0], Y - f[1]), d2 = road::hypot(X - f[2], Y - f[3]);
    R = R + axis_error(d1 + d2, a, X, Y, d1, d2);
  }
  out.residual = R;
  return true;
}

// ---- hyperbola ----

PyResult proc_hyperbola_parameters(std::span<const PyValue> args) {
  // Unlike the parabola, orientation comes last here: h, k, A, B, orientation.
  const PyValue &h = args[0], &k = args[1], &A = args[2], &B = args[3], &orientation = args[4];
  QZ_CHECK(require_finite_inputs({{"h", h}, {"k", k}, {"A", A}, {"B", B}}));
  QZ_TRY(bool not_positive, not_both_positive(A, B));
  if (not_positive) return refuse("both denominators must be positive");
  QZ_TRY(bool known, value_contains(orientation_words(), orientation));
  if (!known) return refuse("orientation is horizontal or vertical");
  // a is always √A and b is always √B; orientation only chooses the axis of the foci and the
  // slope, never which denominator is a.
  QZ_TRY(PyValue a, math_call("sqrt", A));
  QZ_TRY(PyValue b, math_call("sqrt", B));
  QZ_TRY(PyValue sum, value_add(A, B));
  // For a hyperbola c² = a² + b²: A = 9, B = 16 gives a = 3, b = 4, c = 5 and eccentricity 5/3.
  QZ_TRY(PyValue c, math_call("sqrt", sum));
  const bool horizontal = is_word(orientation, "horizontal");
  QZ_TRY(ValueVec f, foci(horizontal, h, k, c));
  QZ_TRY(PyValue eccentricity, value_truediv(c, a));
  PyValue slope;
  // The slope is b/a for horizontal and a/b for vertical: with a = 3, b = 4 that is 4/3 or 3/4.
  if (is_word(orientation, "horizontal")) {
    QZ_TRY(slope, value_truediv(b, a));
  } else {
    QZ_TRY(slope, value_truediv(a, b));
  }
  // No orientation key is returned, because it is an input here; the check reads it from inputs.
  DictEntries out{{key_str("a"), a},
                  {key_str("b"), b},
                  {key_str("c"), c},
                  {key_str("eccentricity"), eccentricity},
                  {key_str("asymptote_slope"), slope}};
  add_foci(out, f);
  return PyValue::dict(std::move(out));
}

namespace {

// The point of the input hyperbola at parameter t, on the branch on the positive side of the centre.
PyResult hyperbola_point(const PyValue& inputs, const PyValue& t) {
  QZ_TRY(PyValue A, item(inputs, "A"));
  // √A is paired with cosh, and cosh t ≥ 1, so the point always lies on the branch beyond the
  // centre in the positive direction of the axis.
  QZ_TRY(PyValue p, math_call("sqrt", A));
  QZ_TRY(PyValue B, item(inputs, "B"));
  QZ_TRY(PyValue q, math_call("sqrt", B));
  QZ_TRY(bool horizontal, is_horizontal(inputs));
  QZ_TRY(PyValue h, item(inputs, "h"));
  QZ_TRY(PyValue k, item(inputs, "k"));
  QZ_TRY(PyValue ch, math_call("cosh", t));
  QZ_TRY(PyValue sh, math_call("sinh", t));
  if (horizontal) {
    QZ_TRY(PyValue dx, value_mul(p, ch));
    QZ_TRY(PyValue X, value_add(h, dx));
    QZ_TRY(PyValue dy, value_mul(q, sh));
    QZ_TRY(PyValue Y, value_add(k, dy));
    // The point comes back as an (X, Y) tuple, which check_hyperbola_parameters unpacks through
    // items().
    return PyValue::tuple({X, Y});
  }
  QZ_TRY(PyValue dx, value_mul(q, sh));
  QZ_TRY(PyValue X, value_add(h, dx));
  QZ_TRY(PyValue dy, value_mul(p, ch));
  QZ_TRY(PyValue Y, value_add(k, dy));
  return PyValue::tuple({X, Y});
}

}  // namespace

// The axes against the denominators, the asymptote slope for the orientation, then three points of
// the input hyperbola whose distances to the answered foci must differ by 2a.
PyResult check_hyperbola_parameters(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue cc, squared_output(outputs, "c"));
  QZ_TRY(PyValue A, item(inputs, "A"));
  QZ_TRY(PyValue first, value_sub(cc, A));
  QZ_TRY(PyValue B, item(inputs, "B"));
  // c² − A − B should be zero; it is scaled by c².
  QZ_TRY(PyValue gap, value_sub(first, B));
  QZ_TRY(PyValue cc_again, squared_output(outputs, "c"));
  QZ_TRY(PyValue T1, abs_over_floor(gap, {cc_again}));
  QZ_TRY(PyValue aa, squared_output(outputs, "a"));
  QZ_TRY(PyValue T2, rel_diff(aa, A));
  QZ_TRY(PyValue bb, squared_output(outputs, "b"));
  QZ_TRY(PyValue T3, rel_diff(bb, B));
  QZ_TRY(PyValue T4, eccentricity_term(outputs));
  QZ_TRY(PyValue R, value_add(T1, T2));
  QZ_TRY(R, value_add(R, T3));
  QZ_TRY(R, value_add(R, T4));
  QZ_TRY(PyValue S, item(outputs, "asymptote_slope"));
  QZ_TRY(bool horizontal, is_horizontal(inputs));
  QZ_TRY(PyValue a, item(outputs, "a"));
  QZ_TRY(PyValue b, item(outputs, "b"));
  // The expected slope is rebuilt from the answered a and b with the input orientation, so a slope
  // inverted for the orientation gives a large T5.
  QZ_TRY(PyValue Q, horizontal ? value_truediv(b, a) : value_truediv(a, b));
  QZ_TRY(PyValue T5, rel_diff(S, Q));
  QZ_TRY(R, value_add(R, T5));
  // Negative t puts a point on the other half of the same branch, below or left of the axis.
  for (double sample : {0.4, 1.1, -2.0}) {
    QZ_TRY(PyValue point, hyperbola_point(inputs, num(sample)));
    QZ_TRY(auto d, focal_distances(outputs, point.items()[0], point.items()[1]));
    // On a hyperbola the focal distances differ by 2a: with a = 3, b = 4 horizontal at t = 0, the
    // point (3, 0) is 8 and 2 from the foci at ±5, a difference of 6.
    QZ_TRY(PyValue spread, abs_diff(d.first, d.second));
    QZ_TRY(PyValue E, axis_error(spread, outputs, point.items()[0], point.items()[1], d));
    QZ_TRY(R, value_iadd(R, E));
  }
  return R;
}

bool road_hyperbola_parameters(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 78;
  const double h = in.x[0], k = in.x[1], A = in.x[2], B = in.x[3];
  const std::string_view orientation = in.text[4];
  // The same refusals as proc_hyperbola_parameters; only positions 0–3 must be real, and position
  // 4 is text.
  if (!road::reals(in, {0, 1, 2, 3}) || A <= 0 || B <= 0) return false;
  if (orientation != "horizontal" && orientation != "vertical") return false;
  const bool horizontal = orientation == "horizontal";
  const double a = std::sqrt(A), b = std::sqrt(B), c = std::sqrt(A + B);
  double f[4];
  foci(horizontal, h, k, c, f);
  const double eccentricity = c / a, slope = horizontal ? b / a : a / b;
  out.put("a", a);
  out.put("b", b);
  out.put("c", c);
  out.put("eccentricity", eccentricity);
  out.put("asymptote_slope", slope);
  put_foci(out, f);
  double cc, aa, bb;
  if (!road::power(c, 2.0, cc) || !road::power(a, 2.0, aa) || !road::power(b, 2.0, bb)) return false;
  // This and the following lines repeat T1 to T5 of check_hyperbola_parameters in order, each
  // added to the total.
  double R = std::fabs((cc - A) - B) / road::max_with_one({cc}) + road::rel_diff(aa, A);
  R = R + road::rel_diff(bb, B);
  R = R + road::rel_diff(eccentricity * a, c);
  R = R + road::rel_diff(slope, horizontal ? b / a : a / b);
  for (double t : {0.4, 1.1, -2.0}) {
    const double ch = std::cosh(road::at_run_time(t)), sh = std::sinh(road::at_run_time(t));
    // The same point as hyperbola_point: a·cosh goes along the orientation's axis and b·sinh
    // across it.
    const double X = h + (horizontal ? a * ch : b * sh), Y = k + (horizontal ? b * sh : a * ch);
    const double d1 = road::hypot(X - f[0], Y - f[1]), d2 = road::hypot(X - f[2], Y - f[3]);
    // The absolute difference is used because the point may be nearer either focus.
    R = R + axis_error(std::fabs(d1 - d2), a, X, Y, d1, d2);
  }
  out.residual = R;
  return true;
}

}  // namespace corvane
