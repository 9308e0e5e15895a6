// Complex numbers: arithmetic, modulus and argument, integer powers and n-th roots.
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "procedures/float_road.hpp"
#include "procedures/precalculus_common.hpp"
#include "qz/runtime/format.hpp"

namespace corvane {

using namespace qz;

namespace {

// An exact Fraction of an integer, used as the starting 1 and 0 of a power's running product.
PyResult fraction_of(int64_t i) {
  const PyValue v = PyValue::integer(i);
  return value_fraction(std::span<const PyValue>(&v, 1));
}

// Reads the real and imaginary parts under the two given keys and joins them into one complex
// value.
PyResult complex_from(const PyValue& dict, const char* re_key, const char* im_key) {
  QZ_TRY(PyValue re, item(dict, re_key));
  QZ_TRY(PyValue im, item(dict, im_key));
  return complex_of(re, im);
}

// (p·x − q·y, p·y + q·x): one multiplication of complex numbers held as pairs of parts.
Res<std::pair<PyValue, PyValue>> times(const PyValue& p, const PyValue& q, const PyValue& x, const PyValue& y) {
  QZ_TRY(PyValue px, value_mul(p, x));
  QZ_TRY(PyValue qy, value_mul(q, y));
  QZ_TRY(PyValue py, value_mul(p, y));
  QZ_TRY(PyValue qx, value_mul(q, x));
  QZ_TRY(PyValue re, value_sub(px, qy));
  QZ_TRY(PyValue im, value_add(py, qx));
  return std::pair{re, im};
}

// x + y·i becomes its reciprocal, exactly: (x / d, −y / d) with d = x·x + y·y.
Status invert(PyValue& x, PyValue& y) {
  // d is zero only for x = y = 0. The power procedure refuses 0 to a power that is not positive
  // before it can reach this.
  QZ_TRY(PyValue xx, value_mul(x, x));
  QZ_TRY(PyValue yy, value_mul(y, y));
  QZ_TRY(PyValue d, value_add(xx, yy));
  QZ_TRY(PyValue nx, value_truediv(x, d));
  QZ_TRY(PyValue minus_y, value_neg(y));
  QZ_TRY(PyValue ny, value_truediv(minus_y, d));
  // Both parts are written only after every step has succeeded, so an error leaves x and y as they
  // were.
  x = nx;
  y = ny;
  return ok_status();
}

// The part as it is, or 0.0 when it is zero or below the limit (never -0.0).
PyResult snap_part(const PyValue& part, const PyValue& limit) {
  QZ_TRY(PyValue size, value_abs(part));
  QZ_TRY(bool tiny, value_lt(size, limit));
  // Comparing with 0 also catches −0.0, which then comes back as +0.0. Example: part 3e-15 with
  // limit 1e-12 becomes 0.0.
  if (tiny || value_eq(part, pyint(0))) return num(0.0);
  return part;
}

}  // namespace

// ---- arithmetic ----

PyResult proc_complex_arithmetic(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2], &d = args[3], &op = args[4];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}, {"c", c}, {"d", d}}));
  QZ_TRY(PyValue z1, complex_of(a, b));
  QZ_TRY(PyValue z2, complex_of(c, d));
  (void)z1;
  // Division is refused only when c and d are both zero, since the complex z2 then equals 0.
  if (value_eq(op, text("/")) && value_eq(z2, pyint(0))) return refuse("division by 0");
  // All four inputs become exact fractions, so the result is rounded only once per part, at the
  // float conversions.
  QZ_TRY(PyValue A, to_exact_fraction(a));
  QZ_TRY(PyValue B, to_exact_fraction(b));
  QZ_TRY(PyValue C, to_exact_fraction(c));
  QZ_TRY(PyValue D, to_exact_fraction(d));
  PyValue re, im;
  // Any op other than "+", "-" or "*" takes the division branch.
  if (value_eq(op, text("+"))) {
    QZ_TRY(re, value_add(A, C));
    QZ_TRY(im, value_add(B, D));
  } else if (value_eq(op, text("-"))) {
    QZ_TRY(re, value_sub(A, C));
    QZ_TRY(im, value_sub(B, D));
  } else if (value_eq(op, text("*"))) {
    QZ_TRY(auto product, times(A, B, C, D));
    re = product.first;
    im = product.second;
  } else {
    // (a + bi)/(c + di) = ((ac + bd) + (bc − ad)i)/(c² + d²). For example (1 + 2i)/(3 + 4i) has
    // den 25, re 11/25 = 0.44 and im 2/25 = 0.08.
    QZ_TRY(PyValue cc, value_mul(C, C));
    QZ_TRY(PyValue dd, value_mul(D, D));
    QZ_TRY(PyValue den, value_add(cc, dd));
    QZ_TRY(PyValue ac, value_mul(A, C));
    QZ_TRY(PyValue bd, value_mul(B, D));
    QZ_TRY(PyValue re_top, value_add(ac, bd));
    QZ_TRY(re, value_truediv(re_top, den));
    QZ_TRY(PyValue bc, value_mul(B, C));
    QZ_TRY(PyValue ad, value_mul(A, D));
    QZ_TRY(PyValue im_top, value_sub(bc, ad));
    QZ_TRY(im, value_truediv(im_top, den));
  }
  QZ_TRY(PyValue re_f, value_float(re));
  QZ_TRY(PyValue im_f, value_float(im));
  return dict_of({{"re", re_f}, {"im", im_f}});
}

