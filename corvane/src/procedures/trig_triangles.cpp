// Oblique triangles: the laws of sines and cosines, and Heron's area.
#include <string>

#include "procedures/trigonometry.hpp"
#include "qz/pyfmt.hpp"
#include "qz/pymath.hpp"
#include "qz/pymethods.hpp"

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
  QZ_CHECK(require_finite_inputs(dict_of({{"A", A}, {"B", B}, {"a", a}})));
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

PyResult proc_law_of_sines_ssa(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &A = args[2];
  QZ_CHECK(require_finite_inputs(dict_of({{"a", a}, {"b", b}, {"A", A}})));
  QZ_CHECK(require_sides_and_angle(a, b, A));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue height, value_mul(b, sA));
  QZ_TRY(PyValue s, value_truediv(height, a));
  QZ_TRY(PyValue upper, value_add(pyint(1), num(1e-12)));
  QZ_TRY(bool too_short, value_lt(upper, s));
  if (too_short) return refuse("no triangle exists: side a is shorter than the height b*sin(A)");
  PyValue solutions = PyValue::list();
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
  for (const PyValue& B : candidates) {
    QZ_TRY(PyValue C, third_angle(A, B));
    QZ_TRY(bool keep, value_lt(num(1e-9), C));
    if (!keep) continue;
    QZ_TRY(PyValue sC, sin_degrees(C));
    QZ_TRY(PyValue ac, value_mul(a, sC));
    QZ_TRY(PyValue sA2, sin_degrees(A));
    QZ_TRY(PyValue c, value_truediv(ac, sA2));
    PyValue triangle = PyValue::tuple({B, C, c});
    QZ_CHECK(call_method(solutions, "append", std::span<const PyValue>(&triangle, 1)));
  }
  if (!value_truth(solutions)) return refuse("no triangle exists with these measurements");
  QZ_TRY(PyValue count, value_len(solutions));
  QZ_TRY(PyValue count_f, value_float(count));
  PyValue result = dict_of({{"count", count_f}});
  QZ_TRY(PyValue numbered, value_enumerate(solutions, 1));
  for (const PyValue& entry : numbered.items()) {
    const PyValue& i = entry.items()[0];
    const ValueVec& t = entry.items()[1].items();
    QZ_TRY(PyValue kB, indexed_key("B", i));
    QZ_TRY(PyValue kC, indexed_key("C", i));
    QZ_TRY(PyValue kc, indexed_key("c", i));
    PyValue part = PyValue::dict({{kB, t[0]}, {kC, t[1]}, {kc, t[2]}});
    QZ_CHECK(call_method(result, "update", std::span<const PyValue>(&part, 1)));
  }
  return result;
}

// 1.0 unless the outputs hold exactly the keys B1 .. Bn of a count n of 1 or 2.
Res<bool> ssa_shape_ok(const PyValue& out, const PyValue& n) {
  QZ_TRY(PyValue count, item(out, "count"));
  if (!value_eq(n, count)) return false;
  QZ_TRY(bool allowed, value_contains(PyValue::tuple({pyint(1), pyint(2)}), n));
  if (!allowed) return false;
  const int64_t last = n.as_int();
  for (int64_t i = 1; i <= last; ++i) {
    QZ_TRY(PyValue key, indexed_key("B", pyint(i)));
    QZ_TRY(bool present, value_contains(out, key));
    if (!present) return false;
  }
  QZ_TRY(PyValue next, value_add(n, pyint(1)));
  QZ_TRY(PyValue key, indexed_key("B", next));
  QZ_TRY(bool surplus, value_contains(out, key));
  return !surplus;
}

