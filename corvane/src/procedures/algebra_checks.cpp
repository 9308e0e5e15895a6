// Check bodies of the algebra capabilities: each measures, in its own way, how
// far an answer is from the relation it claims, as one residual.
#include <cmath>

#include "algebra_ops.hpp"
#include "corvane/algebra.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane {

using namespace qz;
using algebra_ops::I;
using algebra_ops::length;
using algebra_ops::max_abs;

namespace {

// |x - y| / max(1.0, |y|)
PyResult relative_to(const PyValue& x, const PyValue& y) {
  QZ_TRY(PyValue top, abs_diff(x, y));
  QZ_TRY(PyValue size, value_abs(y));
  QZ_TRY(PyValue scale, max_with_one({size}));
  return value_truediv(top, scale);
}

// max(abs(x - y) for x, y in zip(xs, ys)); NaN when one difference is NaN.
PyResult max_abs_difference(const PyValue& xs, const PyValue& ys) {
  QZ_TRY(PyValue pairs, value_zip(xs, ys));
  QZ_TRY(PyValue diffs, algebra_ops::map_list(
                            pairs, [](const PyValue& pair) { return abs_diff(pair.items()[0], pair.items()[1]); }));
  return algebra_ops::max_of_terms(std::span<const PyValue>(&diffs, 1));
}

// The region a quadratic or absolute-value inequality must answer.
const char* expected_region(const PyValue& rel, bool between_when_below) {
  bool below = algebra_ops::text_is_one_of(rel, "<", "<=");
  return below == between_when_below ? "between" : "outside";
}

// region == expected: equal texts, and never a value of another kind.
bool region_is(const PyValue& region, const char* expected) {
  return region.is(ValueKind::Str) && region.text() == expected;
}

// The coefficient list of an input as floats, leading zeros trimmed.
PyResult float_coefficients(const PyValue& inputs, const char* key) {
  QZ_TRY(PyValue coefficients, item(inputs, key));
  QZ_TRY(PyValue as_floats, algebra_ops::floats_of(coefficients));
  return trim_coefficients(as_floats);
}

}  // namespace

PyResult residual_abs_linear_inequality(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"a", "b", "c", "rel"}));
  const auto& [a, b, c, rel] = given;
  QZ_TRY(auto out, algebra_ops::items_of(outputs, {"lower", "upper", "region"}));
  const auto& [lower, upper, region] = out;
  // Relative to c at every size (c > 0 is asked of the inputs; the smallest normal double
  // keeps a judged c <= 0 from dividing by it).
  QZ_TRY(PyValue m, max_of({c, num(0x1p-1022)}));
  // Each boundary point lies on |a x + b| = c.
  auto on_boundary = [&, &a = a, &b = b, &c = c](const PyValue& x) -> PyResult {  // clang 14: no binding captures
    QZ_TRY(PyValue inner, mul_add(a, x, b));
    QZ_TRY(PyValue mag, value_abs(inner));
    QZ_TRY(PyValue err, abs_diff(mag, c));
    return value_truediv(err, m);
  };
  QZ_TRY(PyValue e1, on_boundary(lower));
  QZ_TRY(PyValue e2, on_boundary(upper));
  // ... and the two points are the two different pieces, -c and c.
  QZ_TRY(PyValue lower_piece, mul_add(a, lower, b));
  QZ_TRY(PyValue upper_piece, mul_add(a, upper, b));
  QZ_TRY(PyValue pieces, value_add(lower_piece, upper_piece));
  QZ_TRY(PyValue pieces_abs, value_abs(pieces));
  QZ_TRY(PyValue e3, value_truediv(pieces_abs, m));
  QZ_TRY(bool misordered, value_lt(upper, lower));
  bool wrong_region = !region_is(region, expected_region(rel, true));
  QZ_TRY(PyValue e12, value_add(e1, e2));
  QZ_TRY(PyValue e123, value_add(e12, e3));
  QZ_TRY(double fe, value_to_f64(e123));
  if (fe > 1e-9 && std::isfinite(fe) && !value_eq(lower, upper)) {
    // a x + b of a boundary point keeps the rounding of b (b = 1e9, c = 1e-3): judged against
    // it when the doubles still tell the two points apart.
    QZ_TRY(double fb, value_to_f64(b));
    QZ_TRY(double fc, value_to_f64(c));
    QZ_TRY(double fm, value_to_f64(m));
    e123 = num(fe * fm / std::fmax(fm, rounding_scale(2 * (std::fabs(fb) + fc))));
  }
  QZ_TRY(PyValue flags, value_add(PyValue::boolean(misordered), PyValue::boolean(wrong_region)));
  return value_add(e123, flags);
}