// Undoes the operation in double-precision complex arithmetic; never divides by zero.
PyResult check_complex_arithmetic(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue z1, complex_from(inputs, "a", "b"));
  QZ_TRY(PyValue z2, complex_from(inputs, "c", "d"));
  QZ_TRY(PyValue w, complex_from(outputs, "re", "im"));
  QZ_TRY(PyValue op, item(inputs, "op"));
  QZ_TRY(PyValue m1, value_abs(z1));
  const bool plus = value_eq(op, text("+"));
  // For sums and differences the answer is compared with z1 ± z2 directly, scaled by max(1, |z1|,
  // |z2|).
  if (plus || value_eq(op, text("-"))) {
    QZ_TRY(PyValue expected, plus ? value_add(z1, z2) : value_sub(z1, z2));
    QZ_TRY(PyValue diff, value_sub(w, expected));
    QZ_TRY(PyValue m2, value_abs(z2));
    return abs_over_floor(diff, {m1, m2});
  }
  if (value_eq(op, text("*"))) {
    // With z2 zero, any correct product is 0, so the error is the answer's own size.
    if (!value_truth(z2)) return value_abs(w);
    QZ_TRY(PyValue back, value_truediv(w, z2));
    QZ_TRY(PyValue diff, value_sub(back, z1));
    return abs_over_floor(diff, {m1});
  }
  // Division is checked by multiplying back, w·z2 against z1. Scaling by |w·z2| as well keeps a
  // large quotient's rounding from counting as error.
  QZ_TRY(PyValue p, value_mul(w, z2));
  QZ_TRY(PyValue diff, value_sub(p, z1));
  QZ_TRY(PyValue mp, value_abs(p));
  return abs_over_floor(diff, {m1, mp});
}

// ---- modulus and argument ----

PyResult proc_complex_modulus_argument(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  if (both_zero(a, b)) return refuse("0 has modulus 0 and no argument");
  // hypot avoids squaring a and b, which would overflow for parts near 1e200.
  QZ_TRY(PyValue r, math_hypot(a, b));
  // The angle of (a, |b|) lies in [0, 180] and is negated when b < 0, giving (−180, 180]. For
  // example (−1, −1) gives 135 and then −135. A b of −0.0 is not below 0, so (−1, −0.0) gives 180.
  QZ_TRY(PyValue t, half_turn_degrees(a, b));
  QZ_TRY(bool below, value_lt(b, pyint(0)));
  if (below) {
    QZ_TRY(t, value_neg(t));
  }
  QZ_TRY(PyValue argument_rad, math_call("radians", t));
  // Ten significant digits in the text. For a = b = 1 it reads "1.414213562(cos(45 deg) + i sin(45
  // deg))".
  QZ_TRY(PyValue r_text, value_format(r, ".10g"));
  QZ_TRY(PyValue t_text, value_format(t, ".10g"));
  std::string polar = r_text.text() + "(cos(" + t_text.text() + " deg) + i sin(" + t_text.text() + " deg))";
  return dict_of({{"modulus", r}, {"argument_deg", t}, {"argument_rad", argument_rad}, {"polar", text(polar.c_str())}});
}

