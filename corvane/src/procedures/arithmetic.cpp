// Arithmetic capabilities: percentages, order of operations, rounding and
// scientific notation, fraction arithmetic.
#include <initializer_list>
#include <numeric>
#include <span>
#include <vector>

#include "corvane/check_math.hpp"
#include "corvane/expression.hpp"
#include "corvane/native.hpp"
#include "float_road.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane {

using namespace qz;

namespace {

// Builds an exact Fraction num/den from two machine integers; with the default den of 1 it is the
// whole number num, as used for the constants 10 and 1 and the half added before flooring.
PyValue exact(long num, long den = 1) { return PyValue::fraction(mpq_class(num, den)); }

// |v - q| / max(1.0, |q|, |v_again|): v_again is v computed a second time where the
// relation writes the product twice, so that the work budget is charged as written.
PyResult scaled_gap(const PyValue& v, const PyValue& q, const PyValue& v_again) {
  QZ_TRY(PyValue gap, abs_diff(v, q));
  QZ_TRY(PyValue aq, value_abs(q));
  QZ_TRY(PyValue av, value_abs(v_again));
  // max_with_one keeps the divisor at least 1. Near zero the residual is an absolute gap, and
  // above 1 it is relative to the larger side: v = 199.99 and q = 200 give 0.01 / 200 = 5e-5.
  QZ_TRY(PyValue scale, max_with_one({aq, av}));
  return value_truediv(gap, scale);
}

// ---- percentages ----

PyResult proc_what_percent(std::span<const PyValue> args) {
  // args arrive in the order the row in add_arithmetic_rows names them: part, then whole.
  const PyValue &part = args[0], &whole = args[1];
  QZ_CHECK(require_finite_inputs({{"part", part}, {"whole", whole}}));
  // A zero whole is refused before the division so that value_truediv never sees it.
  if (value_eq(whole, pyint(0))) return refuse("the whole must not be 0");
  QZ_TRY(PyValue scaled, value_mul(pyint(100), part));
  // Multiplying by 100 before dividing gives part 3 and whole 12 → 300 / 12 = 25.
  QZ_TRY(PyValue percent, value_truediv(scaled, whole));
  return dict_of({{"percent", percent}});
}

// Returns a residual rather than a verdict, where 0 means the output agrees. It checks the
// relation percent × whole = 100 × part. For part 3, whole 12 and percent 25, both sides are 300
// and the gap is 0. p × w is written twice to match scaled_gap's v_again contract.
PyResult check_what_percent(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue p, item(out, "percent"));
  QZ_TRY(PyValue w, item(in, "whole"));
  QZ_TRY(PyValue part, item(in, "part"));
  QZ_TRY(PyValue q, value_mul(pyint(100), part));
  QZ_TRY(PyValue pw, value_mul(p, w));
  QZ_TRY(PyValue pw_again, value_mul(p, w));
  return scaled_gap(pw, q, pw_again);
}

// Runs the float counterpart of proc_what_percent and check_what_percent together. It returns
// false with no result put when an input fails road::reals or road::div refuses the division.
bool road_what_percent(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 9;
  const double part = in.x[0], whole = in.x[1];
  double percent;
  if (!road::reals(in, 2) || !road::div(100.0 * part, whole, percent)) return false;
  a.put("percent", percent);
  // Mirrors check_what_percent on doubles: |pw − q| over max(1, |q|, |pw|).
  const double q = 100.0 * part, pw = percent * whole;
  double gap;
  if (!road::div(std::fabs(pw - q), road::max_with_one({std::fabs(q), std::fabs(pw)}), gap)) return false;
  a.residual = gap;
  return true;
}

// Computes whole = part × 100 / p. For example, part 15 and p 30 give 1500 / 30 = 50.
PyResult proc_percent_of_what(std::span<const PyValue> args) {
  const PyValue &part = args[0], &p = args[1];
  QZ_CHECK(require_finite_inputs({{"part", part}, {"p", p}}));
  // p = 0 is refused because every whole would fit, and the division would fail.
  if (value_eq(p, pyint(0))) return refuse("p must not be 0 (0% of every number is 0)");
  QZ_TRY(PyValue scaled, value_mul(part, pyint(100)));
  QZ_TRY(PyValue whole, value_truediv(scaled, p));
  return dict_of({{"whole", whole}});
}

// Residual of whole × p against 100 × part. The product is written once, so the same v is passed
// as v_again.
PyResult check_percent_of_what(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue whole, item(out, "whole"));
  QZ_TRY(PyValue p, item(in, "p"));
  QZ_TRY(PyValue v, value_mul(whole, p));
  QZ_TRY(PyValue part, item(in, "part"));
  QZ_TRY(PyValue q, value_mul(pyint(100), part));
  return scaled_gap(v, q, v);
}