PyResult quadratic_inequality_residual(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"a", "b", "c"}));
  const auto& [a, b, c] = given;
  PyValue worst = num(0.0);
  for (const char* key : {"r1", "r2"}) {
    QZ_TRY(PyValue r, item(outputs, key));
    QZ_TRY(PyValue ar, value_mul(a, r));
    QZ_TRY(PyValue arr, value_mul(ar, r));
    QZ_TRY(PyValue br, value_mul(b, r));
    PyValue terms = PyValue::list({arr, br, c});
    QZ_TRY(PyValue mags, algebra_ops::map_list(terms, value_abs));
    QZ_TRY(PyValue scale, value_sum(mags, I(0)));
    if (!value_truth(scale)) scale = num(1.0);
    QZ_TRY(PyValue total, value_sum(terms, I(0)));
    QZ_TRY(PyValue total_abs, value_abs(total));
    QZ_TRY(PyValue ratio, value_truediv(total_abs, scale));
    QZ_TRY(worst, algebra_ops::max_of_terms({worst, ratio}));
  }
  // The roots add up to -b/a.
  QZ_TRY(PyValue r1, item(outputs, "r1"));
  QZ_TRY(PyValue r2, item(outputs, "r2"));
  QZ_TRY(PyValue roots, value_add(r1, r2));
  QZ_TRY(PyValue ba, value_truediv(b, a));
  QZ_TRY(PyValue off, value_add(roots, ba));
  QZ_TRY(PyValue off_abs, value_abs(off));
  QZ_TRY(PyValue ba_again, value_truediv(b, a));
  QZ_TRY(PyValue ba_abs, value_abs(ba_again));
  // Two roots of opposite signs cancel in their sum: it is as exact as the roots themselves.
  QZ_TRY(PyValue r1_abs, value_abs(r1));
  QZ_TRY(PyValue r2_abs, value_abs(r2));
  QZ_TRY(PyValue roots_size, value_add(r1_abs, r2_abs));
  QZ_TRY(PyValue scale, max_with_one({ba_abs, roots_size}));
  QZ_TRY(PyValue sum_term, value_truediv(off_abs, scale));
  QZ_TRY(worst, value_iadd(worst, sum_term));
  QZ_TRY(PyValue first, item(outputs, "r1"));
  QZ_TRY(PyValue second, item(outputs, "r2"));
  QZ_TRY(bool misordered, value_le(second, first));
  QZ_TRY(PyValue region, item(outputs, "region"));
  QZ_TRY(PyValue rel, item(inputs, "rel"));
  QZ_TRY(bool opens_up, value_lt(I(0), a));
  bool wrong_region = !region_is(region, expected_region(rel, opens_up));
  QZ_TRY(PyValue flags, value_add(PyValue::boolean(misordered), PyValue::boolean(wrong_region)));
  return value_iadd(worst, flags);
}