namespace {

// At the angle t (radians of the answered degrees): the modulus and t must give back a and b, the
// degrees lie in (−180, 180], the radians agree with t, and the modulus squared is a² + b².
PyValue modulus_argument_residual(const PyValue& result, const PyValue& inputs) {
  // The closure holds copies of result and inputs and is called with one angle in radians.
  return PyValue::function([result, inputs](std::span<const PyValue> args) -> PyResult {
    const PyValue& t = args[0];
    // r cos t against a, r sin t against b, each relative to what rounding leaves of it: the
    // part itself and the turn of r by t's own rounding, r |t| |sin t| for a (r |t| |cos t| for
    // b). A fixed floor of 1 would pass anything below it; the modulus alone, a wrong small angle.
    auto projection = [&](const char* fn, const char* turn_fn, const char* part) -> PyResult {
      QZ_TRY(PyValue m, item(result, "modulus"));
      QZ_TRY(PyValue f, math_call(fn, t));
      QZ_TRY(PyValue mf, value_mul(m, f));
      QZ_TRY(PyValue x, item(inputs, part));
      QZ_TRY(PyValue diff, value_sub(mf, x));
      QZ_TRY(PyValue gap, value_abs(diff));
      QZ_TRY(PyValue size, value_abs(x));
      QZ_TRY(PyValue g, math_call(turn_fn, t));
      QZ_TRY(PyValue mt, value_mul(m, t));
      QZ_TRY(PyValue turn, value_mul(mt, g));
      QZ_TRY(PyValue turn_size, value_abs(turn));
      // Taking the smallest normal double as the floor keeps the division defined when both the
      // part and the turn are zero.
      QZ_TRY(PyValue scale, max_of({size, turn_size, num(std::numeric_limits<double>::min())}));
      return value_truediv(gap, scale);
    };
    QZ_TRY(PyValue e1, projection("cos", "sin", "a"));
    QZ_TRY(PyValue e2, projection("sin", "cos", "b"));
    QZ_TRY(PyValue s, value_add(e1, e2));
    QZ_TRY(PyValue D, item(result, "argument_deg"));
    // A degree value outside (−180, 180] adds 1 to the sum through the boolean, which swamps any
    // rounding-sized error.
    QZ_TRY(bool above_low, value_lt(PyValue::integer(-180), D));
    bool principal = above_low;
    if (principal) {
      QZ_TRY(principal, value_le(D, PyValue::integer(180)));
    } else if (value_eq(D, PyValue::integer(-180))) {
      // Just above -180 (a < 0, b a tiny negative) the nearest double is -180 itself.
      QZ_TRY(PyValue b, item(inputs, "b"));
      QZ_TRY(principal, value_lt(b, PyValue::integer(0)));
    }
    QZ_TRY(s, value_add(s, PyValue::boolean(!principal)));
    QZ_TRY(PyValue R, item(result, "argument_rad"));
    // The answered radians must agree with t, the radians of the answered degrees.
    QZ_TRY(PyValue rad_gap, rel_gap(R, t));
    QZ_TRY(s, value_add(s, rad_gap));
    // r^2 = a^2 + b^2, squared after scaling: at 1e200 the squares leave the double range.
    QZ_TRY(PyValue m, item(result, "modulus"));
    QZ_TRY(PyValue a, item(inputs, "a"));
    QZ_TRY(PyValue b, item(inputs, "b"));
    QZ_TRY(double fm, value_to_f64(m));
    QZ_TRY(double fa, value_to_f64(a));
    QZ_TRY(double fb, value_to_f64(b));
    PyValue e5 = num(hypotenuse_gap(fm, fa, fb));
    return value_add(s, e5);
  });
}

}  // namespace

PyResult check_complex_modulus_argument(const PyValue& inputs, const PyValue& outputs) {
  // The residual is evaluated at the answer's own angle, converted from its degrees, so a wrong
  // angle shows up in the projections.
  PyValue residual = modulus_argument_residual(outputs, inputs);
  QZ_TRY(PyValue degrees, item(outputs, "argument_deg"));
  QZ_TRY(PyValue t, math_call("radians", degrees));
  return call1(residual, t);
}