// scaled_gap on doubles: |v - q| / max(1.0, |q|, |v|).
double road_scaled_gap(double v, double q) {
  // The divisor is at least 1.0, so no zero check is needed.
  return std::fabs(v - q) / road::max_with_one({std::fabs(q), std::fabs(v)});
}

// Float road for percent_of_what. It returns false with nothing put when an input is not real or
// road::div refuses the division by p.
bool road_percent_of_what(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 8;
  const double part = in.x[0], p = in.x[1];
  double whole;
  if (!road::reals(in, 2) || !road::div(part * 100.0, p, whole)) return false;
  a.put("whole", whole);
  // Mirrors check_percent_of_what: whole × p against 100 × part.
  a.residual = road_scaled_gap(whole * p, 100.0 * part);
  return true;
}

// p and x scaled by powers of two into [1, 2), and the exponent that scales their product
// back: p x / 100 of p = 1.8e308 and x = 4 is a double though p x is not. Within the range,
// the same roundings as unscaled.
struct ScaledFactors {
  double p, x;
  // e is the sum of the two exponents removed, so multiplying the scaled product by 2^e restores p
  // × x.
  int e;
};

// Taking each exponent off its own factor leaves p × x = f.p × f.x × 2^e exactly. For p = 20 and x
// = 50, this gives 1.25 × 1.5625 × 2^9.
ScaledFactors scaled_factors(double p, double x) {
  const int ep = binary_exponent(p), ex = binary_exponent(x);
  return {times_pow2(p, -ep), times_pow2(x, -ex), ep + ex};
}

// Both inputs become doubles, even exact ones. The scaled factors are multiplied and divided by
// 100, and 2^e is applied last, so an intermediate product does not overflow. For p = 20 and x =
// 50: 1.953125 / 100 = 0.01953125, and × 2^9 = 10.
PyResult proc_percent_of_number(std::span<const PyValue> args) {
  const PyValue &p = args[0], &x = args[1];
  QZ_CHECK(require_finite_inputs({{"p", p}, {"x", x}}));
  QZ_TRY(double fp, value_to_f64(p));
  QZ_TRY(double fx, value_to_f64(x));
  const ScaledFactors f = scaled_factors(fp, fx);
  QZ_TRY(PyValue product, value_mul(num(f.p), num(f.x)));
  QZ_TRY(PyValue result, value_truediv(product, pyint(100)));
  const double shown = times_pow2(result.as_float(), f.e);
  // Scaling back can still overflow when the true result is too large; that case is refused rather
  // than reported as infinity.
  if (!std::isfinite(shown)) return refuse("the result is beyond the range of numbers this program can represent");
  return dict_of({{"result", num(shown)}});
}

// |100 result - p x| / |p x| on the scaled factors: relative at every size.
PyResult check_percent_of_number(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue p, item(in, "p"));
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(double fp, value_to_f64(p));
  QZ_TRY(double fx, value_to_f64(x));
  const ScaledFactors f = scaled_factors(fp, fx);
  QZ_TRY(PyValue v, value_mul(num(f.p), num(f.x)));
  QZ_TRY(PyValue result, item(out, "result"));
  QZ_TRY(double fr, value_to_f64(result));
  // The output is brought back to the scaled size with 2^−e before it is compared with the scaled
  // product, so the comparison is made at the same magnitude as proc's.
  QZ_TRY(PyValue scaled, value_mul(num(times_pow2(fr, -f.e)), pyint(100)));
  QZ_TRY(PyValue gap, abs_diff(scaled, v));
  QZ_TRY(PyValue av, value_abs(v));
  // 0x1p-1022 is the smallest normal double. It keeps the divisor positive when p × x is 0.
  QZ_TRY(PyValue scale, max_of({av, num(0x1p-1022)}));
  return value_truediv(gap, scale);
}

bool road_percent_of_number(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 7;
  if (!road::reals(in, 2)) return false;
  const double p = in.x[0], x = in.x[1], v = p * x;
  // Takes the unscaled path when either factor is zero or |p × x| lies between 2^−1000 and 2^1000.
  if (p == 0 || x == 0 || (0x1p-1000 <= std::fabs(v) && std::fabs(v) <= 0x1p1000)) {
    // Far from both ends of the range the scaling changes no rounding: the same bits unscaled.
    const double result = v / 100.0;
    a.put("result", result);
    // Same relation as check_percent_of_number, with the same floor on the divisor.
    a.residual = std::fabs(result * 100.0 - v) / std::fmax(std::fabs(v), 0x1p-1022);
    return true;
  }
  // Products near either end of the double range take proc's scaled route, so the bits match.
  const ScaledFactors f = scaled_factors(p, x);
  const double result = times_pow2(f.p * f.x / 100.0, f.e);
  // Overflow after scaling back returns false, matching proc's refusal.
  if (!std::isfinite(result)) return false;
  a.put("result", result);
  const double vs = f.p * f.x;
  a.residual = std::fabs(times_pow2(result, -f.e) * 100.0 - vs) / std::fmax(std::fabs(vs), 0x1p-1022);
  return true;
}