PyResult check_linear_system_3x3(const PyValue& inputs, const PyValue& outputs) {
  PyValue worst = num(0.0);
  QZ_TRY(auto out, algebra_ops::items_of(outputs, {"x", "y", "z"}));
  const auto& [x, y, z] = out;
  QZ_TRY(PyValue augmented, item(inputs, "augmented"));
  QZ_TRY(ValueVec rows, value_to_vec(augmented));
  for (const PyValue& row : rows) {
    ValueVec terms;
    int column = 0;
    for (const PyValue* v : {&x, &y, &z}) {
      QZ_TRY(PyValue coefficient, value_getitem(row, I(column++)));
      QZ_TRY(PyValue t, value_mul(coefficient, *v));
      terms.push_back(std::move(t));
    }
    PyValue term_list = PyValue::list(std::move(terms));
    QZ_TRY(PyValue constant, value_getitem(row, I(3)));
    QZ_TRY(PyValue left, value_sum(term_list, I(0)));
    QZ_TRY(PyValue r, abs_diff(left, constant));
    QZ_TRY(PyValue mags, algebra_ops::map_list(term_list, value_abs));
    QZ_TRY(PyValue mag_sum, value_sum(mags, I(0)));
    QZ_TRY(PyValue constant_abs, value_abs(constant));
    QZ_TRY(PyValue size, value_add(mag_sum, constant_abs));
    QZ_TRY(PyValue s, max_with_one({size}));
    QZ_TRY(PyValue ratio, value_truediv(r, s));
    QZ_TRY(worst, algebra_ops::max_of_terms({worst, ratio}));
  }
  return worst;
}

namespace {

PyResult real_root_count(std::span<const PyValue> args) {
  if (args.size() != 1) return PyError::type("real_root_count() takes one argument");
  QZ_TRY(bool negative, value_lt(args[0], I(0)));
  if (negative) return I(0);
  return I(value_eq(args[0], I(0)) ? 1 : 2);
}

// The number of real roots of (c x + d)^2 = a x + b: from the float discriminant when it
// clears the rounding of its terms, otherwise exactly in the numbers as written (in floats,
// d^2 - b and 2 c d - a lose b and a beside a large d, and with them the count).
PyResult squared_root_count(const PyValue& a, const PyValue& b, const PyValue& c, const PyValue& d) {
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  QZ_TRY(double fd, value_to_f64(d));
  if (fc == 0) return I(fa == 0 ? 0 : 1);
  double A = fc * fc, B = 2 * fc * fd - fa, C = fd * fd - fb, D = B * B - 4 * A * C;
  double size = B * B + 4 * A * (std::fabs(C) + 2 * (fd * fd + std::fabs(fb))) +
                4 * std::fabs(B) * (2 * std::fabs(fc * fd) + std::fabs(fa));
  if (std::isfinite(D) && std::isfinite(size) && std::fabs(D) > 1e-12 * size) return I(D > 0 ? 2 : 0);
  QZ_TRY(PyValue ea, to_exact_fraction(a));
  QZ_TRY(PyValue eb, to_exact_fraction(b));
  QZ_TRY(PyValue ec, to_exact_fraction(c));
  QZ_TRY(PyValue ed, to_exact_fraction(d));
  QZ_TRY(auto squared, squared_equation(ea, eb, ec, ed));
  const auto& [EA, EB, EC] = squared;
  QZ_TRY(PyValue bb, value_mul(EB, EB));
  QZ_TRY(PyValue four_a, value_mul(I(4), EA));
  QZ_TRY(PyValue four_ac, value_mul(four_a, EC));
  QZ_TRY(PyValue exact_d, value_sub(bb, four_ac));
  PyValue counter = PyValue::function(real_root_count);
  return value_call(counter, std::span<const PyValue>(&exact_d, 1));
}

}  // namespace

