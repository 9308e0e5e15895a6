// Quadratic equations: both roots, real or complex, and the discriminant.
#include <cmath>

#include "float_road.hpp"
#include "procedures/functions.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane::fn {

using namespace qz;

namespace {

// Every coefficient a finite real number (finiteness of all three before the zero test), then a != 0.
PyResult validate_quadratic_coefficients(const PyValue& a, const PyValue& b, const PyValue& c) {
  // Each coefficient is paired with its name, so the refusal names the first one that fails, and
  // all three are tested before a is compared with 0: a = 0 with b = inf is refused for b, not for
  // a.
  const std::pair<const char*, const PyValue*> table[] = {{"a", &a}, {"b", &b}, {"c", &c}};
  for (const auto& [name, v] : table) {
    bool ok = v->is_real_plain();
    if (ok) {
      // isfinite is asked only once is_real_plain holds, so a value that is not a plain real never
      // reaches the math call.
      QZ_TRY(PyValue finite, math_call("isfinite", *v));
      ok = value_truth(finite);
    }
    if (!ok) {
      QZ_TRY(PyValue label, value_format(text(name), ""));
      return refuse(value_str(label) + " must be a finite real number");
    }
  }
  if (value_eq(a, pyint(0))) return refuse("a must not be 0: with a = 0 the equation is linear, not quadratic");
  // None is the success result that QZ_CHECK in the procedures lets through.
  return PyValue::none();
}

// (b*b) - ((4*a)*c)
PyResult discriminant(const PyValue& a, const PyValue& b, const PyValue& c) {
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue four_a, value_mul(pyint(4), a));
  QZ_TRY(PyValue four_ac, value_mul(four_a, c));
  return value_sub(bb, four_ac);
}

PyResult proc_quadratic_roots(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2];
  QZ_CHECK(validate_quadratic_coefficients(a, b, c));
  QZ_TRY(PyValue disc, discriminant(a, b, c));
  PyValue x1, x2;
  // A NaN discriminant also fails this test and fails the zero test below, so it falls to the
  // complex branch.
  QZ_TRY(bool positive, value_lt(pyint(0), disc));
  if (positive) {
    QZ_TRY(PyValue s, math_call("sqrt", disc));
    // s takes b's sign (a zero b's sign too), so b + s never cancels.
    QZ_TRY(PyValue signed_s, math_copysign(s, b));
    // Example a = 1, b = -3, c = 2: disc = 1, s = 1, signed_s = -1, sum = -4, q = 2, r1 = 2, r2 =
    // 1.
    QZ_TRY(PyValue sum, value_add(b, signed_s));
    QZ_TRY(PyValue neg, value_neg(sum));
    QZ_TRY(PyValue q, value_truediv(neg, pyint(2)));
    QZ_TRY(PyValue r1, value_truediv(q, a));
    // Since the roots multiply to c/a, c/q gives the second root. q is nonzero because disc > 0
    // makes |b + signed_s| at least s.
    QZ_TRY(PyValue r2, value_truediv(c, q));
    // The ascending sort makes x1 the smaller root, so the example above returns x1 = 1, x2 = 2.
    QZ_TRY(PyValue roots, value_sorted(PyValue::list({r1, r2}), false));
    x1 = roots.items()[0];
    x2 = roots.items()[1];
  } else if (value_eq(disc, pyint(0))) {
    QZ_TRY(PyValue neg_b, value_neg(b));
    QZ_TRY(PyValue two_a, value_mul(pyint(2), a));
    // A repeated root: a = 1, b = 2, c = 1 gives disc = 0 and x1 = x2 = -1.
    QZ_TRY(x1, value_truediv(neg_b, two_a));
    x2 = x1;
  } else {
    // Negative, or NaN: a conjugate pair, x1 with the non-negative imaginary part.
    QZ_TRY(PyValue neg_b, value_neg(b));
    QZ_TRY(PyValue two_a, value_mul(pyint(2), a));
    QZ_TRY(PyValue centre, value_truediv(neg_b, two_a));
    QZ_TRY(PyValue re, value_add(centre, num(0.0)));  // -0.0 becomes +0.0
    QZ_TRY(PyValue neg_disc, value_neg(disc));
    QZ_TRY(PyValue root, math_call("sqrt", neg_disc));
    QZ_TRY(PyValue abs_a, value_abs(a));
    QZ_TRY(PyValue two_abs_a, value_mul(pyint(2), abs_a));
    // Dividing by 2|a| rather than 2a keeps im non-negative for either sign of a. Example a = -1,
    // b = 0, c = -1: disc = -4, root = 2, im = 1, so x1 = 0+1j.
    QZ_TRY(PyValue im, value_truediv(root, two_abs_a));
    QZ_TRY(PyValue neg_im, value_neg(im));
    QZ_TRY(double re_f, value_to_f64(re));
    QZ_TRY(double im_f, value_to_f64(im));
    QZ_TRY(double neg_im_f, value_to_f64(neg_im));
    // The pair is built from doubles, so an exact real part comes out as a float here.
    x1 = PyValue::complex(re_f, im_f);
    x2 = PyValue::complex(re_f, neg_im_f);
  }
  return dict_of({{"x1", x1}, {"x2", x2}, {"discriminant", disc}});
}