// "increase", "decrease" or "no change" from old to new.
Res<const char*> change_direction(const PyValue& old_value, const PyValue& new_value) {
  // Two strict comparisons: equal values fail both and give "no change".
  QZ_TRY(bool up, value_lt(old_value, new_value));
  if (up) return "increase";
  QZ_TRY(bool down, value_lt(new_value, old_value));
  return down ? "decrease" : "no change";
}

PyResult proc_percent_change(std::span<const PyValue> args) {
  const PyValue &old_value = args[0], &new_value = args[1];
  QZ_CHECK(require_finite_inputs({{"old", old_value}, {"new", new_value}}));
  // A zero or negative old value is refused, because the percent is measured relative to it.
  QZ_TRY(bool not_positive, value_le(old_value, pyint(0)));
  if (not_positive) return refuse("the original value must be positive (a percent change is measured from it)");
  QZ_TRY(PyValue change, value_sub(new_value, old_value));
  QZ_TRY(PyValue scaled, value_mul(pyint(100), change));
  // For old 80 and new 100: the change is 20, scaled it is 2000, and 2000 / 80 = 25; the direction
  // is "increase".
  QZ_TRY(PyValue percent, value_truediv(scaled, old_value));
  // The difference is a separate subtraction from the change above, and it is reported as its own
  // output.
  QZ_TRY(PyValue difference, value_sub(new_value, old_value));
  QZ_TRY(const char* direction, change_direction(old_value, new_value));
  return dict_of({{"percent_change", percent}, {"difference", difference}, {"direction", text(direction)}});
}

// Sums three terms: the scaled gap of percent × old against 100 × (new − old), the relative gap of
// the reported difference, and 1 when the direction text differs from change_direction's. A wrong
// direction alone therefore scores at least 1.
PyResult check_percent_change(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue old_value, item(in, "old"));
  QZ_TRY(PyValue new_value, item(in, "new"));
  QZ_TRY(const char* expected, change_direction(old_value, new_value));
  QZ_TRY(PyValue d, value_sub(new_value, old_value));
  QZ_TRY(PyValue q, value_mul(pyint(100), d));
  QZ_TRY(PyValue percent, item(out, "percent_change"));
  QZ_TRY(PyValue v, value_mul(percent, old_value));
  QZ_TRY(PyValue r1, scaled_gap(v, q, v));
  QZ_TRY(PyValue difference, item(out, "difference"));
  QZ_TRY(PyValue r2, rel_diff(difference, d));
  QZ_TRY(PyValue direction, item(out, "direction"));
  QZ_TRY(PyValue sum, value_add(r1, r2));
  return value_add(sum, pyint(value_eq(direction, text(expected)) ? 0 : 1));
}

bool road_percent_change(const RoadInputs& in, FloatAnswer& a) {
  a.steps = in.x[0] < in.x[1] ? 20 : 22;
  const double old_value = in.x[0], new_value = in.x[1];
  if (!road::reals(in, 2) || old_value <= 0.0) return false;
  // Same order as proc: 100 × difference first, then the division by old.
  const double percent = 100.0 * (new_value - old_value) / old_value;
  const double difference = new_value - old_value;
  const char* direction = old_value < new_value ? "increase" : new_value < old_value ? "decrease" : "no change";
  a.put("percent_change", percent);
  a.put("difference", difference);
  a.put_text("direction", direction);
  // d is recomputed as the check computes it, so the residual follows the check's relation.
  const double d = new_value - old_value;
  const double r1 = road_scaled_gap(percent * old_value, 100.0 * d);
  // The direction's term is 0: the road names it as the check expects.
  a.residual = (r1 + road::rel_diff(difference, d)) + 0.0;
  return true;
}

// ---- order of operations ----

PyResult proc_order_of_operations(std::span<const PyValue> args) {
  const PyValue& expression = args[0];
  const char* only_arithmetic = "only numbers, + - * / ^ and parentheses are allowed";
  // A non-string expression is refused with the same message as text that fails the pattern.
  if (!expression.is(ValueKind::Str)) return refuse(only_arithmetic);
  QZ_TRY(PyValue normal, normalize_expression_text(expression));
  PyValue spelled[] = {text(" divided by "), text("/")};
  // Rewrites the spelled-out division on the normalized copy only, before the character test.
  QZ_TRY(normal, call_method(normal, "replace", spelled));
  QZ_TRY(PyValue pattern, arith_chars_pattern());
  // The pattern is tested against the normalized text. A missing match (None) refuses the request.
  QZ_TRY(PyValue m, call_method(pattern, "match", std::span<const PyValue>(&normal, 1)));
  if (m.is_none()) return refuse(only_arithmetic);
  // Evaluation gets the original expression, not the normalized copy.
  QZ_TRY(PyValue value, eval_expression_text(expression, PyValue::none(), PyValue::none()));
  return fraction_result_dict(value);
}