PyResult radical_equation_residual(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"a", "b", "c", "d"}));
  const auto& [a, b, c, d] = given;
  QZ_TRY(PyValue count, item(outputs, "count"));
  QZ_TRY(PyValue solutions, item(outputs, "solutions"));
  QZ_TRY(PyValue solution_count, value_len(solutions));
  if (!value_eq(count, solution_count)) return num(1.0);
  PyValue worst = num(0.0);
  QZ_TRY(ValueVec xs, value_to_vec(solutions));
  for (const PyValue& x : xs) {
    QZ_TRY(PyValue u, mul_add(a, x, b));
    // A radicand negative by a rounding error counts as zero.
    QZ_TRY(PyValue ax, value_mul(a, x));
    QZ_TRY(PyValue ax_abs, value_abs(ax));
    QZ_TRY(PyValue b_abs, value_abs(b));
    QZ_TRY(PyValue size, max_with_one({ax_abs, b_abs}));
    QZ_TRY(PyValue bound, value_mul(num(-1e-12), size));
    QZ_TRY(bool negative, value_lt(u, bound));
    if (negative) return num(1.0);
    QZ_TRY(PyValue radicand, max_of({num(0.0), u}));
    QZ_TRY(PyValue r, math_call("sqrt", radicand));
    QZ_TRY(PyValue right, mul_add(c, x, d));
    QZ_TRY(PyValue err, abs_diff(r, right));
    QZ_TRY(PyValue r_abs, value_abs(r));
    QZ_TRY(PyValue cx, value_mul(c, x));
    QZ_TRY(PyValue cx_abs, value_abs(cx));
    QZ_TRY(PyValue d_abs, value_abs(d));
    QZ_TRY(PyValue scale, max_with_one({r_abs, cx_abs, d_abs}));
    QZ_TRY(PyValue ratio, value_truediv(err, scale));
    QZ_TRY(double fratio, value_to_f64(ratio));
    QZ_TRY(double fright, value_to_f64(right));
    if (fratio > 1e-9 && fright >= 0) {
      // A small radicand left by a x + b cancelling keeps their rounding, which its square root
      // magnifies beyond any scale: the squares, compared against their terms, may vouch for it.
      QZ_TRY(double fu, value_to_f64(u));
      QZ_TRY(double fax, value_to_f64(ax_abs));
      QZ_TRY(double fb, value_to_f64(b_abs));
      QZ_TRY(double fcx, value_to_f64(cx_abs));
      QZ_TRY(double fd, value_to_f64(d_abs));
      double terms = fax + fb + fright * (fright + 2 * (fcx + fd));
      double squares = std::fabs(fu - fright * fright) / std::fmax(1.0, terms);
      if (squares <= 1e-9) ratio = num(squares);
    }
    QZ_TRY(worst, algebra_ops::max_of_terms({worst, ratio}));
  }
  // The squared equation A x^2 + B x + C = 0 in the float coefficients.
  QZ_TRY(auto squared, squared_equation(a, b, c, d));
  const auto& [A, B, C] = squared;
  QZ_TRY(PyValue expected, squared_root_count(a, b, c, d));
  QZ_TRY(PyValue extraneous, dict_get(outputs, "extraneous", PyValue::list()));
  QZ_TRY(PyValue extra_count, value_len(extraneous));
  QZ_TRY(PyValue roots, value_add(solution_count, extra_count));
  if (!value_eq(roots, expected)) return num(1.0);
  // A shown extraneous root is a root of the squared equation: its value relative to
  // the size of its terms.
  QZ_TRY(ValueVec extra, value_to_vec(extraneous));
  for (const PyValue& x : extra) {
    QZ_TRY(PyValue x2, value_mul(x, x));
    QZ_TRY(PyValue t2, value_mul(A, x2));
    QZ_TRY(PyValue t1, value_mul(B, x));
    QZ_TRY(PyValue partial, value_add(t2, t1));
    QZ_TRY(PyValue total, value_add(partial, C));
    QZ_TRY(PyValue miss, value_abs(total));
    QZ_TRY(PyValue s2, value_abs(t2));
    QZ_TRY(PyValue s1, value_abs(t1));
    QZ_TRY(PyValue s0, value_abs(C));
    QZ_TRY(PyValue s21, value_add(s2, s1));
    QZ_TRY(PyValue size, value_add(s21, s0));
    QZ_TRY(PyValue scale, max_with_one({size}));
    QZ_TRY(PyValue ratio, value_truediv(miss, scale));
    QZ_TRY(worst, algebra_ops::max_of_terms({worst, ratio}));
  }
  return worst;
}

