// Capability family: inequalities, systems, equations, factoring, polynomial
// division, rational roots and geometric series.
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "algebra_ops.hpp"
#include "corvane/algebra.hpp"
#include "float_road.hpp"
#include "qz/runtime/float_text.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane {

using namespace qz;
using algebra_ops::I;

namespace {

// Wraps n and d as a two-item argument array for value_fraction. The factoring procedure reads its
// result's numerator and denominator, and road_factor_quadratic_integer reproduces them by
// dividing by the gcd over a positive 2A.
PyResult fraction_of(const PyValue& n, const PyValue& d) {
  PyValue pair[] = {n, d};
  return value_fraction(pair);
}

// The two boundary points sorted ascending: sorted() of two swaps them only when the
// second is less than the first.
Res<std::pair<PyValue, PyValue>> ascending(const PyValue& x1, const PyValue& x2) {
  QZ_TRY(bool swap, value_lt(x2, x1));
  if (swap) return std::pair<PyValue, PyValue>(x2, x1);
  return std::pair<PyValue, PyValue>(x1, x2);
}

// Builds the answer dict under the caller's two key names, so the same shape serves both
// inequalities. The solution text comes from inequality_solution_text, given the sorted bounds,
// the relation text and the region flag as a runtime boolean.
PyResult inequality_answer(const char* first, const char* second, const PyValue& lower, const PyValue& upper,
                           const PyValue& rel, bool between) {
  QZ_TRY(PyValue solution, inequality_solution_text(lower, upper, rel, PyValue::boolean(between)));
  return dict_of({{first, lower},
                  {second, upper},
                  {"region", text(between ? "between" : "outside")},
                  {"solution", solution}});
}

// Solves |a x + b| rel c. The boundaries are where a x + b equals -c and c, so x1 = (-c - b)/a and
// x2 = (c - b)/a. A negative a reverses them, hence the sort. Example: a = 2, b = -4, c = 6 gives
// x1 = -1 and x2 = 5; with "<" the answer is between, -1 < x < 5.
PyResult proc_abs_linear_inequality(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &rel = args[3];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}}));
  if (value_eq(a, I(0))) return refuse("a must not be 0 (no x inside the absolute value)");
  QZ_TRY(bool non_positive, value_le(c, I(0)));
  // Refused rather than answered, because this capability only gives the two-point forms, between
  // or outside.
  if (non_positive) return refuse("c must be positive (with c <= 0 the solution set is empty, a point or every x)");
  QZ_TRY(PyValue minus_c, value_neg(c));
  QZ_TRY(PyValue left, value_sub(minus_c, b));
  QZ_TRY(PyValue x1, value_truediv(left, a));
  QZ_TRY(PyValue right, value_sub(c, b));
  QZ_TRY(PyValue x2, value_truediv(right, a));
  QZ_TRY(auto bounds, ascending(x1, x2));
  // Any relation text other than "<" or "<=" counts as outside here. The float road instead
  // declines any text that is not one of the four relations.
  bool between = algebra_ops::text_is_one_of(rel, "<", "<=");
  return inequality_answer("lower", "upper", bounds.first, bounds.second, rel, between);
}

// Solves a x^2 + b x + c rel 0 when the discriminant d = b^2 - 4ac is positive. The sign of a and
// the relation decide whether the answer is between or outside the roots.
PyResult proc_quadratic_inequality(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &rel = args[3];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}}));
  if (value_eq(a, I(0))) return refuse("a must not be 0 (not a quadratic)");
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue four_a, value_mul(I(4), a));
  QZ_TRY(PyValue four_ac, value_mul(four_a, c));
  QZ_TRY(PyValue d, value_sub(bb, four_ac));
  // Both d = 0 and d < 0 are refused, since there are then no two distinct boundary points.
  QZ_TRY(bool no_two_roots, value_le(d, I(0)));
  if (no_two_roots)
    return refuse("refused: the quadratic has no two distinct real roots (this capability answers that case only)");
  // Cancellation-free roots: b and the signed root share a sign, and the
  // second root comes from the product c/a.
  QZ_TRY(PyValue root, math_call("sqrt", d));
  QZ_TRY(PyValue signed_root, math_copysign(root, b));
  QZ_TRY(PyValue sum, value_add(b, signed_root));
  QZ_TRY(PyValue minus_sum, value_neg(sum));
  // Worked example: a = 1, b = -3, c = 2 gives d = 1, signed_root = -1, sum = -4 and q = 2. So x1
  // = q/a = 2 and x2 = c/q = 1, sorted to (1, 2).
  QZ_TRY(PyValue q, value_truediv(minus_sum, I(2)));
  QZ_TRY(PyValue x1, value_truediv(q, a));
  QZ_TRY(PyValue x2_signed, value_truediv(c, q));
  // c = 0 gives the root 0 with the sign of q, which the solution text would show as -0.
  QZ_TRY(PyValue x2, value_add(x2_signed, num(0.0)));
  QZ_TRY(auto roots, ascending(x1, x2));
  bool below = algebra_ops::text_is_one_of(rel, "<", "<=");
  QZ_TRY(bool opens_up, value_lt(I(0), a));
  // An upward parabola (a > 0) is below zero between its roots. A downward one is below zero
  // outside them. Example: a = -1 with "<" gives below = true and opens_up = false, so the region
  // is outside.
  return inequality_answer("r1", "r2", roots.first, roots.second, rel, below == opens_up);
}

// ---- float roads of the two inequalities ----