// Re-evaluates the expression to get the expected value and scores the reported float by rel_diff
// against it. When the expected value is a Fraction, the output must also carry an exact numerator
// and denominator.
PyResult check_order_of_operations(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue expression, item(in, "expression"));
  QZ_TRY(PyValue expected, eval_expression_text(expression, PyValue::none(), PyValue::none()));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue expected_float, value_float(expected));
  QZ_TRY(PyValue err, rel_diff(value, expected_float));
  if (expected.is(ValueKind::Fraction)) {
    PyValue key = text("numerator");
    // The get method makes a missing numerator come back as None instead of an error, which scores
    // 1.0.
    QZ_TRY(PyValue numerator, call_method(out, "get", std::span<const PyValue>(&key, 1)));
    if (numerator.is_none()) return num(1.0);
    QZ_TRY(PyValue denominator, item(out, "denominator"));
    QZ_TRY(bool not_positive, value_le(denominator, pyint(0)));
    if (not_positive) return num(1.0);
    QZ_TRY(PyValue n, value_int(numerator));
    QZ_TRY(PyValue d, value_int(denominator));
    PyValue parts[] = {n, d};
    QZ_TRY(PyValue q, value_fraction(parts));
    QZ_TRY(PyValue gap, abs_diff(q, expected));
    QZ_TRY(PyValue size, value_abs(expected));
    // The exact gap is relative to max(1, |expected|) and is added to the float error.
    QZ_TRY(PyValue scale, max_of({pyint(1), size}));
    QZ_TRY(PyValue term, value_truediv(gap, scale));
    QZ_TRY(err, value_add(err, term));
  }
  return value_float(err);
}

// ---- rounding and scientific notation ----

// Fraction(10), made once per thread: a Fraction is never changed in place.
const PyValue& ten() {
  thread_local const PyValue value = exact(10);
  return value;
}

// Counts the characters of the integer's decimal text. A '-' sign would count too, but the callers
// here only pass parts of an absolute value.
int64_t decimal_length(const PyValue& integer_value) { return static_cast<int64_t>(value_str(integer_value).size()); }

// The e with 10^e <= |X| < 10^(e+1), for an exact nonzero X.
PyResult decimal_exponent(const PyValue& x) {
  QZ_TRY(PyValue a, value_abs(x));
  // Zero has no leading digit; every caller rules it out, and the search below would not end.
  if (value_eq(a, pyint(0))) return PyError::other("the decimal exponent of 0");
  QZ_TRY(PyValue numerator, value_numerator(a));
  QZ_TRY(PyValue denominator, value_denominator(a));
  // Estimates the exponent from the digit counts. The true exponent is this estimate or one below
  // it: 3/40 gives 1 − 2 = −1, while 0.075 = 7.5e−2.
  QZ_TRY(PyValue e, value_sub(pyint(decimal_length(numerator)), pyint(decimal_length(denominator))));
  for (;;) {
    QZ_TRY(PyValue power, value_pow(ten(), e));
    // Lowers e while |X| < 10^e. For 0.075, 0.1 is too large and e becomes −2.
    QZ_TRY(bool below, value_lt(a, power));
    if (!below) break;
    QZ_TRY(e, value_sub(e, pyint(1)));
  }
  for (;;) {
    QZ_TRY(PyValue next, value_add(e, pyint(1)));
    QZ_TRY(PyValue power, value_pow(ten(), next));
    // Raises e while 10^(e+1) ≤ |X|; this ensures the upper bound holds.
    QZ_TRY(bool reached, value_le(power, a));
    if (!reached) break;
    QZ_TRY(e, value_add(e, pyint(1)));
  }
  return e;
}

// X rounded to k decimal places, halves away from zero, as a Fraction.
PyResult round_half_away(const PyValue& x, const PyValue& k) {
  QZ_TRY(PyValue scale, value_pow(ten(), k));
  QZ_TRY(PyValue ax, value_abs(x));
  QZ_TRY(PyValue scaled, value_mul(ax, scale));
  // Rounds the magnitude by adding a half and flooring, then restores the sign. For x = −2.345 and
  // k = 2: 234.5 + 0.5 = 235, giving −2.35. A negative k rounds to tens, hundreds and so on.
  QZ_TRY(PyValue t, value_add(scaled, exact(1, 2)));
  QZ_TRY(PyValue f, math_call("floor", t));
  QZ_TRY(bool non_negative, value_le(pyint(0), x));
  PyValue s = f;
  if (!non_negative) {
    QZ_TRY(s, value_neg(f));
  }
  return value_truediv(s, scale);
}