PyResult check_rational_equation(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"a", "b", "c", "d"}));
  QZ_TRY(PyValue x_out, item(outputs, "x"));
  // a / (x + b) = c / (x + d) holds with a and c scaled by one power of two, and with x, b and
  // d scaled by another: both brought into [1, 2), so that the cross products stay doubles.
  QZ_TRY(double ga, value_to_f64(given[0]));
  QZ_TRY(double gb, value_to_f64(given[1]));
  QZ_TRY(double gc, value_to_f64(given[2]));
  QZ_TRY(double gd, value_to_f64(given[3]));
  QZ_TRY(double gx, value_to_f64(x_out));
  const int ek = binary_exponent(std::fmax(std::fabs(ga), std::fabs(gc)));
  const int ex = binary_exponent(std::fmax(std::fabs(gx), std::fmax(std::fabs(gb), std::fabs(gd))));
  const PyValue a = num(times_pow2(ga, -ek)), c = num(times_pow2(gc, -ek));
  const PyValue b = num(times_pow2(gb, -ex)), d = num(times_pow2(gd, -ex)), x = num(times_pow2(gx, -ex));
  QZ_TRY(PyValue xb, value_add(x, b));
  if (value_eq(xb, I(0))) return num(1.0);
  QZ_TRY(PyValue xd, value_add(x, d));
  if (value_eq(xd, I(0))) return num(1.0);
  // a (x + d) = c (x + b), cross-multiplied.
  auto side = [&](const PyValue& k, const PyValue& shift) -> PyResult {
    QZ_TRY(PyValue xs, value_add(x, shift));
    return value_mul(k, xs);
  };
  QZ_TRY(PyValue left, side(a, d));
  QZ_TRY(PyValue right, side(c, b));
  QZ_TRY(PyValue err, abs_diff(left, right));
  QZ_TRY(PyValue left_again, side(a, d));
  QZ_TRY(PyValue left_abs, value_abs(left_again));
  QZ_TRY(PyValue right_again, side(c, b));
  QZ_TRY(PyValue right_abs, value_abs(right_again));
  // x + d and x + b cancel near an excluded value: each side is as exact as its terms.
  QZ_TRY(double fa, value_to_f64(a));
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fc, value_to_f64(c));
  QZ_TRY(double fd, value_to_f64(d));
  QZ_TRY(double fx, value_to_f64(x));
  const PyValue left_terms = num(std::fabs(fa) * (std::fabs(fx) + std::fabs(fd)));
  const PyValue right_terms = num(std::fabs(fc) * (std::fabs(fx) + std::fabs(fb)));
  QZ_TRY(PyValue scale, max_with_one({left_abs, right_abs, left_terms, right_terms}));
  return value_truediv(err, scale);
}

PyResult residual_factor_quadratic_integer(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(auto out, algebra_ops::items_of(outputs, {"g", "p", "q", "r", "s"}));
  const auto& [g, p, q, r, s] = out;
  for (const PyValue* v : {&g, &p, &q, &r, &s}) {
    QZ_TRY(PyValue whole, value_int(*v));
    if (!value_eq(*v, whole)) return num(1.0);
  }
  QZ_TRY(bool p_bad, value_le(p, I(0)));
  if (p_bad) return num(1.0);
  QZ_TRY(bool r_bad, value_le(r, I(0)));
  if (r_bad) return num(1.0);
  // Primitive factors, the smaller root first.
  auto coprime = [](const PyValue& k, const PyValue& m) -> Res<bool> {
    QZ_TRY(PyValue ki, value_int(k));
    QZ_TRY(PyValue mi, value_int(m));
    QZ_TRY(PyValue gcd, math_gcd(ki, mi));
    return value_eq(gcd, I(1));
  };
  QZ_TRY(bool first_primitive, coprime(p, q));
  if (!first_primitive) return num(1.0);
  QZ_TRY(bool second_primitive, coprime(r, s));
  if (!second_primitive) return num(1.0);
  auto root_of = [](const PyValue& k, const PyValue& m) -> PyResult {
    QZ_TRY(PyValue minus_m, value_neg(m));
    PyValue pair[2];
    QZ_TRY(pair[0], value_int(minus_m));
    QZ_TRY(pair[1], value_int(k));
    return value_fraction(pair);
  };
  QZ_TRY(PyValue second_root, root_of(r, s));
  QZ_TRY(PyValue first_root, root_of(p, q));
  QZ_TRY(bool misordered, value_lt(second_root, first_root));
  if (misordered) return num(1.0);
  // Multiply back: a = g p r, b = g (p s + q r), c = g q s.
  QZ_TRY(PyValue gp, value_mul(g, p));
  QZ_TRY(PyValue u1, value_mul(gp, r));
  QZ_TRY(PyValue ps, value_mul(p, s));
  QZ_TRY(PyValue qr, value_mul(q, r));
  QZ_TRY(PyValue middle, value_add(ps, qr));
  QZ_TRY(PyValue u2, value_mul(g, middle));
  QZ_TRY(PyValue gq, value_mul(g, q));
  QZ_TRY(PyValue u3, value_mul(gq, s));
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"a", "b", "c"}));
  const auto& [a, b, c] = given;
  QZ_TRY(PyValue pairs, value_zip(PyValue::tuple({u1, u2, u3}), PyValue::tuple({a, b, c})));
  QZ_TRY(PyValue errors, algebra_ops::map_list(pairs, [](const PyValue& pair) {
    return relative_to(pair.items()[0], pair.items()[1]);
  }));
  return algebra_ops::max_of_terms(std::span<const PyValue>(&errors, 1));
}

