// Logarithms, exponential equations, growth and decay.
//
// Every step goes through the runtime's operators and math functions in the
// order written, so the floats (and the work count) are those of the reference
// arithmetic.
#include <cmath>
#include <numbers>
#include <optional>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"
#include "float_road.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane {

using namespace qz;

namespace {

// Natural logarithm through the runtime's math "log", so the checks and the procedures take the
// same float as the reference arithmetic.
PyResult ln(const PyValue& x) { return math_call("log", x); }

// |x|, then x / max(1.0, scale): the scale is computed by the caller, after |x|.
PyResult over_max_one(const PyValue& x, const PyValue& scale) {
  // The floor of 1 gives an absolute miss below scale 1 and a relative one above it: with scale
  // 0.2 the miss is divided by 1, and with scale 50 it is divided by 50.
  QZ_TRY(PyValue m, max_with_one({scale}));
  return value_truediv(x, m);
}

// b <= 0, or else b == 1.
Res<bool> bad_base(const PyValue& b) {
  QZ_TRY(bool not_positive, value_le(b, pyint(0)));
  // The equality is tested only when b is positive. A base such as 0.5 or 3 passes, while 0, -2
  // and 1 are refused with kBaseMessage.
  return not_positive || value_eq(b, pyint(1));
}

// Shared refusal text for log_evaluate, log_equation_linear_argument and
// exponential_equation_general, which all test their base with bad_base.
constexpr const char* kBaseMessage = "the base must be positive and not 1";

// ---- logarithms ----

PyResult proc_log_laws_combine(std::span<const PyValue> args) {
  const PyValue &u = args[0], &v = args[1], &p = args[2], &q = args[3];
  // Non-finite inputs are refused before any arithmetic. The value is then p·u + q·v in that
  // order, e.g. u = 2, v = 3, p = 2, q = -1 gives 4 - 3 = 1.
  QZ_CHECK(require_finite_inputs({{"u", u}, {"v", v}, {"p", p}, {"q", q}}));
  QZ_TRY(PyValue pu, value_mul(p, u));
  QZ_TRY(PyValue qv, value_mul(q, v));
  QZ_TRY(PyValue value, value_add(pu, qv));
  return dict_of({{"value", value}});
}

PyResult check_log_laws_combine(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue u, item(in, "u"));
  QZ_TRY(PyValue v, item(in, "v"));
  QZ_TRY(PyValue p, item(in, "p"));
  QZ_TRY(PyValue q, item(in, "q"));
  QZ_TRY(PyValue value, item(out, "value"));
  // The expected value repeats the procedure's own products and sum, so an answer computed by the
  // procedure misses by exactly 0.
  QZ_TRY(PyValue pu, value_mul(p, u));
  QZ_TRY(PyValue qv, value_mul(q, v));
  QZ_TRY(PyValue expected, value_add(pu, qv));
  QZ_TRY(PyValue miss, abs_diff(value, expected));
  // The products are formed again rather than reused, following the reference arithmetic step by
  // step. The scale |p·u| + |q·v| does not shrink when the two terms cancel, e.g. 1e9 - 1e9 still
  // scales by 2e9.
  QZ_TRY(PyValue pu_again, value_mul(p, u));
  QZ_TRY(PyValue pu_size, value_abs(pu_again));
  QZ_TRY(PyValue qv_again, value_mul(q, v));
  QZ_TRY(PyValue qv_size, value_abs(qv_again));
  QZ_TRY(PyValue scale, value_add(pu_size, qv_size));
  return over_max_one(miss, scale);
}

bool road_log_laws_combine(const RoadInputs& in, FloatAnswer& a) {
  // The work count of a computed answer. It is assigned before the input test, so it is also set
  // when the road declines.
  a.steps = 12;
  if (!road::reals(in, 4)) return false;
  const double u = in.x[0], v = in.x[1], p = in.x[2], q = in.x[3];
  const double pu = p * u, qv = q * v, value = pu + qv;
  a.put("value", value);
  // Mirrors check_log_laws_combine on doubles. value is pu + qv itself, so the numerator is 0 for
  // finite products.
  a.residual = std::fabs(value - (pu + qv)) / road::max_with_one({std::fabs(pu) + std::fabs(qv)});
  return true;
}