// The comparison, one of its four choices (nothing else is taken): strict, and the
// region below the boundary.
bool road_relation(std::string_view rel, bool& strict, bool& below) {
  // Declining any other text leaves the odd relation to the runtime road.
  if (rel != "<" && rel != "<=" && rel != ">" && rel != ">=") return false;
  strict = rel == "<" || rel == ">";
  below = rel == "<" || rel == "<=";
  return true;
}

// inequality_answer of the two boundary points, put in ascending order as ascending() does.
bool road_inequality_answer(const char* first, const char* second, double x1, double x2, bool strict,
                            bool between, FloatAnswer& out) {
  // The same swap rule as ascending(): it swaps only when x2 < x1 strictly.
  const bool swap = x2 < x1;
  const double lower = swap ? x2 : x1, upper = swap ? x1 : x2;
  // A boundary that overflowed or became NaN declines, leaving the answer to the runtime.
  if (!std::isfinite(lower) || !std::isfinite(upper)) return false;
  // The stored values stay full doubles. Only the solution text uses ten significant digits, and a
  // formatting failure declines before anything is put.
  Res<std::string> lo = format_float(lower, ".10g"), hi = format_float(upper, ".10g");
  if (!lo || !hi) return false;
  out.put(first, lower);
  out.put(second, upper);
  out.put_text("region", between ? "between" : "outside");
  out.put_text("solution", inequality_text(*lo, *hi, strict, between));
  return true;
}

bool road_abs_linear_inequality(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 26;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  bool strict, below;
  // Declines exactly where the runtime refuses (a = 0, c <= 0), and on inputs road::reals rejects,
  // so those messages come from the runtime procedure.
  if (!road::reals(in, 3) || !road_relation(in.text[3], strict, below) || a == 0.0 ||
      c <= 0.0)
    return false;
  if (!road_inequality_answer("lower", "upper", (-c - b) / a, (c - b) / a, strict, below, out)) return false;
  // Reads the bounds back from the first two outputs. This relies on road_inequality_answer
  // putting the lower bound first, then the upper bound.
  const double lower = out.out[0].x, upper = out.out[1].x;
  // The floor at the smallest normal double keeps the divisions below finite even when c is tiny.
  const double m = std::fmax(c, 0x1p-1022);
  const double lower_piece = a * lower + b, upper_piece = a * upper + b;
  // Each boundary must give |a x + b| = c, and the two pieces are -c and c, so they add to 0.
  // Example: a = 2, b = -4, c = 6 gives pieces -6 and 6, so e = 0.
  const double e = (std::fabs(std::fabs(lower_piece) - c) / m + std::fabs(std::fabs(upper_piece) - c) / m) +
                   std::fabs(lower_piece + upper_piece) / m;
  // Past the first scale the check widens it: the runtime road answers those.
  if (!(e <= 1e-9)) return false;
  out.residual = e + 0.0;  // plus the two flags, false
  return true;
}

bool road_quadratic_inequality(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 35;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  bool strict, below;
  if (!road::reals(in, 3) || !road_relation(in.text[3], strict, below) || a == 0.0)
    return false;
  const double d = road::discriminant(a, b, c);
  // The negated test declines d <= 0 and also a NaN discriminant. This mirrors the runtime
  // refusal.
  if (!(d > 0.0)) return false;
  const double q = -(b + std::copysign(std::sqrt(d), b)) / 2.0;
  // Guards the division c / q on the next line.
  if (q == 0.0) return false;
  // The same root formulas as the runtime. The + 0.0 turns a -0 root into +0, and below == (0 < a)
  // picks the region as on the runtime path.
  if (!road_inequality_answer("r1", "r2", q / a, c / q + 0.0, strict, below == (0.0 < a), out)) return false;
  const double r1 = out.out[0].x, r2 = out.out[1].x;
  double worst = 0.0;
  for (double r : {r1, r2}) {
    // Each root's own miss from road::quadratic_miss. A NaN miss declines, and the larger miss is
    // kept.
    const double ratio = road::quadratic_miss(a, b, c, r);
    if (std::isnan(ratio)) return false;
    if (worst < ratio) worst = ratio;
  }
  const double ba = b / a;
  // Vieta's sum: r1 + r2 must equal -b/a. Its miss is scaled by max(1, |b/a|, |r1| + |r2|).
  worst = worst + std::fabs((r1 + r2) + ba) / road::max_with_one({std::fabs(ba), std::fabs(r1) + std::fabs(r2)});
  // Distinct roots must come out strictly ascending, so equal or reversed roots add 1 to the
  // residual.
  out.residual = worst + (r2 <= r1 ? 1.0 : 0.0);  // plus the misordered flag
  return true;
}

// Checks that the augmented matrix has three rows of four entries, solves it with
// gauss_jordan_solve, and reports x, y, z as floats.
PyResult proc_linear_system_3x3(std::span<const PyValue> args) {
  const PyValue& augmented = args[0];
  static const char* const kShape = "the augmented matrix must have 3 rows of 4 numbers (a, b, c | d)";
  // value_len on an input with no length returns its error through QZ_TRY instead of refusing.
  QZ_TRY(PyValue rows, value_len(augmented));
  if (!value_eq(rows, I(3))) return refuse(kShape);
  QZ_TRY(ValueVec items, value_to_vec(augmented));
  for (const PyValue& row : items) {
    QZ_TRY(PyValue width, value_len(row));
    if (!value_eq(width, I(4))) return refuse(kShape);
  }
  QZ_TRY(PyValue solution, gauss_jordan_solve(PyValue::list(std::move(items))));
  const ValueVec& xs = solution.items();
  // Raises the same ValueError text that Python tuple unpacking gives when the solver returns
  // other than three values.
  if (xs.size() != 3) return PyError::value("expected 3 values to unpack");
  QZ_TRY(PyValue x, value_float(xs[0]));
  QZ_TRY(PyValue y, value_float(xs[1]));
  QZ_TRY(PyValue z, value_float(xs[2]));
  return dict_of({{"x", x}, {"y", y}, {"z", z}});
}