PyResult check_partial_fractions_linear(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue A, item(outputs, "A"));
  QZ_TRY(PyValue B, item(outputs, "B"));
  QZ_TRY(auto given, algebra_ops::items_of(inputs, {"p", "q", "r1", "r2"}));
  const auto& [p, q, r1, r2] = given;
  // A (x - r2) + B (x - r1) = p x + q, coefficient by coefficient.
  QZ_TRY(PyValue ab, value_add(A, B));
  QZ_TRY(PyValue x_err, abs_diff(ab, p));
  QZ_TRY(PyValue p_abs, value_abs(p));
  QZ_TRY(PyValue a_abs, value_abs(A));
  QZ_TRY(PyValue b_abs, value_abs(B));
  QZ_TRY(PyValue x_scale, max_with_one({p_abs, a_abs, b_abs}));
  QZ_TRY(PyValue t1, value_truediv(x_err, x_scale));
  QZ_TRY(PyValue minus_a, value_neg(A));
  QZ_TRY(PyValue ar2, value_mul(minus_a, r2));
  QZ_TRY(PyValue br1, value_mul(B, r1));
  QZ_TRY(PyValue constant, value_sub(ar2, br1));
  QZ_TRY(PyValue c_err, abs_diff(constant, q));
  QZ_TRY(PyValue q_abs, value_abs(q));
  QZ_TRY(PyValue ar2_plain, value_mul(A, r2));
  QZ_TRY(PyValue ar2_abs, value_abs(ar2_plain));
  QZ_TRY(PyValue br1_again, value_mul(B, r1));
  QZ_TRY(PyValue br1_abs, value_abs(br1_again));
  QZ_TRY(PyValue c_scale, max_with_one({q_abs, ar2_abs, br1_abs}));
  QZ_TRY(PyValue t2, value_truediv(c_err, c_scale));
  return value_add(t1, t2);
}