// The quotient of one logarithm function: base 2 and 10 use their own.
PyResult log_quotient(const PyValue& x, const PyValue& b) {
  // Taking both logarithms in one family keeps exact powers exact. For b = 10, x = 1000, log10
  // gives 3 / 1 = 3, where ln(1000) / ln(10) gives 2.9999999999999996.
  const char* name = value_eq(b, pyint(2)) ? "log2" : value_eq(b, pyint(10)) ? "log10" : "log";
  QZ_TRY(PyValue top, math_call(name, x));
  QZ_TRY(PyValue bottom, math_call(name, b));
  return value_truediv(top, bottom);
}

// The whole number r when value lies within 1e-12 of it, the base is whole, |r| <= 60
// and b^r is exactly the number as written; otherwise nothing.
Res<std::optional<PyValue>> whole_logarithm(const PyValue& value, const PyValue& b, const PyValue& x) {
  // r is the nearest whole number. Each test below that fails returns an empty optional, and the
  // caller then keeps value as computed.
  QZ_TRY(PyValue r, value_round(value));
  QZ_TRY(PyValue off_size, abs_diff(value, r));
  QZ_TRY(bool close, value_lt(off_size, num(1e-12)));
  if (!close) return std::optional<PyValue>();
  QZ_TRY(PyValue whole_b, value_int(b));
  // A base such as 2.5 is not whole, since it differs from its int, so no snapping happens.
  if (!value_eq(b, whole_b)) return std::optional<PyValue>();
  QZ_TRY(PyValue r_size, value_abs(r));
  QZ_TRY(bool small, value_le(r_size, pyint(60)));
  // A larger |r| keeps the quotient as computed, without ever forming the power.
  if (!small) return std::optional<PyValue>();
  QZ_TRY(PyValue base_int, value_int(b));
  // A Fraction of the int base makes a negative r exact too: b = 2, r = -3 gives 1/8, which equals
  // x = 0.125 exactly, so -3 is returned.
  QZ_TRY(PyValue base, value_fraction(std::span<const PyValue>(&base_int, 1)));
  QZ_TRY(PyValue power, value_pow(base, r));
  QZ_TRY(PyValue written, to_exact_fraction(x));
  if (!value_eq(power, written)) return std::optional<PyValue>();
  return std::optional<PyValue>(r);
}

PyResult proc_log_evaluate(std::span<const PyValue> args) {
  const PyValue &b = args[0], &x = args[1];
  QZ_CHECK(require_finite_inputs({{"b", b}, {"x", x}}));
  QZ_TRY(bool base_bad, bad_base(b));
  if (base_bad) return refuse(kBaseMessage);
  QZ_TRY(bool x_bad, value_le(x, pyint(0)));
  if (x_bad) return refuse("the logarithm is defined only for positive numbers");
  QZ_TRY(PyValue value, log_quotient(x, b));
  QZ_TRY(std::optional<PyValue> whole, whole_logarithm(value, b, x));
  if (whole) {
    // The whole r becomes a float (3 becomes 3.0), so the answer's kind is the same whether or not
    // it was snapped.
    QZ_TRY(value, value_float(*whole));
  }
  return dict_of({{"value", value}});
}

PyResult check_log_evaluate(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue x, item(in, "x"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue value, item(out, "value"));
  QZ_TRY(PyValue ln_x, ln(x));
  QZ_TRY(PyValue ln_b, ln(b));
  // The check tests value·ln b against ln x, not the quotient itself. For b = 10, x = 1000, value
  // = 3, both sides are about 6.9078, and the small miss is divided by 6.9078.
  QZ_TRY(PyValue scaled, value_mul(value, ln_b));
  QZ_TRY(PyValue miss, abs_diff(ln_x, scaled));
  QZ_TRY(PyValue ln_x_again, ln(x));
  QZ_TRY(PyValue size, value_abs(ln_x_again));
  return over_max_one(miss, size);
}