// The four inputs a, b, c, d, required finite, as the exact fractions of their decimal texts.
Res<std::array<PyValue, 4>> exact_abcd(std::span<const PyValue> args) {
  QZ_CHECK(require_finite_inputs({{"a", args[0]}, {"b", args[1]}, {"c", args[2]}, {"d", args[3]}}));
  std::array<PyValue, 4> out;
  for (size_t i = 0; i < 4; ++i) {
    // The first input that cannot be made an exact fraction ends the call with that error.
    QZ_TRY(out[i], to_exact_fraction(args[i]));
  }
  return out;
}

// Squaring gives u x^2 + v x + w = 0 (coefficients from squared_equation), solved exactly where
// possible. Each root goes to solutions if c x + d >= 0 there, else to extraneous, because
// squaring can add roots.
PyResult proc_radical_equation(std::span<const PyValue> args) {
  QZ_TRY(auto exact, exact_abcd(args));
  const auto& [A, B, C, D] = exact;
  const PyValue zero = I(0);
  if (value_eq(A, zero)) return refuse("a must not be 0 (no x under the root)");
  QZ_TRY(auto squared, squared_equation(A, B, C, D));
  const auto& [u, v, w] = squared;
  ValueVec solutions, extraneous;
  // A root is a solution exactly when the right side c x + d is not negative there.
  auto right_side_ok = [&, &C = C, &D = D](const PyValue& x) -> Res<bool> {  // clang 14: no binding captures
    QZ_TRY(PyValue cx, value_mul(C, x));
    QZ_TRY(PyValue side, value_add(cx, D));
    return value_le(zero, side);
  };
  // With u = 0 the squared equation is linear, with the single root -w / v.
  if (value_eq(u, zero)) {
    QZ_TRY(PyValue minus_w, value_neg(w));
    QZ_TRY(PyValue x, value_truediv(minus_w, v));
    QZ_TRY(bool good, right_side_ok(x));
    QZ_TRY(PyValue xf, value_float(x));
    (good ? solutions : extraneous).push_back(std::move(xf));
  } else {
    QZ_TRY(PyValue vv, value_mul(v, v));
    QZ_TRY(PyValue four_u, value_mul(I(4), u));
    QZ_TRY(PyValue four_uw, value_mul(four_u, w));
    QZ_TRY(PyValue delta, value_sub(vv, four_uw));
    // A negative delta leaves both lists empty, so count is 0.
    QZ_TRY(bool real, value_le(zero, delta));
    if (real) {
      // delta is a rational square exactly when its numerator and denominator are both perfect
      // squares. Example: 9/4 gives isqrt values 3 and 2, so sqrt(delta) = 3/2 exactly.
      QZ_TRY(PyValue num, value_numerator(delta));
      QZ_TRY(PyValue den, value_denominator(delta));
      QZ_TRY(PyValue sn, math_isqrt(num));
      QZ_TRY(PyValue sd, math_isqrt(den));
      QZ_TRY(PyValue sn2, value_mul(sn, sn));
      bool square = value_eq(sn2, num);
      if (square) {
        QZ_TRY(PyValue sd2, value_mul(sd, sd));
        square = value_eq(sd2, den);
      }
      QZ_TRY(PyValue minus_v, value_neg(v));
      // The minus root is computed first, then the plus root. Both lists are sorted at the end
      // anyway.
      for (int64_t s : {-1, 1}) {
        bool good;
        PyValue root;
        // The exact path: the root is a Fraction, so right_side_ok tests c x + d with no rounding.
        if (square) {
          QZ_TRY(PyValue sqrt_delta, fraction_of(sn, sd));
          QZ_TRY(PyValue signed_root, value_mul(I(s), sqrt_delta));
          QZ_TRY(PyValue top, value_add(minus_v, signed_root));
          QZ_TRY(PyValue two_u, value_mul(I(2), u));
          QZ_TRY(PyValue x, value_truediv(top, two_u));
          QZ_TRY(good, right_side_ok(x));
          QZ_TRY(root, value_float(x));
        } else {
          // 2u (c x + d) = p + k sqrt(delta) with 2u > 0: its sign decides.
          QZ_TRY(PyValue minus_c, value_neg(C));
          QZ_TRY(PyValue cv, value_mul(minus_c, v));
          QZ_TRY(PyValue two_u, value_mul(I(2), u));
          QZ_TRY(PyValue two_ud, value_mul(two_u, D));
          QZ_TRY(PyValue p, value_add(cv, two_ud));
          QZ_TRY(PyValue k, value_mul(I(s), C));
          QZ_TRY(PyValue sign, surd_sign(p, k, delta));
          QZ_TRY(good, value_le(zero, sign));
          QZ_TRY(PyValue mv, value_float(minus_v));
          QZ_TRY(PyValue df, value_float(delta));
          QZ_TRY(PyValue sq, math_call("sqrt", df));
          QZ_TRY(PyValue signed_sq, value_mul(I(s), sq));
          QZ_TRY(double smv, value_to_f64(mv));
          // Example: u = 1, v = -10, w = 1 gives -v = 10 and sqrt(96) ≈ 9.798. With s = 1 the root
          // is 19.798 / 2 ≈ 9.899. With s = -1 the root is 2 / 19.798 ≈ 0.101, and the product of
          // the roots is 1 = w / u.
          if (s * smv >= 0) {
            QZ_TRY(PyValue top, value_add(mv, signed_sq));
            QZ_TRY(PyValue two_u_again, value_mul(I(2), u));
            QZ_TRY(PyValue bottom, value_float(two_u_again));
            QZ_TRY(root, value_truediv(top, bottom));
          } else {
            // -v and s sqrt(delta) of opposite signs cancel: this root is 2w over the
            // other root's numerator (the roots' product is w / u), where they add.
            QZ_TRY(PyValue bottom, value_sub(mv, signed_sq));
            QZ_TRY(PyValue two_w, value_mul(I(2), w));
            QZ_TRY(PyValue top, value_float(two_w));
            QZ_TRY(root, value_truediv(top, bottom));
          }
        }
        (good ? solutions : extraneous).push_back(std::move(root));
      }
      if (value_eq(delta, zero)) {
        // The double root was appended twice.
        QZ_TRY(PyValue s1, value_to_set(PyValue::list(std::move(solutions))));
        QZ_TRY(PyValue s2, value_sorted(s1, false));
        solutions = s2.items();
        QZ_TRY(PyValue e1, value_to_set(PyValue::list(std::move(extraneous))));
        QZ_TRY(PyValue e2, value_sorted(e1, false));
        extraneous = e2.items();
      }
    }
  }
  // Both lists are returned ascending. count is the number of accepted solutions, given as a
  // float.
  QZ_TRY(PyValue sorted_solutions, value_sorted(PyValue::list(std::move(solutions)), false));
  QZ_TRY(PyValue sorted_extraneous, value_sorted(PyValue::list(std::move(extraneous)), false));
  QZ_TRY(PyValue count, value_len(sorted_solutions));
  QZ_TRY(PyValue count_f, value_float(count));
  return dict_of({{"count", count_f}, {"solutions", sorted_solutions}, {"extraneous", sorted_extraneous}});
}