PyResult long_division_residual(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue p, float_coefficients(inputs, "dividend"));
  QZ_TRY(PyValue d, float_coefficients(inputs, "divisor"));
  QZ_TRY(PyValue q, item(outputs, "quotient"));
  QZ_TRY(PyValue r, item(outputs, "remainder"));
  // The remainder's degree must stay below the divisor's.
  QZ_TRY(PyValue len_d, value_len(d));
  QZ_TRY(PyValue len_r, value_len(r));
  QZ_TRY(bool reaches, value_le(len_d, len_r));
  if (reaches) {
    QZ_TRY(size_t nr, length(r));
    QZ_TRY(size_t nd, length(d));
    QZ_TRY(PyValue high, value_slice(r, 0, static_cast<int64_t>(nr - nd + 1)));
    QZ_TRY(ValueVec entries, value_to_vec(high));
    for (const PyValue& e : entries)
      if (value_truth(e)) return num(1.0);
  }
  QZ_TRY(ValueVec qv, value_to_vec(q));
  QZ_TRY(ValueVec dv, value_to_vec(d));
  const int64_t prod_len = static_cast<int64_t>(qv.size() + dv.size()) - 1;
  ValueVec prod(prod_len > 0 ? static_cast<size_t>(prod_len) : 0, num(0.0));
  for (size_t i = 0; i < qv.size(); ++i) {
    for (size_t j = 0; j < dv.size(); ++j) {
      QZ_TRY(PyValue ab, value_mul(qv[i], dv[j]));
      if (i + j >= prod.size()) return PyError::index();
      QZ_TRY(prod[i + j], value_iadd(prod[i + j], ab));
    }
  }
  PyValue prod_list = PyValue::list(std::move(prod));
  QZ_TRY(size_t np, length(p));
  QZ_TRY(size_t nr, length(r));
  const size_t n = std::max({prod_list.items().size(), nr, np});
  auto pad_leading_zeros = [n](const PyValue& v) -> PyResult {
    QZ_TRY(ValueVec items, value_to_vec(v));
    ValueVec out(n > items.size() ? n - items.size() : 0, num(0.0));
    out.insert(out.end(), items.begin(), items.end());
    return PyValue::list(std::move(out));
  };
  PyValue pad = PyValue::function([pad_leading_zeros](std::span<const PyValue> args) -> PyResult {
    if (args.size() != 1) return PyError::type("pad_leading_zeros() takes one argument");
    return pad_leading_zeros(args[0]);
  });
  auto padded = [&pad](const PyValue& v) { return value_call(pad, std::span<const PyValue>(&v, 1)); };
  QZ_TRY(PyValue prod_padded, padded(prod_list));
  QZ_TRY(PyValue r_padded, padded(r));
  QZ_TRY(PyValue pairs, value_zip(prod_padded, r_padded));
  QZ_TRY(PyValue recon, algebra_ops::map_list(pairs, [](const PyValue& pair) {
    return value_add(pair.items()[0], pair.items()[1]);
  }));
  QZ_TRY(PyValue p_max, max_abs(p));
  QZ_TRY(PyValue prod_max, max_abs(prod_list));
  QZ_TRY(PyValue scale, max_with_one({p_max, prod_max}));
  QZ_TRY(PyValue p_padded, padded(p));
  QZ_TRY(PyValue worst, max_abs_difference(recon, p_padded));
  return value_truediv(worst, scale);
}

PyResult synthetic_division_residual(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue p, float_coefficients(inputs, "coefficients"));
  QZ_TRY(PyValue q, item(outputs, "quotient"));
  QZ_TRY(PyValue rem, item(outputs, "remainder"));
  QZ_TRY(PyValue r, item(inputs, "r"));
  QZ_TRY(PyValue len_q, value_len(q));
  QZ_TRY(PyValue len_p, value_len(p));
  QZ_TRY(PyValue degree, value_sub(len_p, I(1)));
  if (!value_eq(len_q, degree)) return num(1.0);
  // (x - r) q(x) + rem, highest power first.
  QZ_TRY(size_t nq, length(q));
  QZ_TRY(PyValue first, value_getitem(q, I(0)));
  ValueVec back{first};
  for (size_t i = 1; i < nq; ++i) {
    QZ_TRY(PyValue qi, value_getitem(q, I(static_cast<int64_t>(i))));
    QZ_TRY(PyValue prev, value_getitem(q, I(static_cast<int64_t>(i - 1))));
    QZ_TRY(PyValue shifted, value_mul(r, prev));
    QZ_TRY(PyValue bi, value_sub(qi, shifted));
    back.push_back(std::move(bi));
  }
  QZ_TRY(PyValue last, value_getitem(q, I(-1)));
  QZ_TRY(PyValue shifted_last, value_mul(r, last));
  QZ_TRY(PyValue constant, value_sub(rem, shifted_last));
  back.push_back(std::move(constant));
  QZ_TRY(PyValue p_max, max_abs(p));
  QZ_TRY(PyValue q_max, max_abs(q));
  QZ_TRY(PyValue r_abs, value_abs(r));
  QZ_TRY(PyValue r_scale, max_with_one({r_abs}));
  QZ_TRY(PyValue q_scale, value_mul(q_max, r_scale));
  QZ_TRY(PyValue scale, max_with_one({p_max, q_scale}));
  QZ_TRY(PyValue worst, max_abs_difference(PyValue::list(std::move(back)), p));
  return value_truediv(worst, scale);
}