bool road_complex_modulus_argument(const RoadInputs& in, FloatAnswer& out) {
  // steps is set before any test, so it is already set when the function declines.
  out.steps = 25;
  const double a = in.x[0], b = in.x[1];
  // Returning false declines this input when road::reals rejects the first two inputs or both are
  // zero, as the procedure refuses zero.
  if (!road::reals(in, {0, 1}) || (a == 0 && b == 0)) return false;
  const double r = road::hypot(a, b);
  double deg = road::degrees(std::atan2(std::fabs(b), a));
  if (b < 0) deg = -deg;
  const double rad = road::radians(deg);
  // Both texts are formatted before anything is put, so a formatting failure returns with no
  // outputs written.
  Res<std::string> r_text = format_float(r, ".10g"), deg_text = format_float(deg, ".10g");
  if (!r_text || !deg_text) return false;
  out.put("modulus", r);
  out.put("argument_deg", deg);
  out.put("argument_rad", rad);
  std::string polar;
  // The 25 counts the fixed characters: "(cos(" has 5, " deg) + i sin(" has 14 and " deg))" has 6.
  polar.reserve(r_text->size() + 2 * deg_text->size() + 25);  // one allocation
  polar.append(*r_text).append("(cos(").append(*deg_text).append(" deg) + i sin(").append(*deg_text).append(" deg))");
  out.put_text("polar", std::move(polar));
  // modulus_argument_residual at the radians of the answered degrees
  const double t = road::radians(deg);
  // This is the residual's projection in doubles: the miss r·f − part scaled by max(|part|,
  // |r·t·turn_f|, the smallest normal double).
  auto projection = [&](double f, double turn_f, double part) {
    const double turn = r * t * turn_f;
    double scale = std::fabs(part);
    for (double s : {std::fabs(turn), std::numeric_limits<double>::min()})
      if (scale < s) scale = s;
    return std::fabs(r * f - part) / scale;
  };
  double s = projection(std::cos(t), std::sin(t), a) + projection(std::sin(t), std::cos(t), b);
  // This has the same form as the residual's test: −180 itself passes only when b is negative.
  const bool principal = (-180 < deg && deg <= 180) || (deg == -180 && b < 0);
  s = s + (principal ? 0.0 : 1.0);
  // The radians' gap to t is taken relative to max(|rad|, |t|, the smallest normal double).
  double scale = std::fabs(rad);
  for (double v : {std::fabs(t), std::numeric_limits<double>::min()})
    if (scale < v) scale = v;
  s = s + std::fabs(rad - t) / scale;
  out.residual = s + hypotenuse_gap(r, a, b);
  return true;
}

// ---- integer powers ----

PyResult exact_complex_power(PyValue x, PyValue y, PyValue n) {
  // A negative power is the positive power of the reciprocal, so after invert only |n| is used.
  QZ_TRY(bool negative, value_lt(n, pyint(0)));
  if (negative) {
    QZ_CHECK(invert(x, y));
    QZ_TRY(n, value_neg(n));
  }
  QZ_TRY(PyValue rr, fraction_of(1));
  QZ_TRY(PyValue ri, fraction_of(0));
  // This is square-and-multiply over n's bits. Each set bit multiplies the accumulator by the
  // current square, and x + iy is then squared. For n = 5 (binary 101): take x, square twice to
  // x⁴, take again, giving x·x⁴.
  while (value_truth(n)) {
    QZ_TRY(PyValue odd, value_and_one(n));
    if (value_truth(odd)) {
      QZ_TRY(auto product, times(rr, ri, x, y));
      rr = product.first;
      ri = product.second;
    }
    // (x + iy)² = (x² − y²) + 2xy·i, formed on the exact fractions.
    QZ_TRY(PyValue xx, value_mul(x, x));
    QZ_TRY(PyValue yy, value_mul(y, y));
    QZ_TRY(PyValue sq_re, value_sub(xx, yy));
    QZ_TRY(PyValue twice_x, value_mul(PyValue::integer(2), x));
    QZ_TRY(PyValue sq_im, value_mul(twice_x, y));
    x = sq_re;
    y = sq_im;
    QZ_TRY(n, value_rshift_one(n));
  }
  return PyValue::tuple({rr, ri});
}