// The candidate solves a(x + d) = c(x + b), which is a/(x + b) = c/(x + d) cross-multiplied. It is
// refused if it is -b or -d. Example: a = 2, b = 1, c = 1, d = 3 gives x = (1 - 6)/1 = -5, and
// both sides are -0.5. With b = d the candidate is always -b and is refused.
PyResult proc_rational_equation(std::span<const PyValue> args) {
  QZ_TRY(auto exact, exact_abcd(args));
  const auto& [A, B, C, D] = exact;
  if (value_eq(A, C))
    return refuse("no unique solution (equal numerators: no solution or the same expression on both sides)");
  QZ_TRY(PyValue cb, value_mul(C, B));
  QZ_TRY(PyValue ad, value_mul(A, D));
  QZ_TRY(PyValue top, value_sub(cb, ad));
  QZ_TRY(PyValue bottom, value_sub(A, C));
  QZ_TRY(PyValue X, value_truediv(top, bottom));
  QZ_TRY(PyValue minus_b, value_neg(B));
  bool excluded = value_eq(X, minus_b);
  if (!excluded) {
    QZ_TRY(PyValue minus_d, value_neg(D));
    excluded = value_eq(X, minus_d);
  }
  // Converted before the exclusion test so that the refusal message can show the float in "g"
  // format.
  QZ_TRY(PyValue x, value_float(X));
  if (excluded) {
    QZ_TRY(PyValue shown, value_format(x, "g"));
    return refuse("no solution: the only candidate x = " + value_str(shown) + " makes a denominator 0 (extraneous)");
  }
  return dict_of({{"x", x}});
}

// Formats k x + m. A k of 1 drops the coefficient, a zero m drops the constant, and a negative m
// prints as " - |m|". Example: (2, -3) gives "2x - 3".
PyResult linear_factor_text(std::span<const PyValue> args) {
  // Called as a runtime function through value_call, so the arity is checked here.
  if (args.size() != 2) return PyError::type("linear_factor_text() takes two arguments");
  const PyValue &k = args[0], &m = args[1];
  std::string out;
  if (value_eq(k, I(1))) {
    out = "x";
  } else {
    QZ_TRY(PyValue kt, value_format(k, ""));
    out = value_str(kt) + "x";
  }
  QZ_TRY(bool positive, value_lt(I(0), m));
  if (positive) {
    QZ_TRY(PyValue mt, value_format(m, ""));
    out += " + " + value_str(mt);
  } else {
    QZ_TRY(bool negative, value_lt(m, I(0)));
    if (negative) {
      QZ_TRY(PyValue minus_m, value_neg(m));
      QZ_TRY(PyValue mt, value_format(minus_m, ""));
      out += " - " + value_str(mt);
    }
  }
  return value_new_str(out);
}

