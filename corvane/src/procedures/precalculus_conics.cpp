// Conic sections in standard form: parabola, ellipse and hyperbola.
#include <cmath>
#include <string_view>

#include "procedures/precalculus_common.hpp"

namespace corvane {

using namespace qz;

namespace {

// A ≤ 0, or else B ≤ 0.
Res<bool> not_both_positive(const PyValue& A, const PyValue& B) {
  QZ_TRY(bool a_bad, value_le(A, pyint(0)));
  if (a_bad) return true;
  return value_le(B, pyint(0));
}

void add_foci(DictEntries& out, const ValueVec& f) {
  const char* names[] = {"f1x", "f1y", "f2x", "f2y"};
  for (size_t i = 0; i < 4; ++i) out.emplace_back(key_str(names[i]), f[i]);
}

// The two foci at distance c from (h, k) along the x-axis (horizontal) or the y-axis.
Res<ValueVec> foci(bool horizontal, const PyValue& h, const PyValue& k, const PyValue& c) {
  const PyValue& centre_along = horizontal ? h : k;
  QZ_TRY(PyValue low, value_sub(centre_along, c));
  QZ_TRY(PyValue high, value_add(centre_along, c));
  if (horizontal) return ValueVec{low, k, high, k};
  return ValueVec{h, low, h, high};
}

// Distance from (X, Y) to the answered point (result[fx], result[fy]).
PyResult distance_to(const PyValue& result, const char* fx, const char* fy, const PyValue& X, const PyValue& Y) {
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
  return abs_over_floor(diff, {a_again, num(rounding_scale(2 * (std::fabs(x) + std::fabs(y)) + d1 + d2))});
}

// Reads result[key] and squares it.
PyResult squared_output(const PyValue& result, const char* key) {
  QZ_TRY(PyValue v, item(result, key));
  return square(v);
}

// rel_diff(result["eccentricity"]·a, c)
PyResult eccentricity_term(const PyValue& result) {
  QZ_TRY(PyValue e, item(result, "eccentricity"));
  QZ_TRY(PyValue a, item(result, "a"));
  QZ_TRY(PyValue ea, value_mul(e, a));
  QZ_TRY(PyValue c, item(result, "c"));
  return rel_diff(ea, c);
}

// v == word: equal texts, and never a value of another kind.
bool is_word(const PyValue& v, std::string_view word) { return v.is(ValueKind::Str) && v.text() == word; }

Res<bool> is_horizontal(const PyValue& inputs) {
  QZ_TRY(PyValue orientation, item(inputs, "orientation"));
  return is_word(orientation, "horizontal");
}

}  // namespace

// ---- parabola ----

PyResult proc_parabola_focus_directrix(std::span<const PyValue> args) {
  const PyValue &orientation = args[0], &m = args[1], &h = args[2], &k = args[3];
  QZ_CHECK(require_finite_inputs({{"m", m}, {"h", h}, {"k", k}}));
  if (value_eq(m, pyint(0))) return refuse("m must not be 0 (no parabola)");
  QZ_TRY(bool known, value_contains(orientation_words(), orientation));
  if (!known) return refuse("orientation is vertical or horizontal");
  QZ_TRY(PyValue p, value_truediv(m, PyValue::integer(4)));
  PyValue focus_x, focus_y, directrix;
  if (is_word(orientation, "vertical")) {
    focus_x = h;
    QZ_TRY(focus_y, value_add(k, p));
    QZ_TRY(directrix, value_sub(k, p));
  } else {
    QZ_TRY(focus_x, value_add(h, p));
    focus_y = k;
    QZ_TRY(directrix, value_sub(h, p));
  }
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
  QZ_TRY(PyValue h, dict_get(inputs, "h", num(0.0)));
  QZ_TRY(PyValue k, dict_get(inputs, "k", num(0.0)));
  QZ_TRY(PyValue p, item(outputs, "p"));
  QZ_TRY(PyValue four_p, value_mul(PyValue::integer(4), p));
  QZ_TRY(PyValue focal_gap, value_sub(four_p, m));
  QZ_TRY(PyValue m_size, value_abs(m));
  QZ_TRY(PyValue R, abs_over_floor(focal_gap, {m_size}));
  // The points, the focus and the directrix all sit beside the vertex: each distance carries
  // the rounding of h and k (a vertex at 1e9 leaves a few units in the last place of 1e9).
  QZ_TRY(double fh, value_to_f64(h));
  QZ_TRY(double fk, value_to_f64(k));
  const PyValue vertex_size = num(std::fabs(fh) + std::fabs(fk));
  for (double sample : {0.5, 1.0, 2.0, -3.0}) {
    const PyValue t = num(sample);
    QZ_TRY(PyValue orientation, item(inputs, "orientation"));
    QZ_TRY(PyValue tt, value_mul(t, t));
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
    QZ_TRY(R, max_keeping_nan({R, E}));
  }
  return R;
}

// ---- ellipse ----

PyResult proc_ellipse_parameters(std::span<const PyValue> args) {
  const PyValue &h = args[0], &k = args[1], &A = args[2], &B = args[3];
  QZ_CHECK(require_finite_inputs({{"h", h}, {"k", k}, {"A", A}, {"B", B}}));
  QZ_TRY(bool not_positive, not_both_positive(A, B));
  if (not_positive) return refuse("both denominators must be positive");
  if (value_eq(A, B)) return refuse("equal denominators give a circle (no distinct foci)");
  QZ_TRY(PyValue larger, max_of({A, B}));
  QZ_TRY(PyValue a, math_call("sqrt", larger));
  QZ_TRY(PyValue smaller, min_of({A, B}));
  QZ_TRY(PyValue b, math_call("sqrt", smaller));
  QZ_TRY(PyValue spread_size, abs_diff(A, B));
  QZ_TRY(PyValue c, math_call("sqrt", spread_size));
  QZ_TRY(bool wide, value_lt(B, A));
  QZ_TRY(ValueVec f, foci(wide, h, k, c));
  QZ_TRY(PyValue eccentricity, value_truediv(c, a));
  QZ_TRY(bool wide_again, value_lt(B, A));
  DictEntries out{{key_str("a"), a}, {key_str("b"), b}, {key_str("c"), c}, {key_str("eccentricity"), eccentricity}};
  add_foci(out, f);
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
  QZ_TRY(PyValue axes, value_sub(aa, bb));
  QZ_TRY(PyValue gap, value_sub(cc, axes));
  QZ_TRY(PyValue aa_again, squared_output(outputs, "a"));
  QZ_TRY(PyValue T1, abs_over_floor(gap, {aa_again}));
  QZ_TRY(PyValue aa2, squared_output(outputs, "a"));
  QZ_TRY(PyValue larger, max_of({A, B}));
  QZ_TRY(PyValue T2, rel_diff(aa2, larger));
  QZ_TRY(PyValue bb2, squared_output(outputs, "b"));
  QZ_TRY(PyValue smaller, min_of({A, B}));
  QZ_TRY(PyValue T3, rel_diff(bb2, smaller));
  QZ_TRY(PyValue R12, value_add(T1, T2));
  QZ_TRY(PyValue R, value_add(R12, T3));
  QZ_TRY(PyValue T4, eccentricity_term(outputs));
  QZ_TRY(R, value_add(R, T4));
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
    QZ_TRY(R, value_iadd(R, E));
  }
  return R;
}