// A float path for the same row that returns false whenever it does not answer: non-real inputs, a
// = 0, a failed c/q, a complex pair, or a NaN miss ratio.
bool road_quadratic_roots(const RoadInputs& in, FloatAnswer& out) {
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  if (!road::reals(in, 3) || a == 0.0) return false;
  const double disc = road::discriminant(a, b, c);
  out.steps = disc > 0.0 ? 19 : 17;
  double x1, x2;
  if (disc > 0.0) {
    const double q = -(b + std::copysign(std::sqrt(disc), b)) / 2.0;
    const double r1 = q / a;
    double r2;
    // A division that road::div rejects hands the case back instead of storing a root.
    if (!road::div(c, q, r2)) return false;
    // sorted() puts r2 first only when it is less.
    x1 = r2 < r1 ? r2 : r1;
    x2 = r2 < r1 ? r1 : r2;
  } else if (disc == 0.0) {
    x1 = x2 = -b / (2.0 * a);
  } else {
    return false;  // a complex pair
  }
  out.put("x1", x1);
  out.put("x2", x2);
  out.put("discriminant", disc);
  // The residual is the larger miss ratio over the two roots, the same measure
  // check_quadratic_roots takes.
  double worst = 0.0;
  for (double x : {x1, x2}) {
    const double ratio = road::quadratic_miss(a, b, c, x);
    if (std::isnan(ratio)) return false;
    if (worst < ratio) worst = ratio;
  }
  out.residual = worst;
  return true;
}

// max over both roots of |a x^2 + b x + c| / (|a x^2| + |b x| + |c|).
PyResult check_quadratic_roots(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  PyValue worst = num(0.0);
  for (const char* key : {"x1", "x2"}) {
    QZ_TRY(PyValue x, item(out, key));
    QZ_TRY(PyValue ax, value_mul(a, x));
    QZ_TRY(PyValue axx, value_mul(ax, x));
    QZ_TRY(PyValue bx, value_mul(b, x));
    PyValue terms = PyValue::list({axx, bx, c});
    ValueVec sizes;
    for (const PyValue& t : terms.items()) {
      QZ_TRY(PyValue m, value_abs(t));
      sizes.push_back(m);
    }
    QZ_TRY(PyValue scale, value_sum(PyValue::list(std::move(sizes)), std::nullopt));
    // When every term is zero, for example the root 0 of x^2 - x = 0, the scale is 0 and is
    // replaced by 1 so the ratio is 0/1, not 0/0.
    if (!value_truth(scale)) scale = num(1.0);
    QZ_TRY(PyValue total, value_sum(terms, std::nullopt));
    QZ_TRY(PyValue size, value_abs(total));
    QZ_TRY(PyValue ratio, value_truediv(size, scale));
    // worst_of carries the larger ratio forward, so one bad root is enough to raise the result.
    QZ_TRY(worst, worst_of(worst, ratio));
  }
  return worst;
}

PyResult proc_quadratic_discriminant(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1], &c = args[2];
  QZ_CHECK(validate_quadratic_coefficients(a, b, c));
  QZ_TRY(PyValue disc, discriminant(a, b, c));
  // This default covers a negative discriminant and a NaN one, since both comparisons below fail
  // for them.
  const char* nature = "two complex conjugate roots";
  QZ_TRY(bool positive, value_lt(pyint(0), disc));
  if (positive)
    nature = "two distinct real roots";
  else if (value_eq(disc, pyint(0)))
    nature = "one repeated real root";
  return dict_of({{"discriminant", disc}, {"nature", text(nature)}});
}

bool road_quadratic_discriminant(const RoadInputs& in, FloatAnswer& out) {
  out.steps = 16;
  const double a = in.x[0], b = in.x[1], c = in.x[2];
  if (!road::reals(in, 3) || a == 0.0) return false;
  const double disc = road::discriminant(a, b, c);
  out.put("discriminant", disc);
  out.put_text("nature", disc > 0.0    ? "two distinct real roots"
                         : disc == 0.0 ? "one repeated real root"
                                       : "two complex conjugate roots");
  // The residual uses the same form as check_quadratic_discriminant: the stored value against a
  // recomputation, over max(1, b*b + |4ac|).
  const double error = std::fabs(disc - road::discriminant(a, b, c));
  out.residual = error / road::max_with_one({b * b + std::fabs(4.0 * a * c)});
  return true;
}

// |d - (b*b - (4*a)*c)| / max(1.0, b*b + |(4*a)*c|)
PyResult check_quadratic_discriminant(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  QZ_TRY(PyValue c, item(in, "c"));
  QZ_TRY(PyValue d, item(out, "discriminant"));
  QZ_TRY(PyValue recomputed, discriminant(a, b, c));
  QZ_TRY(PyValue error, abs_diff(d, recomputed));
  QZ_TRY(PyValue bb, value_mul(b, b));
  QZ_TRY(PyValue four_a, value_mul(pyint(4), a));
  QZ_TRY(PyValue four_ac, value_mul(four_a, c));
  QZ_TRY(PyValue cross, value_abs(four_ac));
  QZ_TRY(PyValue size, value_add(bb, cross));
  // The floor of 1 in over_floor keeps small coefficients from turning a tiny absolute error into
  // a large ratio.
  return over_floor(error, {size});
}

}  // namespace

// Each row lists the name, the parameter names, the procedure, its check and the float path, in
// that order.
void add_quadratic_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"quadratic_roots", {{"a"}, {"b"}, {"c"}}, proc_quadratic_roots, check_quadratic_roots,
                  road_quadratic_roots});
  rows.push_back({"quadratic_discriminant", {{"a"}, {"b"}, {"c"}}, proc_quadratic_discriminant,
                  check_quadratic_discriminant, road_quadratic_discriminant});
}

}  // namespace corvane::fn