// Factors a x^2 + b x + c as g(p x + q)(r x + s), with each root -q/p and -s/r read from the exact
// Fraction roots. Example: 6x^2 + 5x - 6 has D = 169 and sq = 13, roots -3/2 and 2/3, so p = 2, q
// = 3, r = 3, s = -2, giving "(2x + 3)(3x - 2)".
PyResult proc_factor_quadratic_integer(std::span<const PyValue> args) {
  QZ_TRY(PyValue a, value_int(args[0]));
  QZ_TRY(PyValue b, value_int(args[1]));
  QZ_TRY(PyValue c, value_int(args[2]));
  if (value_eq(a, I(0))) return refuse("a must not be 0 (not a quadratic)");
  QZ_TRY(PyValue gab, math_gcd(a, b));
  QZ_TRY(PyValue gcd, math_gcd(gab, c));
  QZ_TRY(bool positive_a, value_lt(I(0), a));
  // g takes the sign of a, so A > 0 and both root denominators 2A are positive. Floor division is
  // exact because g divides all three coefficients.
  QZ_TRY(PyValue g, value_mul(gcd, I(positive_a ? 1 : -1)));
  QZ_TRY(PyValue A, value_floordiv(a, g));
  QZ_TRY(PyValue B, value_floordiv(b, g));
  QZ_TRY(PyValue C, value_floordiv(c, g));
  QZ_TRY(PyValue bb, value_mul(B, B));
  QZ_TRY(PyValue four_a, value_mul(I(4), A));
  QZ_TRY(PyValue four_ac, value_mul(four_a, C));
  QZ_TRY(PyValue D, value_sub(bb, four_ac));
  static const char* const kNoFactors =
      "this quadratic does not factor over the integers (its discriminant is not a perfect square)";
  QZ_TRY(bool negative, value_lt(D, I(0)));
  if (negative) return refuse(kNoFactors);
  QZ_TRY(PyValue root, math_isqrt(D));
  QZ_TRY(PyValue square, value_pow(root, I(2)));
  // isqrt is the floor square root, so squaring it back detects a perfect square.
  if (!value_eq(square, D)) return refuse(kNoFactors);
  QZ_TRY(PyValue sq, math_isqrt(D));
  QZ_TRY(PyValue minus_b, value_neg(B));
  QZ_TRY(PyValue top1, value_sub(minus_b, sq));
  QZ_TRY(PyValue two_a1, value_mul(I(2), A));
  QZ_TRY(PyValue x1, fraction_of(top1, two_a1));
  QZ_TRY(PyValue top2, value_add(minus_b, sq));
  QZ_TRY(PyValue two_a2, value_mul(I(2), A));
  QZ_TRY(PyValue x2, fraction_of(top2, two_a2));
  QZ_TRY(PyValue p, value_denominator(x1));
  QZ_TRY(PyValue n1, value_numerator(x1));
  QZ_TRY(PyValue q, value_neg(n1));
  QZ_TRY(PyValue r, value_denominator(x2));
  QZ_TRY(PyValue n2, value_numerator(x2));
  QZ_TRY(PyValue s, value_neg(n2));
  std::string prefix;
  // Example: 2x^2 - 2 has g = 2, roots -1 and 1, and prints "2(x + 1)(x - 1)". A g of -1 prints
  // only "-".
  if (value_eq(g, I(1))) {
    prefix = "";
  } else if (value_eq(g, I(-1))) {
    prefix = "-";
  } else {
    QZ_TRY(PyValue gt, value_format(g, ""));
    prefix = value_str(gt);
  }
  PyValue factor_text = PyValue::function(linear_factor_text);
  PyValue first_args[] = {p, q};
  QZ_TRY(PyValue first, value_call(factor_text, first_args));
  PyValue second_args[] = {r, s};
  QZ_TRY(PyValue second, value_call(factor_text, second_args));
  QZ_TRY(PyValue first_text, value_format(first, ""));
  QZ_TRY(PyValue second_text, value_format(second, ""));
  PyValue factored =
      value_new_str(prefix + "(" + value_str(first_text) + ")(" + value_str(second_text) + ")");
  // All five numbers are reported as floats. Only factored is text.
  QZ_TRY(PyValue gf, value_float(g));
  QZ_TRY(PyValue pf, value_float(p));
  QZ_TRY(PyValue qf, value_float(q));
  QZ_TRY(PyValue rf, value_float(r));
  QZ_TRY(PyValue sf, value_float(s));
  return dict_of({{"g", gf}, {"p", pf}, {"q", qf}, {"r", rf}, {"s", sf}, {"factored", factored}});
}

// Below 2^30 the coefficients' b^2 - 4ac and every step after it are exact in int64, as
// the runtime's ints are.
bool road_factor_quadratic_integer(const RoadInputs& in, FloatAnswer& out) {
  // A non-integer input, or one of 2^30 or more in size, declines to the runtime.
  for (size_t i = 0; i < 3; ++i)
    if (!in.integer[i] || !(std::fabs(in.x[i]) < 0x1p30)) return false;
  const int64_t a = static_cast<int64_t>(in.x[0]), b = static_cast<int64_t>(in.x[1]),
                c = static_cast<int64_t>(in.x[2]);
  if (a == 0) return false;
  // std::gcd is non-negative and a is nonzero, so g is nonzero and carries the sign of a, as on
  // the runtime path.
  const int64_t g = std::gcd(std::gcd(a, b), c) * (a > 0 ? 1 : -1);
  const int64_t A = a / g, B = b / g, C = c / g;
  const int64_t D = B * B - 4 * A * C;
  if (D < 0) return false;
  // The double square root may be off by one for large D. The two loops correct sq to the exact
  // floor root before the perfect-square test.
  int64_t sq = static_cast<int64_t>(std::sqrt(static_cast<double>(D)));
  while (sq * sq > D) --sq;
  while ((sq + 1) * (sq + 1) <= D) ++sq;
  if (sq * sq != D) return false;
  // The roots as Fractions over 2A > 0: lowest terms, the denominator positive.
  const int64_t k1 = std::gcd(-B - sq, 2 * A), k2 = std::gcd(-B + sq, 2 * A);
  const int64_t p = 2 * A / k1, q = -((-B - sq) / k1), r = 2 * A / k2, s = -((-B + sq) / k2);
  // A factor's text compares its constant with 0 once when positive, else twice.
  out.steps = 33 + (q > 0 ? 1 : 2) + (s > 0 ? 1 : 2);
  auto factor_text = [](int64_t k, int64_t m) {
    std::string t = k == 1 ? "x" : std::to_string(k) + "x";
    if (m > 0) t += " + " + std::to_string(m);
    if (m < 0) t += " - " + std::to_string(-m);
    return t;
  };
  const std::string prefix = g == 1 ? "" : g == -1 ? "-" : std::to_string(g);
  const double G = static_cast<double>(g), P = static_cast<double>(p), Q = static_cast<double>(q),
               R = static_cast<double>(r), S = static_cast<double>(s);
  out.put("g", G);
  out.put("p", P);
  out.put("q", Q);
  out.put("r", R);
  out.put("s", S);
  out.put_text("factored", prefix + "(" + factor_text(p, q) + ")(" + factor_text(r, s) + ")");
  // The check: primitive factors with positive leading terms, the smaller root first...
  if (p <= 0 || r <= 0 || std::gcd(p, q) != 1 || std::gcd(r, s) != 1 || -s * p < -q * r) {
    out.residual = 1.0;
    return true;
  }
  // ... that multiply back to the coefficients.
  const double back[] = {G * P * R, G * (P * S + Q * R), G * Q * S};
  double worst = 0.0;
  for (size_t i = 0; i < 3; ++i) {
    const double e = std::fabs(back[i] - in.x[i]) / road::max_with_one({std::fabs(in.x[i])});
    // The first term seeds the maximum. Later terms replace it only when larger.
    if (i == 0 || worst < e) worst = e;
  }
  out.residual = worst;
  return true;
}