// (n - 1) - decimal_exponent(X): the decimal places that keep n significant figures.
PyResult significant_places(const PyValue& n, const PyValue& x) {
  QZ_TRY(PyValue n1, value_sub(n, pyint(1)));
  QZ_TRY(PyValue e, decimal_exponent(x));
  // For n = 3 and x = 0.075: 2 − (−2) = 4 places, giving 0.0750.
  return value_sub(n1, e);
}

PyResult proc_scientific_notation(std::span<const PyValue> args) {
  const PyValue& x = args[0];
  QZ_CHECK(require_finite_inputs({{"x", x}}));
  // Zero is refused here because decimal_exponent returns an error for it.
  if (value_eq(x, pyint(0))) return refuse("0 has no scientific notation with a leading digit from 1 to 9");
  // Works on the exact Fraction so that the exponent and mantissa are found exactly and rounded to
  // float only once. 12345 gives 1.2345 and 4.0.
  QZ_TRY(PyValue xe, to_exact_fraction(x));
  QZ_TRY(PyValue e, decimal_exponent(xe));
  QZ_TRY(PyValue power, value_pow(ten(), e));
  QZ_TRY(PyValue m, value_truediv(xe, power));
  QZ_TRY(PyValue mantissa, value_float(m));
  QZ_TRY(PyValue exponent, value_float(e));
  return dict_of({{"mantissa", mantissa}, {"exponent", exponent}});
}

PyResult check_scientific_notation(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue m, item(out, "mantissa"));
  QZ_TRY(PyValue e, item(out, "exponent"));
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(PyValue whole_e, value_int(e));
  // An exponent that is not whole scores 1.0.
  if (!value_eq(e, whole_e)) return num(1.0);
  QZ_TRY(PyValue am, value_abs(m));
  QZ_TRY(bool at_least_one, value_le(pyint(1), am));
  bool in_range = at_least_one;
  if (in_range) {
    QZ_TRY(bool below_ten, value_lt(am, pyint(10)));
    in_range = below_ten;
  }
  // A mantissa outside 1 ≤ |m| < 10 scores 1.0, even if m × 10^e equals x.
  if (!in_range) return num(1.0);
  QZ_TRY(PyValue me, to_exact_fraction(m));
  QZ_TRY(PyValue power, value_pow(ten(), whole_e));
  QZ_TRY(PyValue rebuilt, value_mul(me, power));
  QZ_TRY(PyValue xe, to_exact_fraction(x));
  QZ_TRY(PyValue gap, abs_diff(rebuilt, xe));
  QZ_TRY(PyValue size, value_abs(xe));
  // Rebuilds m × 10^e exactly and returns its gap relative to max(1, |x|).
  QZ_TRY(PyValue scale, max_of({exact(1), size}));
  QZ_TRY(PyValue r, value_truediv(gap, scale));
  return value_float(r);
}

PyResult proc_round_significant_figures(std::span<const PyValue> args) {
  const PyValue& x = args[0];
  QZ_CHECK(require_finite_inputs({{"x", x}}));
  // n is made an int before its range test.
  QZ_TRY(PyValue n, value_int(args[1]));
  // Zero is refused for the same reason as in scientific notation: decimal_exponent has no answer
  // for it.
  if (value_eq(x, pyint(0))) return refuse("0 has no significant figures to round to");
  QZ_TRY(bool in_range, value_le(pyint(1), n));
  if (in_range) {
    QZ_TRY(in_range, value_le(n, pyint(15)));
  }
  if (!in_range) return refuse("the number of significant figures must be between 1 and 15");
  QZ_TRY(PyValue xe, to_exact_fraction(x));
  QZ_TRY(PyValue k, significant_places(n, xe));
  // For x = 123456 and n = 2: k = 1 − 5 = −4, so 12.3456 + 0.5 floors to 12, giving 120000.
  QZ_TRY(PyValue r, round_half_away(xe, k));
  QZ_TRY(PyValue rounded, value_float(r));
  return dict_of({{"rounded", rounded}});
}