namespace {

// The quotient of an exact polynomial by x - r (the remainder dropped).
PyResult deflate(const PyValue& poly, const PyValue& r) {
  const ValueVec& qs = poly.items();
  ValueVec b{qs[0]};
  for (size_t k = 1; k < qs.size(); ++k) {
    QZ_TRY(PyValue carried, value_mul(b.back(), r));
    QZ_TRY(PyValue next, value_add(qs[k], carried));
    b.push_back(std::move(next));
  }
  b.pop_back();
  return PyValue::list(std::move(b));
}

}  // namespace

PyResult rational_roots_residual(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue trimmed, float_coefficients(inputs, "coefficients"));
  QZ_TRY(PyValue P, algebra_ops::map_list(trimmed, value_int));
  QZ_TRY(PyValue exact_texts, dict_get(outputs, "roots_exact", PyValue::list()));
  QZ_TRY(PyValue E, algebra_ops::map_list(exact_texts, as_fraction));
  QZ_TRY(PyValue n_exact, value_len(E));
  QZ_TRY(PyValue count, item(outputs, "count"));
  if (!value_eq(count, n_exact)) return num(1.0);
  QZ_TRY(PyValue roots, item(outputs, "roots"));
  QZ_TRY(PyValue n_roots, value_len(roots));
  if (!value_eq(n_roots, n_exact)) return num(1.0);
  QZ_TRY(PyValue distinct, value_to_set(E));
  QZ_TRY(PyValue n_distinct, value_len(distinct));
  QZ_TRY(bool repeated, value_lt(n_distinct, n_exact));
  if (repeated) return num(1.0);
  // Every claimed root is exact, and every float matches its exact root.
  bool all_roots = true;
  for (const PyValue& r : E.items()) {
    QZ_TRY(PyValue v, eval_poly_exact(P, r));
    if (!value_eq(v, I(0))) all_roots = false;
  }
  if (!all_roots) return num(1.0);
  QZ_TRY(PyValue pairs, value_zip(E, roots));
  for (const PyValue& pair : pairs.items()) {
    QZ_TRY(PyValue ef, value_float(pair.items()[0]));
    QZ_TRY(PyValue diff, rel_diff(ef, pair.items()[1]));
    QZ_TRY(bool off, value_lt(num(1e-15), diff));
    if (off) return num(1.0);
  }
  // Divide the claimed roots out, each as often as it divides ...
  QZ_TRY(PyValue Q, algebra_ops::map_list(P, as_fraction));
  for (const PyValue& r : E.items()) {
    while (Q.items().size() > 1) {
      QZ_TRY(PyValue v, eval_poly_exact(Q, r));
      if (!value_eq(v, I(0))) break;
      QZ_TRY(Q, deflate(Q, r));
    }
  }
  if (Q.items().size() == 1) return num(0.0);
  // ... and the rest must have no rational root left.
  QZ_TRY(PyValue denominators, algebra_ops::map_list(Q, value_denominator));
  QZ_TRY(PyValue L, math_gcd_lcm("lcm", denominators.items()));
  QZ_TRY(PyValue Z, algebra_ops::map_list(Q, [&L](const PyValue& x) -> PyResult {
    QZ_TRY(PyValue scaled, value_mul(x, L));
    return value_int(scaled);
  }));
  QZ_TRY(PyValue G, math_gcd_lcm("gcd", Z.items()));
  QZ_TRY(Z, algebra_ops::map_list(Z, [&G](const PyValue& z) { return value_floordiv(z, G); }));
  if (value_eq(Z.items().back(), I(0))) return num(1.0);
  bool missing = false;
  QZ_CHECK(for_each_rational_root(Z, [&missing](const PyValue&) -> Res<bool> {
    missing = true;
    return false;
  }));
  return num(missing ? 1.0 : 0.0);
}

PyResult check_infinite_geometric_series(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue sum, item(outputs, "sum"));
  QZ_TRY(PyValue a, item(inputs, "a"));
  QZ_TRY(PyValue r, item(inputs, "r"));
  QZ_TRY(PyValue gap, value_sub(I(1), r));
  QZ_TRY(PyValue back, value_mul(sum, gap));
  return relative_to(back, a);
}

}  // namespace corvane