PyResult proc_de_moivre_power(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  QZ_TRY(PyValue n, value_int(args[2]));
  QZ_TRY(PyValue n_size, value_abs(n));
  // |n| ≤ 40 keeps the exact fractions' sizes bounded; a positive n with a zero base is allowed
  // and gives 0.
  QZ_TRY(bool too_big, value_lt(PyValue::integer(40), n_size));
  if (too_big) return refuse("the power is limited to 40 in size");
  if (both_zero(a, b)) {
    QZ_TRY(bool not_positive, value_le(n, pyint(0)));
    if (not_positive) return refuse("0 to a power that is not positive is undefined");
  }
  QZ_TRY(PyValue A, to_exact_fraction(a));
  QZ_TRY(PyValue B, to_exact_fraction(b));
  QZ_TRY(PyValue power, exact_complex_power(A, B, n));
  // Each part is rounded to float only once, from the exact result.
  QZ_TRY(PyValue re, value_float(power.items()[0]));
  QZ_TRY(PyValue im, value_float(power.items()[1]));
  // A part is a rounding remnant only beside the size of the whole result: (1e-7)^2 keeps its
  // 1e-14. Above magnitude 1 the limit stays 1e-12, which the check, measuring each part against
  // max(1, |part|), always accepts.
  QZ_TRY(PyValue size, math_hypot(re, im));
  QZ_TRY(PyValue scale, min_of({num(1.0), size}));
  QZ_TRY(PyValue limit, value_mul(num(1e-12), scale));
  QZ_TRY(re, snap_part(re, limit));
  QZ_TRY(im, snap_part(im, limit));
  // Modulus and argument come from the snapped parts, so a part snapped to zero also fixes the
  // angle. For example a true −0.0 or 1e-30 imaginary part yields 0 or 180 degrees.
  QZ_TRY(PyValue modulus, math_hypot(re, im));
  PyValue argument_deg = num(0.0);
  // A zero result has no angle, so argument_deg stays 0.0.
  if (value_truth(modulus)) {
    QZ_TRY(PyValue angle, math_atan2(im, re));
    QZ_TRY(argument_deg, math_call("degrees", angle));
  }
  return dict_of({{"re", re}, {"im", im}, {"modulus", modulus}, {"argument_deg", argument_deg}});
}

// Recomputes the power exactly by |n| plain multiplications and measures all four outputs against it.
PyResult check_de_moivre_power(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue n_in, item(inputs, "n"));
  QZ_TRY(PyValue n, value_int(n_in));
  QZ_TRY(PyValue a, item(inputs, "a"));
  QZ_TRY(PyValue A, to_exact_fraction(a));
  QZ_TRY(PyValue b, item(inputs, "b"));
  QZ_TRY(PyValue B, to_exact_fraction(b));
  QZ_TRY(bool negative, value_lt(n, pyint(0)));
  // This mirrors the procedure's handling of a negative n: invert once, then multiply |n| times.
  if (negative) QZ_CHECK(invert(A, B));
  QZ_TRY(PyValue RR, fraction_of(1));
  QZ_TRY(PyValue RI, fraction_of(0));
  QZ_TRY(PyValue n_size, value_abs(n));
  QZ_TRY(int64_t count, value_to_i64(n_size));
  for (int64_t i = 0; i < count; ++i) {
    QZ_TRY(auto product, times(RR, RI, A, B));
    RR = product.first;
    RI = product.second;
  }
  QZ_TRY(PyValue fr, value_float(RR));
  QZ_TRY(PyValue fi, value_float(RI));
  // Each part's error is absolute below magnitude 1 and relative above, by max(1, |exact|).
  auto part_error = [&](const char* key, const PyValue& exact) -> PyResult {
    QZ_TRY(PyValue got, item(outputs, key));
    QZ_TRY(PyValue diff, value_sub(got, exact));
    QZ_TRY(PyValue size, value_abs(exact));
    return abs_over_floor(diff, {size});
  };
  QZ_TRY(PyValue e_re, part_error("re", fr));
  QZ_TRY(PyValue e_im, part_error("im", fi));
  QZ_TRY(PyValue err, value_add(e_re, e_im));
  QZ_TRY(PyValue M, math_hypot(fr, fi));
  QZ_TRY(PyValue modulus, item(outputs, "modulus"));
  QZ_TRY(PyValue modulus_term, rel_diff(modulus, M));
  QZ_TRY(err, value_add(err, modulus_term));
  // The point rebuilt from modulus and degrees must match the answered parts. It is skipped for a
  // zero result, whose angle means nothing.
  if (value_truth(M)) {
    QZ_TRY(PyValue deg_c, item(outputs, "argument_deg"));
    QZ_TRY(PyValue rad_c, math_call("radians", deg_c));
    QZ_TRY(PyValue c, math_call("cos", rad_c));
    QZ_TRY(PyValue deg_s, item(outputs, "argument_deg"));
    QZ_TRY(PyValue rad_s, math_call("radians", deg_s));
    QZ_TRY(PyValue s, math_call("sin", rad_s));
    QZ_TRY(PyValue cis, complex_of(c, s));
    QZ_TRY(PyValue modulus_again, item(outputs, "modulus"));
    QZ_TRY(PyValue w, value_mul(modulus_again, cis));
    QZ_TRY(PyValue v, complex_from(outputs, "re", "im"));
    QZ_TRY(PyValue diff, value_sub(w, v));
    QZ_TRY(PyValue point_term, abs_over_floor(diff, {M}));
    QZ_TRY(err, value_add(err, point_term));
  }
  return err;
}