PyResult proc_round_decimal_places(std::span<const PyValue> args) {
  const PyValue& x = args[0];
  QZ_CHECK(require_finite_inputs({{"x", x}}));
  QZ_TRY(PyValue n, value_int(args[1]));
  // Unlike significant figures, zero x is allowed here: round_half_away handles it.
  QZ_TRY(bool in_range, value_le(pyint(-9), n));
  if (in_range) {
    QZ_TRY(in_range, value_le(n, pyint(12)));
  }
  if (!in_range) return refuse("the number of decimal places must be between -9 and 12");
  QZ_TRY(PyValue xe, to_exact_fraction(x));
  // A negative n rounds left of the point: 1234.5 with n = −1 gives 123.45 + 0.5 → 123 → 1230.
  QZ_TRY(PyValue r, round_half_away(xe, n));
  QZ_TRY(PyValue rounded, value_float(r));
  return dict_of({{"rounded", rounded}});
}

// 0.0 when R is X rounded to a multiple of q (halves away from zero), else 1 + |R - X|.
PyResult rounding_verdict(const PyValue& x, const PyValue& r, const PyValue& q) {
  auto wrong = [&]() -> PyResult {
    QZ_TRY(PyValue gap, abs_diff(r, x));
    QZ_TRY(PyValue g, value_float(gap));
    return value_add(num(1.0), g);
  };
  QZ_TRY(PyValue steps, value_truediv(r, q));
  QZ_TRY(PyValue den, value_denominator(steps));
  // R must be a whole number of steps of q: R / q must have denominator 1.
  if (!value_eq(den, pyint(1))) return wrong();
  QZ_TRY(PyValue d, abs_diff(r, x));
  QZ_TRY(PyValue h, value_truediv(q, pyint(2)));
  QZ_TRY(bool too_far, value_lt(h, d));
  // A distance beyond q/2 is wrong. On an exact half, R must be the one farther from zero. For x =
  // 2.5 and q = 1, R = 3 scores 0, while R = 2 scores 1 + 0.5.
  if (!too_far && value_eq(d, h)) {
    QZ_TRY(PyValue ar, value_abs(r));
    QZ_TRY(PyValue ax, value_abs(x));
    QZ_TRY(too_far, value_lt(ar, ax));
  }
  if (too_far) {
    QZ_TRY(PyValue g, value_float(d));
    return value_add(num(1.0), g);
  }
  return num(0.0);
}

// X from the input "x", the int of the input "n" and R from the output "rounded".
struct RoundingCase {
  // x and r are exact Fractions from to_exact_fraction; n is the int of the input.
  PyValue x, n, r;
};

Res<RoundingCase> rounding_case(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(PyValue xe, to_exact_fraction(x));
  QZ_TRY(PyValue n_in, item(in, "n"));
  QZ_TRY(PyValue n, value_int(n_in));
  QZ_TRY(PyValue rounded, item(out, "rounded"));
  QZ_TRY(PyValue re, to_exact_fraction(rounded));
  return RoundingCase{xe, n, re};
}

PyResult check_round_significant_figures(const PyValue& in, const PyValue& out) {
  QZ_TRY(RoundingCase c, rounding_case(in, out));
  QZ_TRY(PyValue k, significant_places(c.n, c.x));
  QZ_TRY(PyValue minus_k, value_neg(k));
  // q = 10^−k is the rounding step: k = −4 gives q = 10000.
  QZ_TRY(PyValue q, value_pow(ten(), minus_k));
  return rounding_verdict(c.x, c.r, q);
}

PyResult check_round_decimal_places(const PyValue& in, const PyValue& out) {
  QZ_TRY(RoundingCase c, rounding_case(in, out));
  QZ_TRY(bool non_negative, value_le(pyint(0), c.n));
  PyValue q;
  // Builds q from whole powers of ten in both branches: 1/10^n for n ≥ 0, and 10^(−n) otherwise.
  if (non_negative) {
    QZ_TRY(PyValue power, value_pow(pyint(10), c.n));
    PyValue parts[] = {pyint(1), power};
    QZ_TRY(q, value_fraction(parts));
  } else {
    QZ_TRY(PyValue minus_n, value_neg(c.n));
    QZ_TRY(PyValue power, value_pow(pyint(10), minus_n));
    QZ_TRY(q, value_fraction(std::span<const PyValue>(&power, 1)));
  }
  return rounding_verdict(c.x, c.r, q);
}

// ---- fraction arithmetic ----

// A whole number of the result as a float while a double holds it exactly, else as the
// exact int: a rounded numerator beyond 2^53 would no longer be in lowest terms.
PyResult whole_output(const PyValue& n) {
  QZ_TRY(PyValue size, value_abs(n));
  // The bound 2^53 is inclusive. Any integer up to it has an exact double.
  QZ_TRY(bool exact, value_le(size, PyValue::integer(int64_t{1} << 53)));
  return exact ? value_float(n) : PyResult(n);
}