// Splits (p x + q)/((x - r1)(x - r2)) into A/(x - r1) + B/(x - r2). Example: p = 1, q = 0, r1 = 1,
// r2 = -1 gives A = 1/2 and B = (-1)/(-2) = 1/2.
PyResult proc_partial_fractions_linear(std::span<const PyValue> args) {
  const PyValue &p = args[0], &q = args[1], &r1 = args[2], &r2 = args[3];
  QZ_CHECK(require_finite_inputs({{"p", p}, {"q", q}, {"r1", r1}, {"r2", r2}}));
  if (value_eq(r1, r2)) return refuse("the two linear factors must be different (repeated factors need another form)");
  // Cover-up rule.
  auto numerator_over = [&](const PyValue& root, const PyValue& other) -> PyResult {
    QZ_TRY(PyValue pr, value_mul(p, root));
    QZ_TRY(PyValue top, value_add(pr, q));
    QZ_TRY(PyValue gap, value_sub(root, other));
    return value_truediv(top, gap);
  };
  QZ_TRY(PyValue A, numerator_over(r1, r2));
  QZ_TRY(PyValue B, numerator_over(r2, r1));
  return dict_of({{"A", A}, {"B", B}});
}

bool road_partial_fractions_linear(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 25;
  const double p = in.x[0], q = in.x[1], r1 = in.x[2], r2 = in.x[3];
  double A, B;
  // Equal roots decline so the runtime refuses them. A failed road::div also declines to the
  // runtime.
  if (!road::reals(in, 4) || r1 == r2 || !road::div(p * r1 + q, r1 - r2, A) ||
      !road::div(p * r2 + q, r2 - r1, B))
    return false;
  out.put("A", A);
  out.put("B", B);
  // A(x - r2) + B(x - r1) must rebuild p x + q: A + B matches p, and -A r2 - B r1 matches q.
  const double t1 = std::fabs((A + B) - p) / road::max_with_one({std::fabs(p), std::fabs(A), std::fabs(B)});
  const double constant = -A * r2 - B * r1;
  const double t2 =
      std::fabs(constant - q) / road::max_with_one({std::fabs(q), std::fabs(A * r2), std::fabs(B * r1)});
  out.residual = t1 + t2;
  return true;
}

// The coefficients as exact fractions, leading zeros trimmed.
PyResult exact_coefficients(const PyValue& coefficients) {
  QZ_TRY(PyValue exact, algebra_ops::map_list(coefficients, to_exact_fraction));
  return trim_coefficients(exact);
}

// Coefficients run from the highest degree down, so index 0 is the leading term. Division is exact
// on Fractions, and only the results become floats.
PyResult proc_polynomial_long_division(std::span<const PyValue> args) {
  QZ_TRY(PyValue p, exact_coefficients(args[0]));
  QZ_TRY(PyValue d, exact_coefficients(args[1]));
  const ValueVec& pv = p.items();
  const ValueVec& dv = d.items();
  // An empty divisor list gives the same IndexError as indexing its first item.
  if (dv.empty()) return PyError::index();
  if (value_eq(dv[0], I(0))) return refuse("the divisor must not be the zero polynomial");
  QZ_TRY(bool constant, value_lt(I(static_cast<int64_t>(dv.size())), I(2)));
  if (constant) return refuse("the divisor must have degree at least 1");
  // A dividend of lower degree gives quotient [0.0] and the dividend itself as remainder.
  if (pv.size() < dv.size()) {
    QZ_TRY(PyValue remainder, algebra_ops::floats_of(p));
    return dict_of({{"quotient", PyValue::list({num(0.0)})}, {"remainder", remainder}});
  }
  ValueVec r = pv;
  ValueVec q;
  // The loop runs once per quotient coefficient, deg p - deg d + 1 times. Example: [1, 0, -1] over
  // [1, -1] gives quotient [1, 1], and the remainder [0] trims to empty.
  const size_t steps = pv.size() - dv.size() + 1;
  for (size_t i = 0; i < steps; ++i) {
    QZ_TRY(PyValue c, value_truediv(r[i], dv[0]));
    q.push_back(c);
    for (size_t j = 0; j < dv.size(); ++j) {
      QZ_TRY(PyValue cd, value_mul(c, dv[j]));
      QZ_TRY(r[i + j], value_sub(r[i + j], cd));
    }
  }
  // The first steps entries of r are cancelled by construction. The rest, trimmed, is the
  // remainder.
  QZ_TRY(PyValue rest, trim_coefficients(PyValue::list(ValueVec(r.begin() + static_cast<std::ptrdiff_t>(steps), r.end()))));
  // A zero remainder trims to an empty list, so it is reported as [0].
  if (rest.items().empty()) rest = PyValue::list({I(0)});
  QZ_TRY(PyValue quotient, algebra_ops::floats_of(PyValue::list(std::move(q))));
  QZ_TRY(PyValue remainder, algebra_ops::floats_of(rest));
  return dict_of({{"quotient", quotient}, {"remainder", remainder}});
}