bool road_log_evaluate(const RoadInputs& in, FloatAnswer& a) {
  if (!road::reals(in, 2)) return false;
  const double b = in.x[0], x = in.x[1];
  if (b <= 0.0 || b == 1.0 || x <= 0.0) return false;
  double value = b == 2.0    ? std::log2(x) / std::log2(b)
                 : b == 10.0 ? std::log10(x) / std::log10(b)
                             : std::log(x) / std::log(b);
  // Rounds to the nearest whole, halves to even in the default rounding mode. A value just below 0
  // gives -0.0.
  const double r = std::nearbyint(value);
  const bool close = std::fabs(value - r) < 1e-12;
  // |r| is compared with 60 only for a whole base close to r.
  a.steps = close && b == std::trunc(b) ? 10 : 9;
  if (close && b == std::trunc(b) && std::fabs(r) <= 60.0) {
    // Whether b^r is x as written, for a power that is a whole double below 2^53: only
    // x itself is written so. A negative power's decimal is left to the runtime road.
    if (r < 0.0) return false;
    double power = 1.0;
    for (double i = 0.0; i < r; ++i) {
      power *= b;
      // Stopping at 2^53 keeps every product an exact whole double, so power is b^r exactly: b =
      // 3, r = 5 reaches 243. A larger power declines instead.
      if (power >= 0x1p53) return false;
    }
    // Adding 0.0 turns a -0.0 from nearbyint into 0.0, as the float of the runtime's int 0 would
    // be.
    if (x == power) value = r + 0.0;
  }
  a.put("value", value);
  const double ln_x = std::log(x);
  // Same residual as check_log_evaluate, with std::log standing for the runtime's ln.
  a.residual = std::fabs(ln_x - value * std::log(b)) / road::max_with_one({std::fabs(ln_x)});
  return true;
}

PyResult proc_log_equation_linear_argument(std::span<const PyValue> args) {
  const PyValue &b = args[0], &c = args[1], &d = args[2], &k = args[3];
  QZ_CHECK(require_finite_inputs({{"b", b}, {"c", c}, {"d", d}, {"k", k}}));
  QZ_TRY(bool base_bad, bad_base(b));
  if (base_bad) return refuse(kBaseMessage);
  if (value_eq(c, pyint(0))) return refuse("c must not be 0 (no x inside the logarithm)");
  QZ_TRY(PyValue ln_b, ln(b));
  QZ_TRY(PyValue exponent, value_mul(k, ln_b));
  QZ_TRY(PyValue exponent_size, value_abs(exponent));
  // The limit keeps b^k = e^(k ln b) under e^700 (about 1.0e304), inside the double range. For b =
  // 10, k = 305, k·ln b is about 702, so the request is refused.
  QZ_TRY(bool too_large, value_lt(pyint(700), exponent_size));
  if (too_large) return refuse("the solution is too large for a finite number");
  QZ_TRY(PyValue power, value_pow(b, k));
  QZ_TRY(PyValue shifted, value_sub(power, d));
  // x = (b^k - d) / c solves log_b(c x + d) = k. For b = 2, c = 3, d = 1, k = 4 this gives (16 -
  // 1) / 3 = 5.
  QZ_TRY(PyValue x, value_truediv(shifted, c));
  return dict_of({{"x", x}});
}