// ---- n-th roots ----

PyResult argument_degrees(const PyValue& z) {
  // Gives the argument in [0, 360). A value just under 360, such as a −1e-12 degree angle becomes
  // after the modulo, is folded to 0 so such a root sorts first.
  QZ_TRY(PyValue im, value_imag(z));
  QZ_TRY(PyValue re, value_real(z));
  QZ_TRY(PyValue t, math_atan2(im, re));
  QZ_TRY(PyValue d, math_call("degrees", t));
  QZ_TRY(PyValue m, value_mod(d, num(360.0)));
  QZ_TRY(PyValue band, value_sub(num(360.0), num(1e-9)));
  QZ_TRY(bool folds, value_lt(band, m));
  if (folds) return num(0.0);
  return m;
}

// Wraps argument_degrees as a one-argument function value so it can serve as a sort key.
PyValue argument_degrees_key() {
  return PyValue::function([](std::span<const PyValue> args) -> PyResult { return argument_degrees(args[0]); });
}

namespace {

// float(format(x, ".12g")) of a finite float without the text value: twelve correctly
// rounded digits read back correctly rounded give the same double.
double twelve_digits(double x) {
  // Scientific notation with 11 digits after the point gives 12 significant digits. The longest
  // such text, about 20 characters, fits in 32.
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 11).ptr;
  double back = 0;
  // Parsing returns the nearest double. For example 0.49999999999999994 prints as
  // 5.00000000000e-01 and reads back as 0.5.
  std::from_chars(buf, end, back);
  return back;
}

}  // namespace

// Returns a function that zeroes a part below 1e-12 times the captured modulus and rounds the rest
// to 12 significant digits.
PyValue round_root_part(const PyValue& modulus) {
  return PyValue::function([modulus](std::span<const PyValue> args) -> PyResult {
    const PyValue& x = args[0];
    QZ_TRY(PyValue size, value_abs(x));
    QZ_TRY(PyValue limit, value_mul(num(1e-12), modulus));
    QZ_TRY(bool tiny, value_lt(size, limit));
    if (tiny) return num(0.0);
    PyValue rounded;
    // A finite float takes the to_chars route. Any other value goes through its ".12g" text, which
    // also covers infinities and NaN.
    if (x.is(ValueKind::Float) && std::isfinite(x.as_float())) {
      rounded = num(twelve_digits(x.as_float()));
    } else {
      QZ_TRY(PyValue digits, value_format(x, ".12g"));
      QZ_TRY(rounded, value_float(digits));
    }
    // Adding 0.0 turns −0.0 into +0.0 under round-to-nearest, so a rounded part never shows a
    // negative zero.
    return value_add(rounded, num(0.0));
  });
}