PyResult proc_synthetic_division(std::span<const PyValue> args) {
  const PyValue& r = args[1];
  QZ_TRY(PyValue p, exact_coefficients(args[0]));
  QZ_CHECK(require_finite_inputs({{"r", r}}));
  const ValueVec& pv = p.items();
  // Checked after trimming, so leading zeros do not count toward the degree.
  if (pv.size() < 2) return refuse("the dividend must have degree at least 1");
  QZ_TRY(PyValue rr, to_exact_fraction(r));
  // Horner's scheme: bring down, multiply by r, add.
  ValueVec b{pv[0]};
  for (size_t k = 1; k < pv.size(); ++k) {
    QZ_TRY(PyValue carried, value_mul(b.back(), rr));
    QZ_TRY(PyValue next, value_add(pv[k], carried));
    b.push_back(std::move(next));
  }
  // The last Horner value is p(r), the remainder. Example: [1, 0, -1] with r = 1 gives b = [1, 1,
  // 0], so the quotient is [1, 1] and the remainder is 0.
  QZ_TRY(PyValue remainder, value_float(b.back()));
  b.pop_back();
  QZ_TRY(PyValue quotient, algebra_ops::floats_of(PyValue::list(std::move(b))));
  return dict_of({{"quotient", quotient}, {"remainder", remainder}});
}

namespace {

// Whether Fraction(repr(x)) is x itself: the exact fractions of the runtime then hold the
// doubles' values, and a double operation that is exact gives what they give.
bool exact_as_decimal(double x) {
  // Integers below 2^53 print and read back exactly, so they need no digit test.
  if (x == std::trunc(x) && std::fabs(x) < 0x1p53) return true;
  // |x| = D × 10^m: exact when x × 10^-m is D without rounding.
  const DecimalDigits d = shortest_digits(x);
  const int m = d.exp - static_cast<int>(d.digits.size()) + 1;
  if (d.digits.size() > 15 || m >= 0 || m < -22) return false;
  double digits = 0;
  for (char c : d.digits) digits = digits * 10 + (c - '0');
  const double scale = std::pow(10.0, -m);  // exact up to 10^22
  const double scaled = std::fabs(x) * scale;
  // Example: 0.1 has the digits "1" and m = -1. 0.1 × 10 rounds to 1, but the fma shows a nonzero
  // error, so 0.1 is not exact. 0.5 passes both tests.
  return scaled == digits && std::fma(std::fabs(x), scale, -digits) == 0;
}

// a * b and a + b when the double is the exact value (their exact fractions' result).
bool exact_product(double a, double b, double& p) {
  // The product is set even when it is not exact, so the caller must check the return value first.
  p = a * b;
  if (a == 0 || b == 0) return true;
  // Far from the subnormals, so that fma's error is the product's own.
  return std::isfinite(p) && std::fabs(p) > 0x1p-900 && std::fma(a, b, -p) == 0;
}
bool exact_sum(double a, double b, double& s) {
  s = a + b;
  const double b_part = s - a;
  // Two-sum error term: zero means a + b was not rounded. Example: 1 + 2^-60 rounds to 1 and
  // leaves the error 2^-60, so it fails.
  return std::isfinite(s) && (a - (s - b_part)) + (b - b_part) == 0;
}

}  // namespace

bool road_synthetic_division(const RoadInputs& in, FloatAnswer& a) {
  const double r = in.x[1];
  // Declines a missing or non-finite r, and an r whose double is not its decimal value.
  if (in.none[1] || !std::isfinite(r) || !exact_as_decimal(r)) return false;
  std::span<const double> p = in.vector[0];
  // Leading zeros trimmed, one compare a zero and one to stop.
  size_t zeros = 0;
  while (p.size() - zeros > 1 && p[zeros] == 0) ++zeros;
  p = p.subspan(zeros);
  const size_t np = p.size();
  // More than 64 coefficients would overflow the local buffer b, so such a dividend declines.
  if (np < 2 || np > 64) return false;
  for (double c : p)
    if (!std::isfinite(c) || !exact_as_decimal(c)) return false;
  // Horner's scheme in exact steps only.
  double b[64];
  b[0] = p[0];
  for (size_t k = 1; k < np; ++k) {
    double carried;
    // One rounded step declines the whole case, so the road's answers always equal the runtime's
    // exact ones.
    if (!exact_product(b[k - 1], r, carried) || !exact_sum(p[k], carried, b[k])) return false;
  }
  const size_t nq = np - 1;
  for (size_t k = 0; k < np; ++k) b[k] += 0.0;  // a zero fraction is +0.0 as a float
  a.put_json("quotient", road::float_list(std::span<const double>(b, nq)));
  a.put("remainder", b[nq]);
  // (x - r) q(x) + rem against the coefficients, over max(1, max|p|, max|q| max(1, |r|)).
  double worst = std::fabs(b[0] - p[0]), p_max = std::fabs(p[0]), q_max = std::fabs(b[0]);
  for (size_t k = 1; k < np; ++k) {
    // The coefficient k of (x - r) q(x) + rem is b[k] - r b[k-1]. At k = nq, b[k] is the remainder
    // itself.
    const double back = b[k] - r * b[k - 1];
    worst = std::max(worst, std::fabs(back - p[k]));
    p_max = std::max(p_max, std::fabs(p[k]));
    if (k < nq) q_max = std::max(q_max, std::fabs(b[k]));
  }
  const double scale = road::max_with_one({p_max, q_max * road::max_with_one({std::fabs(r)})});
  a.residual = worst / scale;
  // Runtime steps: trimming twice, Horner's mul and add, the check's degree, its products
  // and differences, its maxima (one compare fewer than items), its scales and division.
  a.steps = 2 * (zeros + 1) + 2 * nq + 1 + 2 * nq + (np - 1) + (nq - 1) + 1 + 1 + 2 + np + (np - 1) + 1;
  return true;
}