PyResult check_log_equation_linear_argument(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue x, item(out, "x"));
  QZ_TRY(PyValue d, item(in, "d"));
  QZ_TRY(PyValue cx, value_mul(c, x));
  QZ_TRY(PyValue arg, value_add(cx, d));
  QZ_TRY(bool undefined, value_le(arg, pyint(0)));
  // A non-positive argument has no logarithm, so the check reports a miss of 1 instead of raising.
  if (undefined) return num(1.0);
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue k, item(in, "k"));
  QZ_TRY(PyValue ln_arg, ln(arg));
  QZ_TRY(PyValue ln_b, ln(b));
  QZ_TRY(PyValue log_b_arg, value_truediv(ln_arg, ln_b));
  QZ_TRY(PyValue miss, abs_diff(log_b_arg, k));
  QZ_TRY(PyValue size, value_abs(k));
  // c x + d carries the rounding of its two terms, and log_b magnifies it by 1 / |ln b|:
  // with a base near 1 (b = 1 + 1e-9) that alone exceeds 1e-9 of k.
  QZ_TRY(double fcx, value_to_f64(cx));
  QZ_TRY(double fd, value_to_f64(d));
  QZ_TRY(double farg, value_to_f64(arg));
  QZ_TRY(double fln_b, value_to_f64(ln_b));
  QZ_TRY(double fk, value_to_f64(size));
  // The ratio grows when c x and d cancel: cx = 1e6 and d = -999999 give arg 1 and (|cx| + |d|) /
  // arg = 2e6, before the division by |ln b|. The larger of that and |k| becomes the scale.
  double terms = (std::fabs(fcx) + std::fabs(fd)) / (farg * std::fabs(fln_b));
  return over_max_one(miss, num(std::fmax(fk, terms)));
}

bool road_log_equation_linear_argument(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 12;
  if (!road::reals(in, 4)) return false;
  const double b = in.x[0], c = in.x[1], d = in.x[2], k = in.x[3];
  if (b <= 0.0 || b == 1.0 || c == 0.0) return false;
  const double ln_b = std::log(b);
  double power;
  if (700.0 < std::fabs(k * ln_b) || !road::power(b, k, power)) return false;
  const double x = (power - d) / c;
  a.put("x", x);
  const double cx = c * x, arg = cx + d;
  // Where the check would report its miss of 1, the road declines and leaves that case to the
  // runtime road.
  if (arg <= 0.0) return false;
  const double miss = std::fabs(std::log(arg) / ln_b - k);
  const double terms = (std::fabs(cx) + std::fabs(d)) / (arg * std::fabs(ln_b));
  a.residual = miss / road::max_with_one({std::fmax(std::fabs(k), terms)});
  return true;
}

// ---- exponential equations ----

PyResult proc_exponential_equation_general(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &d = args[3], &k = args[4];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}, {"d", d}, {"k", k}}));
  // The equation solved is a·b^(c x + d) = k. A zero a or c leaves no x to solve for.
  if (value_eq(a, pyint(0)) || value_eq(c, pyint(0))) return refuse("a and c must not be 0");
  QZ_TRY(bool base_bad, bad_base(b));
  if (base_bad) return refuse(kBaseMessage);
  QZ_TRY(PyValue ratio, value_truediv(k, a));
  QZ_TRY(bool no_solution, value_le(ratio, pyint(0)));
  if (no_solution) return refuse("no real solution: b^(cx + d) is positive, so k/a must be positive");
  QZ_TRY(PyValue ratio_again, value_truediv(k, a));
  QZ_TRY(PyValue ln_ratio, ln(ratio_again));
  QZ_TRY(PyValue ln_b, ln(b));
  // For a = 3, b = 2, c = 1, d = 1, k = 24, ln(8) / ln(2) is about 3 and x = (3 - 1) / 1 = 2. The
  // check then gives 3·2^3 = 24.
  QZ_TRY(PyValue log_b_ratio, value_truediv(ln_ratio, ln_b));
  QZ_TRY(PyValue shifted, value_sub(log_b_ratio, d));
  QZ_TRY(PyValue x, value_truediv(shifted, c));
  return dict_of({{"x", x}});
}