PyResult proc_fraction_arithmetic(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &d = args[3], &op = args[4];
  // Zero denominators are refused before the inputs are made ints and Fractions.
  if (value_eq(b, pyint(0)) || value_eq(d, pyint(0))) return refuse("a denominator must not be 0");
  QZ_TRY(PyValue ia, value_int(a));
  QZ_TRY(PyValue ib, value_int(b));
  PyValue first[] = {ia, ib};
  QZ_TRY(PyValue x, value_fraction(first));
  QZ_TRY(PyValue ic, value_int(c));
  QZ_TRY(PyValue id, value_int(d));
  PyValue second[] = {ic, id};
  QZ_TRY(PyValue y, value_fraction(second));
  // A zero second fraction is refused only for "/". The other operators still work with it.
  if (value_eq(op, text("/")) && value_eq(y, pyint(0))) return refuse("division by the fraction 0");
  QZ_TRY(PyValue sum, value_add(x, y));
  QZ_TRY(PyValue difference, value_sub(x, y));
  QZ_TRY(PyValue product, value_mul(x, y));
  PyValue quotient;
  // All four results are computed so the table can pick one by op. The quotient is left empty when
  // y is 0, and it is never picked then.
  if (!value_eq(y, pyint(0))) {
    QZ_TRY(quotient, value_truediv(x, y));
  }
  PyValue table = dict_of({{"+", sum}, {"-", difference}, {"*", product}, {"/", quotient}});
  QZ_TRY(PyValue r, value_getitem(table, op));
  QZ_TRY(PyValue rn, value_numerator(r));
  QZ_TRY(PyValue numerator, whole_output(rn));
  QZ_TRY(PyValue rd, value_denominator(r));
  QZ_TRY(PyValue denominator, whole_output(rd));
  QZ_TRY(PyValue value, value_float(r));
  // 1/2 + 1/3 gives 5/6: numerator 5.0, denominator 6.0 and value 0.8333….
  return dict_of({{"numerator", numerator}, {"denominator", denominator}, {"value", value}});
}

// (P, Q) with P/Q = a/b op c/d, by cross multiplication and not reduced.
PyResult unreduced_fraction_op(const PyValue& a, const PyValue& b, const PyValue& c, const PyValue& d,
                               const PyValue& op) {
  // Each table entry has its own products, and all four are built whatever op is. For example, 2/4
  // × 3/6 gives (6, 24).
  QZ_TRY(PyValue ad, value_mul(a, d));
  QZ_TRY(PyValue cb, value_mul(c, b));
  QZ_TRY(PyValue sum, value_add(ad, cb));
  QZ_TRY(PyValue bd, value_mul(b, d));
  QZ_TRY(PyValue ad2, value_mul(a, d));
  QZ_TRY(PyValue cb2, value_mul(c, b));
  QZ_TRY(PyValue difference, value_sub(ad2, cb2));
  QZ_TRY(PyValue bd2, value_mul(b, d));
  QZ_TRY(PyValue ac, value_mul(a, c));
  QZ_TRY(PyValue bd3, value_mul(b, d));
  QZ_TRY(PyValue ad3, value_mul(a, d));
  QZ_TRY(PyValue bc, value_mul(b, c));
  PyValue table = dict_of({{"+", value_new_tuple({sum, bd})},
                           {"-", value_new_tuple({difference, bd2})},
                           {"*", value_new_tuple({ac, bd3})},
                           {"/", value_new_tuple({ad3, bc})}});
  return value_getitem(table, op);
}

PyResult check_fraction_arithmetic(const PyValue& in, const PyValue& out) {
  PyValue whole[4];
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i) {
    QZ_TRY(PyValue v, item(in, names[i]));
    QZ_TRY(whole[i], value_int(v));
  }
  QZ_TRY(PyValue op, item(in, "op"));
  QZ_TRY(PyValue pq, unreduced_fraction_op(whole[0], whole[1], whole[2], whole[3], op));
  // pq is the (P, Q) tuple chosen by op.
  const PyValue &p = pq.items()[0], &q = pq.items()[1];
  QZ_TRY(PyValue numerator, item(out, "numerator"));
  QZ_TRY(PyValue denominator, item(out, "denominator"));
  QZ_TRY(bool not_positive, value_le(denominator, pyint(0)));
  // A denominator of 0 or below scores 1.0 before any int conversion.
  if (not_positive) return num(1.0);
  QZ_TRY(PyValue n, value_int(numerator));
  // A numerator that is not whole, such as 2.5, differs from its int and scores 1.0.
  if (!value_eq(numerator, n)) return num(1.0);
  QZ_TRY(PyValue d, value_int(denominator));
  if (!value_eq(denominator, d)) return num(1.0);
  QZ_TRY(PyValue g, math_gcd(n, d));
  // The result must be in lowest terms: 2/8 scores 1.0 even though it equals 1/4.
  if (!value_eq(g, pyint(1))) return num(1.0);
  QZ_TRY(PyValue nq, value_mul(numerator, q));
  QZ_TRY(PyValue pd, value_mul(p, denominator));
  // Cross-multiplies numerator × Q against P × denominator. For 6/24 reported as 1/4: 24 − 24 = 0.
  QZ_TRY(PyValue gap, abs_diff(nq, pd));
  QZ_TRY(PyValue pd_again, value_mul(p, denominator));
  QZ_TRY(PyValue apd, value_abs(pd_again));
  QZ_TRY(PyValue scale, max_with_one({apd}));
  QZ_TRY(PyValue r1, value_truediv(gap, scale));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue ratio, value_truediv(numerator, denominator));
  // Adds the relative gap between the reported value and numerator / denominator.
  QZ_TRY(PyValue r2, rel_diff(value, ratio));
  return value_add(r1, r2);
}