PyResult proc_complex_nth_roots(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  QZ_TRY(PyValue n, value_int(args[2]));
  QZ_TRY(bool from_two, value_le(PyValue::integer(2), n));
  bool in_range = from_two;
  if (in_range) {
    QZ_TRY(in_range, value_le(n, PyValue::integer(12)));
  }
  if (!in_range) return refuse("n must be a whole number from 2 to 12");
  if (both_zero(a, b)) return refuse("0 has only the root 0");
  QZ_TRY(PyValue r, math_hypot(a, b));
  QZ_TRY(PyValue inverse_n, value_truediv(num(1.0), n));
  // rho = r^(1/n). For a = −8, b = 0, n = 3: r = 8 and rho = 2.
  QZ_TRY(PyValue rho, value_pow(r, inverse_n));
  QZ_TRY(PyValue turn, value_mul(PyValue::integer(2), num(std::numbers::pi)));
  QZ_TRY(PyValue start, math_atan2(b, a));
  // Folding into [0, 2π) makes k = 0 the root with the smallest angle. For −8, t = π, and the
  // angles are π/3, π and 5π/3.
  QZ_TRY(PyValue t, value_mod(start, turn));
  QZ_TRY(int64_t count, value_to_i64(n));
  // ((t + (2π)·k) / n), formed afresh for the cosine and for the sine.
  auto angle = [&](const PyValue& k) -> PyResult {
    QZ_TRY(PyValue full, value_mul(PyValue::integer(2), num(std::numbers::pi)));
    QZ_TRY(PyValue turns, value_mul(full, k));
    QZ_TRY(PyValue sum, value_add(t, turns));
    return value_truediv(sum, n);
  };
  ValueVec raw;
  for (int64_t i = 0; i < count; ++i) {
    const PyValue k = PyValue::integer(i);
    QZ_TRY(PyValue angle_c, angle(k));
    QZ_TRY(PyValue c, math_call("cos", angle_c));
    QZ_TRY(PyValue angle_s, angle(k));
    QZ_TRY(PyValue s, math_call("sin", angle_s));
    QZ_TRY(PyValue unit, complex_of(c, s));
    QZ_TRY(PyValue w, value_mul(rho, unit));
    raw.push_back(std::move(w));
  }
  // For −8 and n = 3, the root 2·(cos π + i sin π) has an imaginary part near 2.4e-16, below
  // 2e-12, so it becomes exactly −2 + 0i.
  PyValue round_part = round_root_part(rho);
  ValueVec rounded;
  for (const PyValue& w : raw) {
    QZ_TRY(PyValue re, value_real(w));
    QZ_TRY(PyValue re_r, call1(round_part, re));
    QZ_TRY(PyValue im, value_imag(w));
    QZ_TRY(PyValue im_r, call1(round_part, im));
    QZ_TRY(PyValue root, complex_of(re_r, im_r));
    rounded.push_back(std::move(root));
  }
  PyValue roots = PyValue::list(std::move(rounded));
  // The roots are sorted by argument in degrees. For the −8 example the keys are 60, 180 and 300.
  QZ_CHECK(list_sort_by_key(roots, argument_degrees_key()));
  QZ_TRY(PyValue count_f, value_float(n));
  return dict_of({{"modulus", rho}, {"count", count_f}, {"roots", roots}});
}

// Tests the answered roots against z and n, not against the procedure's method: the count, the strict
// order of the arguments, then the largest error of the modulus and of each root raised to n.
PyResult check_complex_nth_roots(const PyValue& inputs, const PyValue& outputs) {
  QZ_TRY(PyValue n_in, item(inputs, "n"));
  QZ_TRY(PyValue n, value_int(n_in));
  QZ_TRY(PyValue z, complex_from(inputs, "a", "b"));
  QZ_TRY(PyValue roots, item(outputs, "roots"));
  QZ_TRY(PyValue len, value_len(roots));
  // A wrong number of roots, or a count output that disagrees with n, scores 1.0 at once, well
  // above any rounding error.
  if (!value_eq(len, n)) return num(1.0);
  QZ_TRY(PyValue count, item(outputs, "count"));
  if (!value_eq(count, n)) return num(1.0);
  QZ_TRY(ValueVec list, value_to_vec(roots));
  ValueVec angles;
  for (const PyValue& w : list) {
    QZ_TRY(PyValue d, argument_degrees(w));
    angles.push_back(std::move(d));
  }
  bool out_of_order = false;
  // Equal neighbouring angles also fail, so a repeated root cannot stand in for a missing one.
  for (size_t i = 0; i + 1 < angles.size(); ++i) {
    QZ_TRY(bool flag, value_le(angles[i + 1], angles[i]));
    out_of_order = out_of_order || flag;
  }
  if (out_of_order) return num(1.0);
  QZ_TRY(PyValue m, item(outputs, "modulus"));
  // The answered modulus raised to n must match |z|.
  QZ_TRY(PyValue m_power, value_pow(m, n));
  QZ_TRY(PyValue z_size, value_abs(z));
  QZ_TRY(PyValue err, rel_diff(m_power, z_size));
  for (const PyValue& w : list) {
    QZ_TRY(PyValue wn, value_pow(w, n));
    // Each root's n-th power must land on z (e1, relative to |z|), and each root's size must equal
    // the modulus (e2, relative to it).
    QZ_TRY(PyValue miss_size, abs_diff(wn, z));
    QZ_TRY(PyValue e1, value_truediv(miss_size, z_size));
    QZ_TRY(PyValue w_size, value_abs(w));
    QZ_TRY(PyValue m1, item(outputs, "modulus"));
    QZ_TRY(PyValue spread_size, abs_diff(w_size, m1));
    QZ_TRY(PyValue m2, item(outputs, "modulus"));
    QZ_TRY(PyValue e2, value_truediv(spread_size, m2));
    // max_keeping_nan lets a NaN anywhere make the whole score NaN.
    QZ_TRY(err, max_keeping_nan({err, e1, e2}));
  }
  return err;
}