PyResult check_exponential_equation_general(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue x, item(out, "x"));
  QZ_TRY(PyValue d, item(in, "d"));
  QZ_TRY(PyValue cx, value_mul(c, x));
  QZ_TRY(PyValue exponent, value_add(cx, d));
  QZ_TRY(PyValue power, value_pow(b, exponent));
  QZ_TRY(PyValue lhs, value_mul(a, power));
  QZ_TRY(PyValue k, item(in, "k"));
  QZ_TRY(PyValue miss, abs_diff(lhs, k));
  QZ_TRY(PyValue size, value_abs(k));
  QZ_TRY(PyValue r, over_max_one(miss, size));
  QZ_TRY(double fr, value_to_f64(r));
  // !(fr > 1e-9) also holds for NaN, so a NaN, a small miss and an infinite miss are all returned
  // unchanged.
  if (!(fr > 1e-9) || !std::isfinite(fr)) return r;
  // The exponent c x + d keeps the rounding of its terms, and the power turns it into a
  // relative miss ln(b) times as large: with large x or d even the best double x misses so.
  QZ_TRY(double fb, value_to_f64(b));
  QZ_TRY(double fcx, value_to_f64(cx));
  QZ_TRY(double fd, value_to_f64(d));
  double spread = rounding_scale(std::fabs(std::log(fb)) * (std::fabs(fcx) + std::fabs(fd)));
  // Only a finite miss above 1e-9 is relaxed, by dividing it by max(1, spread).
  if (!std::isfinite(spread)) return r;
  return num(fr / std::fmax(1.0, spread));
}

bool road_exponential_equation_general(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 13;
  if (!road::reals(in, 5)) return false;
  const double a_ = in.x[0], b = in.x[1], c = in.x[2], d = in.x[3], k = in.x[4];
  // The same conditions the procedure refuses on. Here k / a_ is computed once, where the
  // procedure divides twice, and both give the same double.
  if (a_ == 0.0 || c == 0.0 || b <= 0.0 || b == 1.0 || k / a_ <= 0.0) return false;
  const double x = (std::log(k / a_) / std::log(b) - d) / c;
  a.put("x", x);
  const double cx = c * x;
  double power;
  // road::power declines where the runtime's x ** y would raise or turn complex, so the check is
  // never approximated.
  if (!road::power(b, cx + d, power)) return false;
  const double r = std::fabs(a_ * power - k) / road::max_with_one({std::fabs(k)});
  a.residual = r;
  if (!(r > 1e-9) || !std::isfinite(r)) return true;
  const double spread = rounding_scale(std::fabs(std::log(b)) * (std::fabs(cx) + std::fabs(d)));
  if (std::isfinite(spread)) a.residual = r / std::fmax(1.0, spread);
  return true;
}

// ---- growth and decay ----

PyResult proc_continuous_growth(std::span<const PyValue> args) {
  const PyValue &n0 = args[0], &k = args[1], &t = args[2];
  QZ_CHECK(require_finite_inputs({{"n0", n0}, {"k", k}, {"t", t}}));
  QZ_TRY(PyValue kt, value_mul(k, t));
  QZ_TRY(PyValue kt_size, value_abs(kt));
  QZ_TRY(bool too_large, value_lt(pyint(700), kt_size));
  // The same e^700 bound as the logarithm equation. For n0 = 100, k = 0.05, t = 10, the amount is
  // 100·e^0.5, about 164.87.
  if (too_large) return refuse("k*t is too large for a finite result");
  QZ_TRY(PyValue kt_again, value_mul(k, t));
  QZ_TRY(PyValue growth, math_call("exp", kt_again));
  QZ_TRY(PyValue amount, value_mul(n0, growth));
  return dict_of({{"amount", amount}});
}

PyResult check_continuous_growth(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue amount, item(out, "amount"));
  QZ_TRY(PyValue n0, item(in, "n0"));
  QZ_TRY(PyValue k, item(in, "k"));
  QZ_TRY(PyValue t, item(in, "t"));
  QZ_TRY(PyValue kt, value_mul(k, t));
  QZ_TRY(PyValue growth, math_call("exp", kt));
  QZ_TRY(PyValue expected, value_mul(n0, growth));
  // The check recomputes n0·e^(k t) in the procedure's order, so a procedure answer gives rel_diff
  // 0.
  return rel_diff(amount, expected);
}

bool road_continuous_growth(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 10;
  if (!road::reals(in, 3)) return false;
  const double n0 = in.x[0], k = in.x[1], t = in.x[2];
  if (700.0 < std::fabs(k * t)) return false;
  const double amount = n0 * std::exp(k * t);
  a.put("amount", amount);
  a.residual = road::rel_diff(amount, n0 * std::exp(k * t));
  return true;
}