// Exact in int64 while every input is within 2^30: the cross products stay below 2^61.
bool road_fraction_arithmetic(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 31;
  constexpr double kLimit = 0x1p30;
  for (int i = 0; i < 4; ++i)
    if (!in.integer[i] || !(std::fabs(in.x[i]) <= kLimit)) return false;
  const int64_t n1 = static_cast<int64_t>(in.x[0]), d1 = static_cast<int64_t>(in.x[1]);
  const int64_t n2 = static_cast<int64_t>(in.x[2]), d2 = static_cast<int64_t>(in.x[3]);
  // Zero denominators and any op longer than one character return false.
  if (d1 == 0 || d2 == 0 || in.text[4].size() != 1) return false;
  // (p, q): the result unreduced, as the check cross-multiplies it.
  int64_t p, q;
  switch (in.text[4][0]) {
    case '+': p = n1 * d2 + n2 * d1, q = d1 * d2; break;
    case '-': p = n1 * d2 - n2 * d1, q = d1 * d2; break;
    case '*': p = n1 * n2, q = d1 * d2; break;
    case '/':
      // Division by the zero fraction returns false, matching proc's refusal.
      if (n2 == 0) return false;
      p = n1 * d2, q = d1 * n2;
      break;
    default: return false;
  }
  // Lowest terms with a positive denominator, as the Fraction holds it.
  const int64_t g = std::gcd(p, q);
  int64_t rn = p / g, rd = q / g;
  if (rd < 0) rn = -rn, rd = -rd;
  // A whole number beyond 2^53 is given as the exact int.
  constexpr int64_t kExact = int64_t{1} << 53;
  // Results beyond 2^53 are left to proc, which reports them as exact ints.
  if (rn > kExact || rn < -kExact || rd > kExact) return false;
  const double numerator = static_cast<double>(rn), denominator = static_cast<double>(rd);
  // Both exact: one division rounds the quotient once, as the Fraction's float does.
  const double value = numerator / denominator;
  a.put("numerator", numerator);
  a.put("denominator", denominator);
  a.put("value", value);
  const double fp = static_cast<double>(p), fq = static_cast<double>(q);
  const double pd = fp * denominator;
  // Mirrors check_fraction_arithmetic's cross-multiplication with the unreduced p and q.
  const double r1 = std::fabs(numerator * fq - pd) / road::max_with_one({std::fabs(pd)});
  a.residual = r1 + road::rel_diff(value, numerator / denominator);
  return true;
}

}  // namespace

// Registers each procedure with its name, its argument names in the order the procedure reads
// args, its procedure and its check. Only the four percentage rows and fraction_arithmetic also
// pass a float road.
void add_arithmetic_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"what_percent", {{"part"}, {"whole"}}, proc_what_percent, check_what_percent, road_what_percent});
  rows.push_back({"percent_of_what", {{"part"}, {"p"}}, proc_percent_of_what, check_percent_of_what,
                  road_percent_of_what});
  rows.push_back({"percent_of_number", {{"p"}, {"x"}}, proc_percent_of_number, check_percent_of_number,
                  road_percent_of_number});
  rows.push_back({"percent_change", {{"old"}, {"new"}}, proc_percent_change, check_percent_change,
                  road_percent_change});
  rows.push_back({"order_of_operations", {{"expression"}}, proc_order_of_operations, check_order_of_operations});
  rows.push_back({"scientific_notation", {{"x"}}, proc_scientific_notation, check_scientific_notation});
  rows.push_back({"round_significant_figures", {{"x"}, {"n"}}, proc_round_significant_figures,
                  check_round_significant_figures});
  rows.push_back({"round_decimal_places", {{"x"}, {"n"}}, proc_round_decimal_places, check_round_decimal_places});
  rows.push_back({"fraction_arithmetic", {{"a"}, {"b"}, {"c"}, {"d"}, {"op"}}, proc_fraction_arithmetic,
                  check_fraction_arithmetic, road_fraction_arithmetic});
}

}  // namespace corvane