PyResult proc_rational_roots(std::span<const PyValue> args) {
  // Converted to floats and trimmed first. Each value must then equal its int, so 2.5 is refused.
  QZ_TRY(PyValue as_floats, algebra_ops::floats_of(args[0]));
  QZ_TRY(PyValue c, trim_coefficients(as_floats));
  ValueVec a;
  for (const PyValue& x : c.items()) {
    QZ_TRY(PyValue whole, value_int(x));
    if (!value_eq(x, whole)) return refuse("the coefficients must be whole numbers");
    a.push_back(std::move(whole));
  }
  if (a.size() < 2) return refuse("the polynomial must have degree at least 1");
  PyValue ints = PyValue::list(std::move(a));
  QZ_TRY(PyValue largest, algebra_ops::max_abs(ints));
  // Refuses any coefficient over 10^7 in absolute value.
  QZ_TRY(bool too_large, value_lt(I(10000000), largest));
  if (too_large) return refuse("coefficients are limited to 10^7 in size");
  QZ_TRY(PyValue roots, find_rational_roots(ints));
  QZ_TRY(PyValue count, value_len(roots));
  QZ_TRY(PyValue count_f, value_float(count));
  QZ_TRY(PyValue floats, algebra_ops::floats_of(roots));
  QZ_TRY(PyValue texts, algebra_ops::map_list(roots, [](const PyValue& x) -> PyResult {
    return value_new_str(value_str(x));
  }));
  return dict_of({{"count", count_f}, {"roots", floats}, {"roots_exact", texts}});
}

// Sums a + a r + a r^2 + ... as a / (1 - r) when |r| < 1. Example: a = 1, r = 0.5 gives 2.
PyResult proc_infinite_geometric_series(std::span<const PyValue> args) {
  const PyValue &a = args[0], &r = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"r", r}}));
  QZ_TRY(PyValue size, value_abs(r));
  QZ_TRY(bool converges, value_lt(size, I(1)));
  if (!converges) return refuse("the series diverges unless |r| < 1");
  QZ_TRY(PyValue gap, value_sub(I(1), r));
  QZ_TRY(PyValue sum, value_truediv(a, gap));
  return dict_of({{"sum", sum}});
}

bool road_infinite_geometric_series(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 8;
  const double a = in.x[0], r = in.x[1];
  double sum;
  if (!road::reals(in, 2) || !(std::fabs(r) < 1.0) || !road::div(a, 1.0 - r, sum)) return false;
  out.put("sum", sum);
  // Checks sum × (1 - r) against a, scaled by max(1, |a|).
  out.residual = std::fabs(sum * (1.0 - r) - a) / road::max_with_one({std::fabs(a)});
  return true;
}

}  // namespace

// Registers each capability: its name, parameter names, runtime procedure and checker. Six rows
// add a float road as a fifth field.
void add_algebra_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"abs_linear_inequality", {{"a"}, {"b"}, {"c"}, {"rel"}}, proc_abs_linear_inequality,
                  residual_abs_linear_inequality, road_abs_linear_inequality});
  rows.push_back({"quadratic_inequality", {{"a"}, {"b"}, {"c"}, {"rel"}}, proc_quadratic_inequality,
                  quadratic_inequality_residual, road_quadratic_inequality});
  rows.push_back({"linear_system_3x3", {{"augmented"}}, proc_linear_system_3x3, check_linear_system_3x3});
  rows.push_back({"radical_equation", {{"a"}, {"b"}, {"c"}, {"d"}}, proc_radical_equation,
                  radical_equation_residual});
  rows.push_back({"rational_equation", {{"a"}, {"b"}, {"c"}, {"d"}}, proc_rational_equation,
                  check_rational_equation});
  rows.push_back({"factor_quadratic_integer", {{"a"}, {"b"}, {"c"}}, proc_factor_quadratic_integer,
                  residual_factor_quadratic_integer, road_factor_quadratic_integer});
  rows.push_back({"partial_fractions_linear", {{"p"}, {"q"}, {"r1"}, {"r2"}}, proc_partial_fractions_linear,
                  check_partial_fractions_linear, road_partial_fractions_linear});
  rows.push_back({"polynomial_long_division", {{"dividend"}, {"divisor"}}, proc_polynomial_long_division,
                  long_division_residual});
  rows.push_back({"synthetic_division", {{"coefficients"}, {"r"}}, proc_synthetic_division,
                  synthetic_division_residual, road_synthetic_division});
  rows.push_back({"rational_roots", {{"coefficients"}}, proc_rational_roots, rational_roots_residual});
  rows.push_back({"infinite_geometric_series", {{"a"}, {"r"}}, proc_infinite_geometric_series,
                  check_infinite_geometric_series, road_infinite_geometric_series});
}

}  // namespace corvane