PyResult proc_doubling_time_percent(std::span<const PyValue> args) {
  const PyValue& r = args[0];
  QZ_CHECK(require_finite_inputs({{"r", r}}));
  QZ_TRY(bool not_growing, value_le(r, pyint(0)));
  if (not_growing) return refuse("the growth rate must be positive");
  QZ_TRY(PyValue ln2, ln(pyint(2)));
  QZ_TRY(PyValue rate, value_truediv(r, pyint(100)));
  QZ_TRY(PyValue ln_factor, math_call("log1p", rate));
  QZ_TRY(double small, value_to_f64(ln_factor));
  QZ_TRY(double fr, value_to_f64(r));
  // A tiny rate overflows both results. At r = 1e-307, ln 2 / log1p(r/100) and 70 / r both exceed
  // the double range, so the request is refused before the runtime's division.
  if (!(std::isfinite(std::numbers::ln2 / small) && std::isfinite(70 / fr)))
    return refuse("the growth rate is too small: the doubling time is beyond the largest number this program can "
                  "represent (about 1.8e308)");
  // For r = 7, ln 2 / ln 1.07 is about 10.24 and the rule of 70 gives 10. log1p keeps a small rate
  // from rounding away in 1 + r/100.
  QZ_TRY(PyValue doubling_time, value_truediv(ln2, ln_factor));
  QZ_TRY(PyValue estimate, value_truediv(pyint(70), r));
  return dict_of({{"doubling_time", doubling_time}, {"rule_of_70_estimate", estimate}});
}

PyResult check_doubling_time_percent(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue r, item(in, "r"));
  QZ_TRY(double rate, value_to_f64(r));
  QZ_TRY(PyValue doubling_time, item(out, "doubling_time"));
  QZ_TRY(double time, value_to_f64(doubling_time));
  // (1 + r/100)^T = 2 taken in logarithms: 1 + r/100 itself would round away a small
  // rate. A relative error e of T misses by e ln 2, as the growth 2^(1+e) does.
  PyValue doubling_miss = num(std::fabs(time * std::log1p(rate / 100) - std::numbers::ln2));
  QZ_TRY(PyValue estimate, item(out, "rule_of_70_estimate"));
  QZ_TRY(PyValue expected, value_truediv(pyint(70), r));
  QZ_TRY(PyValue estimate_miss, rel_diff(estimate, expected));
  // Both misses are added, so a wrong doubling time or a wrong estimate alone raises the result.
  return value_add(doubling_miss, estimate_miss);
}

bool road_doubling_time_percent(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 10;
  const double r = in.x[0];
  if (!road::reals(in, 1) || r <= 0.0) return false;
  const double ln_factor = std::log1p(r / 100.0);
  double doubling_time;
  // The same overflow refusal as the procedure. road::div declines on a zero ln_factor, where the
  // runtime would raise.
  if (!(std::isfinite(std::numbers::ln2 / ln_factor) && std::isfinite(70 / r)) ||
      !road::div(std::log(2.0), ln_factor, doubling_time))
    return false;
  const double estimate = 70.0 / r;
  a.put("doubling_time", doubling_time);
  a.put("rule_of_70_estimate", estimate);
  const double doubling_miss = std::fabs(doubling_time * std::log1p(r / 100.0) - std::numbers::ln2);
  a.residual = doubling_miss + road::rel_diff(estimate, 70.0 / r);
  return true;
}