// The number of positive roots c of c^2 + p c + q = 0 (the law of cosines in c),
// distinct to nine decimals.
PyResult count_triangles(const PyValue& a, const PyValue& b, const PyValue& A) {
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
    QZ_TRY(PyValue kB, indexed_key("B", pyint(i)));
    QZ_TRY(PyValue kC, indexed_key("C", pyint(i)));
    QZ_TRY(PyValue kc, indexed_key("c", pyint(i)));
    QZ_TRY(PyValue B, value_getitem(out, kB));
    QZ_TRY(PyValue C, value_getitem(out, kC));
    QZ_TRY(PyValue c, value_getitem(out, kc));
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

// ---- law of cosines ----

Status require_triangle_sides(const PyValue& a, const PyValue& b, const PyValue& c) {
  QZ_CHECK(require_finite_inputs(dict_of({{"a", a}, {"b", b}, {"c", c}})));
  PyValue sides[] = {a, b, c};
  QZ_TRY(PyValue shortest, value_min_max(sides, false));
  QZ_TRY(bool bad, value_le(shortest, pyint(0)));
  const PyValue* tests[3][3] = {{&a, &b, &c}, {&a, &c, &b}, {&b, &c, &a}};
  for (const auto& t : tests) {
    if (bad) break;
    QZ_TRY(PyValue sum, value_add(*t[0], *t[1]));
    QZ_TRY(bad, value_le(sum, *t[2]));
  }
  if (bad) return PyError::value("these lengths do not form a triangle (each side must be shorter than the sum of the other two)");
  return ok_status();
}

// The angle in degrees opposite x in the triangle x, y, z, its cosine clamped to [-1, 1].
PyResult angle_from_sides(const PyValue& x, const PyValue& y, const PyValue& z) {
  QZ_TRY(PyValue yy, value_mul(y, y));
  QZ_TRY(PyValue zz, value_mul(z, z));
  QZ_TRY(PyValue sum, value_add(yy, zz));
  QZ_TRY(PyValue xx, value_mul(x, x));
  QZ_TRY(PyValue top, value_sub(sum, xx));
  QZ_TRY(PyValue twice, value_mul(pyint(2), y));
  QZ_TRY(PyValue bottom, value_mul(twice, z));
  QZ_TRY(PyValue q, value_truediv(top, bottom));
  PyValue upper[] = {num(1.0), q};
  QZ_TRY(PyValue m, value_min_max(upper, false));
  PyValue lower[] = {num(-1.0), m};
  QZ_TRY(PyValue k, value_min_max(lower, true));
  QZ_TRY(PyValue angle, math_call("acos", k));
  return math_call("degrees", angle);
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
  QZ_TRY(PyValue C, third_angle(A, B));
  return dict_of({{"A", A}, {"B", B}, {"C", C}});
}

// |((cos(angle) * 2) * y) * z - ((y^2 + z^2) - x^2)| / max(1.0, y*z)
PyResult cosine_angle_term(const PyValue& angle, const PyValue& x, const PyValue& y, const PyValue& z) {
  QZ_TRY(PyValue cosine, cos_degrees(angle));
  QZ_TRY(PyValue c2, value_mul(cosine, pyint(2)));
  QZ_TRY(PyValue c2y, value_mul(c2, y));
  QZ_TRY(PyValue left, value_mul(c2y, z));
  QZ_TRY(PyValue yy, value_pow(y, pyint(2)));
  QZ_TRY(PyValue zz, value_pow(z, pyint(2)));
  QZ_TRY(PyValue sum, value_add(yy, zz));
  QZ_TRY(PyValue xx, value_pow(x, pyint(2)));
  QZ_TRY(PyValue right, value_sub(sum, xx));
  QZ_TRY(PyValue yz, value_mul(y, z));
  QZ_TRY(PyValue scale, max_with_one({yz}));
  return abs_diff_over(left, right, scale);
}

PyResult check_law_of_cosines_sss(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue A, item(out, "A"));
  QZ_TRY(PyValue B, item(out, "B"));
  QZ_TRY(PyValue C, item(out, "C"));
  QZ_TRY(PyValue eA, cosine_angle_term(A, a, b, c));
  QZ_TRY(PyValue eB, cosine_angle_term(B, b, a, c));
  QZ_TRY(PyValue eS, angle_sum_term(A, B, C));
  QZ_TRY(PyValue e, value_add(eA, eB));
  QZ_TRY(PyValue err, value_add(e, eS));
  return value_float(err);
}