namespace {

// A root's part as round_root_part gives it, adding the steps it charges.
double rounded_root_part(double x, double modulus, uint64_t& steps) {
  // Two steps are charged for every part, and one more when it is rounded rather than zeroed.
  steps += 2;
  if (std::fabs(x) < 1e-12 * modulus) return 0.0;
  steps += 1;
  return twelve_digits(x) + 0.0;
}

// argument_degrees on doubles.
double argument_deg(double re, double im) {
  const double m = road::mod(road::degrees(std::atan2(im, re)), 360.0);
  // This is the same fold as argument_degrees: anything within 1e-9 below 360 counts as 0.
  return 360.0 - 1e-9 < m ? 0.0 : m;
}

// Builds one root as a JSON object with "re" and "im" members.
qz::Json complex_json(double re, double im) {
  qz::Json obj = qz::Json::object();
  obj.members().emplace_back("re", road::float_json(re));
  obj.members().emplace_back("im", road::float_json(im));
  return obj;
}

}  // namespace

bool road_complex_nth_roots(const RoadInputs& in, FloatAnswer& o) {
  const double a = in.x[0], b = in.x[1], n = in.x[2];
  // The road declines, returning false, for non-finite parts, a non-integer n or one outside [2,
  // 12], or z = 0, in line with the procedure's refusals.
  if (!std::isfinite(a) || !std::isfinite(b) || !in.integer[2] || !(2 <= n && n <= 12) || (a == 0 && b == 0))
    return false;
  const double z_size = road::hypot(a, b);
  double rho;
  // The road also declines when |z| overflows or road::power cannot form the n-th root.
  if (!std::isfinite(z_size) || !road::power(z_size, 1.0 / n, rho)) return false;
  const double turn = 2 * std::numbers::pi;
  const double t = road::mod(std::atan2(b, a), turn);
  struct Root {
    double re, im, key;
  };
  // n ≤ 12 has been checked, so a fixed array of 12 holds every root.
  Root roots[12];
  const size_t count = static_cast<size_t>(n);
  // The bounds of n, 1/n and the turn, then each root's two angles of four steps, its
  // product with the modulus and its sort key's two.
  uint64_t steps = 4 + 11 * count;
  for (size_t k = 0; k < count; ++k) {
    // The angle is formed the same way as the procedure's (t + 2π·k) / n.
    const double angle = (t + turn * static_cast<double>(k)) / n;
    const double c = std::cos(angle), s = std::sin(angle);
    // rho times the complex c + s i, as a complex product.
    roots[k].re = rounded_root_part(rho * c - 0.0 * s, rho, steps);
    roots[k].im = rounded_root_part(rho * s + 0.0 * c, rho, steps);
    roots[k].key = argument_deg(roots[k].re, roots[k].im);
  }
  // The sort is stable, so roots with equal keys keep their order by k.
  std::stable_sort(roots, roots + count, [](const Root& x, const Root& y) { return x.key < y.key; });
  qz::Json::Array listed;
  listed.reserve(count);
  for (size_t k = 0; k < count; ++k) listed.push_back(complex_json(roots[k].re, roots[k].im));
  // The outputs are written before the ordering and error checks, so they are already in place if
  // those checks return false.
  o.put("modulus", rho);
  o.put("count", n);
  o.put_json("roots", qz::Json::array(std::move(listed)));
  // The check: arguments strictly ascending, then the modulus and each root raised to n.
  for (size_t k = 0; k + 1 < count; ++k)
    if (roots[k + 1].key <= roots[k].key) return false;
  double m_power;
  if (!road::power(rho, n, m_power)) return false;
  double err = road::rel_diff(m_power, z_size);
  for (size_t k = 0; k < count; ++k) {
    const PyResult wn = qz::complex_pow(roots[k].re, roots[k].im, n, 0.0);
    if (!wn) return false;
    const double miss = road::hypot(wn->re() - a, wn->im() - b), w_size = road::hypot(roots[k].re, roots[k].im);
    if (!std::isfinite(miss) || !std::isfinite(w_size)) return false;
    // This is the check's maximum over the modulus error, each root's miss relative to |z| and its
    // size's gap to rho.
    err = std::max({err, miss / z_size, std::fabs(w_size - rho) / rho});
  }
  o.residual = err;
  // The check's sort keys and order, its first error, and six steps a root.
  o.steps = steps + 2 * count + (count - 1) + 4 + 6 * count;
  // The step count adds the check's sort keys and order comparisons, its first error and six steps
  // per root to the steps already charged.
  return true;
}

}  // namespace corvane