PyResult proc_half_life_remaining(std::span<const PyValue> args) {
  const PyValue &n0 = args[0], &half_life = args[1], &t = args[2];
  QZ_CHECK(require_finite_inputs({{"n0", n0}, {"half_life", half_life}, {"t", t}}));
  QZ_TRY(bool no_amount, value_le(n0, pyint(0)));
  // Each later test runs only while the inputs still pass, so the first bad one ends the
  // comparisons. All three cases share one refusal.
  bool bad = no_amount;
  if (!bad) {
    QZ_TRY(bool no_half_life, value_le(half_life, pyint(0)));
    bad = no_half_life;
  }
  if (!bad) {
    QZ_TRY(bool before_start, value_lt(t, pyint(0)));
    bad = before_start;
  }
  if (bad) return refuse("the amount and the half-life must be positive and the time not negative");
  QZ_TRY(PyValue halvings, value_truediv(t, half_life));
  // For n0 = 80, half-life 5, t = 15: halvings = 3, fraction = 0.125, remaining = 10.
  QZ_TRY(PyValue fraction, value_pow(num(0.5), halvings));
  QZ_TRY(PyValue remaining, value_mul(n0, fraction));
  return dict_of({{"remaining", remaining}, {"fraction", fraction}});
}

PyResult check_half_life_remaining(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue remaining, item(out, "remaining"));
  QZ_TRY(PyValue n0, item(in, "n0"));
  QZ_TRY(PyValue t, item(in, "t"));
  QZ_TRY(PyValue minus_t, value_neg(t));
  QZ_TRY(PyValue half_life, item(in, "half_life"));
  QZ_TRY(PyValue exponent, value_truediv(minus_t, half_life));
  // The check uses a second form, n0·2^(-t/h), and adds the tie between remaining and n0·fraction.
  // A mismatched fraction field shows up even when remaining is right.
  QZ_TRY(PyValue decay, value_pow(pyint(2), exponent));
  QZ_TRY(PyValue expected, value_mul(n0, decay));
  QZ_TRY(PyValue decay_miss, rel_diff(remaining, expected));
  QZ_TRY(PyValue fraction, item(out, "fraction"));
  QZ_TRY(PyValue product, value_mul(n0, fraction));
  QZ_TRY(PyValue tie_miss, rel_diff(remaining, product));
  return value_add(decay_miss, tie_miss);
}

bool road_half_life_remaining(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 17;
  if (!road::reals(in, 3)) return false;
  const double n0 = in.x[0], half_life = in.x[1], t = in.x[2];
  double fraction, decay;
  // Both powers go through road::power, so an input the runtime would reject in either one
  // declines here.
  if (n0 <= 0.0 || half_life <= 0.0 || t < 0.0 || !road::power(0.5, t / half_life, fraction) ||
      !road::power(2.0, -t / half_life, decay))
    return false;
  const double remaining = n0 * fraction;
  a.put("remaining", remaining);
  a.put("fraction", fraction);
  a.residual = road::rel_diff(remaining, n0 * decay) + road::rel_diff(remaining, n0 * fraction);
  return true;
}

}  // namespace

void add_exponential_rows(std::vector<NativeRow>& rows) {
  // Each row gives the name, the input names in the order the procedure reads args, then the
  // procedure, its check and its float road.
  rows.push_back({"log_laws_combine", {{"u"}, {"v"}, {"p"}, {"q"}}, proc_log_laws_combine, check_log_laws_combine,
                  road_log_laws_combine});
  rows.push_back({"log_evaluate", {{"b"}, {"x"}}, proc_log_evaluate, check_log_evaluate, road_log_evaluate});
  rows.push_back({"log_equation_linear_argument", {{"b"}, {"c"}, {"d"}, {"k"}}, proc_log_equation_linear_argument,
                  check_log_equation_linear_argument, road_log_equation_linear_argument});
  rows.push_back({"exponential_equation_general", {{"a"}, {"b"}, {"c"}, {"d"}, {"k"}},
                  proc_exponential_equation_general, check_exponential_equation_general,
                  road_exponential_equation_general});
  rows.push_back({"continuous_growth", {{"n0"}, {"k"}, {"t"}}, proc_continuous_growth, check_continuous_growth,
                  road_continuous_growth});
  rows.push_back({"doubling_time_percent", {{"r"}}, proc_doubling_time_percent, check_doubling_time_percent,
                  road_doubling_time_percent});
  rows.push_back({"half_life_remaining", {{"n0"}, {"half_life"}, {"t"}}, proc_half_life_remaining,
                  check_half_life_remaining, road_half_life_remaining});
}

}  // namespace corvane