PyResult proc_law_of_cosines_sas(std::span<const PyValue> args) {
  const PyValue &b = args[0], &c = args[1], &A = args[2];
  QZ_CHECK(require_finite_inputs(dict_of({{"b", b}, {"c", c}, {"A", A}})));
  QZ_CHECK(require_sides_and_angle(b, c, A));
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue cc, value_mul(c, c));
  QZ_TRY(PyValue cosA, cos_degrees(A));
  QZ_TRY(PyValue rule, cosine_rule(bb, cc, b, c, cosA));
  QZ_TRY(PyValue a, math_call("sqrt", rule));
  QZ_TRY(PyValue B, angle_from_sides(b, a, c));
  QZ_TRY(PyValue C, third_angle(A, B));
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
  QZ_TRY(PyValue sB, sin_degrees(B));
  QZ_TRY(PyValue left, value_mul(a, sB));
  QZ_TRY(PyValue sA, sin_degrees(A));
  QZ_TRY(PyValue right, value_mul(b, sA));
  QZ_TRY(PyValue s2, max_with_one({a, b}));
  QZ_TRY(PyValue e2, abs_diff_over(left, right, s2));
  QZ_TRY(PyValue e3, angle_sum_term(A, B, C));
  QZ_TRY(PyValue e, value_add(e1, e2));
  QZ_TRY(PyValue err, value_add(e, e3));
  return value_float(err);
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
  QZ_TRY(PyValue root, math_call("sqrt", p));
  QZ_TRY(PyValue area, value_mul(num(0.25), root));
  return dict_of({{"area", area}, {"s", s}});
}

// The textbook product s(s - a)(s - b)(s - c) against the squared area, and s itself.
PyResult check_body_heron_area(const PyValue& in, const PyValue& out, const PyValue& s) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue area, item(out, "area"));
  QZ_TRY(PyValue area2, value_pow(area, pyint(2)));
  QZ_TRY(PyValue sa, value_sub(s, a));
  QZ_TRY(PyValue p1, value_mul(s, sa));
  QZ_TRY(PyValue sb, value_sub(s, b));
  QZ_TRY(PyValue p2, value_mul(p1, sb));
  QZ_TRY(PyValue sc, value_sub(s, c));
  QZ_TRY(PyValue p3, value_mul(p2, sc));
  QZ_TRY(PyValue g1, abs_diff(area2, p3));
  QZ_TRY(PyValue area2b, value_pow(area, pyint(2)));
  QZ_TRY(PyValue scale, max_with_one({area2b}));
  QZ_TRY(PyValue t1, value_truediv(g1, scale));
  QZ_TRY(PyValue given_s, item(out, "s"));
  QZ_TRY(PyValue t2, rel_diff(given_s, s));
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

}  // namespace

void add_triangle_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"law_of_sines_aas", {{"A"}, {"B"}, {"a"}}, proc_law_of_sines_aas, check_law_of_sines_aas});
  rows.push_back({"law_of_sines_ssa", {{"a"}, {"b"}, {"A"}}, proc_law_of_sines_ssa, check_law_of_sines_ssa});
  rows.push_back({"law_of_cosines_sss", {{"a"}, {"b"}, {"c"}}, proc_law_of_cosines_sss, check_law_of_cosines_sss});
  rows.push_back({"law_of_cosines_sas", {{"b"}, {"c"}, {"A"}}, proc_law_of_cosines_sas, check_law_of_cosines_sas});
  rows.push_back({"heron_area", {{"a"}, {"b"}, {"c"}}, proc_heron_area, check_heron_area});
}

}  // namespace corvane::trig