// ---- hyperbola ----

PyResult proc_hyperbola_parameters(std::span<const PyValue> args) {
  const PyValue &h = args[0], &k = args[1], &A = args[2], &B = args[3], &orientation = args[4];
  QZ_CHECK(require_finite_inputs({{"h", h}, {"k", k}, {"A", A}, {"B", B}}));
  QZ_TRY(bool not_positive, not_both_positive(A, B));
  if (not_positive) return refuse("both denominators must be positive");
  QZ_TRY(bool known, value_contains(orientation_words(), orientation));
  if (!known) return refuse("orientation is horizontal or vertical");
  QZ_TRY(PyValue a, math_call("sqrt", A));
  QZ_TRY(PyValue b, math_call("sqrt", B));
  QZ_TRY(PyValue sum, value_add(A, B));
  QZ_TRY(PyValue c, math_call("sqrt", sum));
  const bool horizontal = is_word(orientation, "horizontal");
  QZ_TRY(ValueVec f, foci(horizontal, h, k, c));
  QZ_TRY(PyValue eccentricity, value_truediv(c, a));
  PyValue slope;
  if (is_word(orientation, "horizontal")) {
    QZ_TRY(slope, value_truediv(b, a));
  } else {
    QZ_TRY(slope, value_truediv(a, b));
  }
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
  QZ_TRY(PyValue Q, horizontal ? value_truediv(b, a) : value_truediv(a, b));
  QZ_TRY(PyValue T5, rel_diff(S, Q));
  QZ_TRY(R, value_add(R, T5));
  for (double sample : {0.4, 1.1, -2.0}) {
    QZ_TRY(PyValue point, hyperbola_point(inputs, num(sample)));
    QZ_TRY(auto d, focal_distances(outputs, point.items()[0], point.items()[1]));
    QZ_TRY(PyValue spread, abs_diff(d.first, d.second));
    QZ_TRY(PyValue E, axis_error(spread, outputs, point.items()[0], point.items()[1], d));
    QZ_TRY(R, value_iadd(R, E));
  }
  return R;
}

}  // namespace corvane
