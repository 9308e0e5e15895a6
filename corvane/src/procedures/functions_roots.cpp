// Cubic and quartic equations: every root, found at 30 digits, real roots first.
#include <string>

#include "procedures/functions.hpp"
#include "qz/pyfmt.hpp"
#include "qz/pymath.hpp"
#include "qz/pympf.hpp"

namespace corvane::fn {

using namespace qz;

namespace {

// The coefficient symbols from the highest power down; the check reads its inputs by them.
const PyValue& coefficient_names() {
  thread_local const PyValue names = PyValue::str("abcde");
  return names;
}

// Real part rounded to 12 places, then the imaginary part negated: of a conjugate
// pair the root above the axis comes first.
PyResult root_order_key(std::span<const PyValue> args) {
  QZ_TRY(PyValue re, value_real(args[0]));
  QZ_TRY(PyValue rounded, value_round(re, 12));
  QZ_TRY(PyValue im, value_imag(args[0]));
  QZ_TRY(PyValue neg_im, value_neg(im));
  return PyValue::tuple({rounded, neg_im});
}

// |Im z| and its tolerance 1e-12 * max(1.0, |z|), below which an imaginary part is noise.
struct Imaginary {
  PyValue size, tol;
};
Res<Imaginary> imaginary_part(const PyValue& z) {
  Imaginary r;
  QZ_TRY(PyValue modulus, value_abs(z));
  QZ_TRY(PyValue scale, max_with_one({modulus}));
  QZ_TRY(r.tol, value_mul(num(1e-12), scale));
  QZ_TRY(PyValue im, value_imag(z));
  QZ_TRY(r.size, value_abs(im));
  return r;
}

}  // namespace

PyResult order_roots(const PyValue& roots) {
  ValueVec real;
  for (const PyValue& z : roots.items()) {
    QZ_TRY(Imaginary im, imaginary_part(z));
    QZ_TRY(bool is_real, value_le(im.size, im.tol));
    if (!is_real) continue;
    QZ_TRY(PyValue re, value_real(z));
    QZ_TRY(PyValue x, value_float(re));
    real.push_back(x);
  }
  QZ_TRY(PyValue real_sorted, value_sorted(PyValue::list(std::move(real)), false));
  ValueVec complex_roots;
  for (const PyValue& z : roots.items()) {
    QZ_TRY(Imaginary im, imaginary_part(z));
    QZ_TRY(bool is_complex, value_lt(im.tol, im.size));
    if (!is_complex) continue;
    QZ_TRY(PyValue w, value_complex(std::span<const PyValue>(&z, 1)));
    complex_roots.push_back(w);
  }
  QZ_TRY(PyValue complex_sorted,
         value_sorted_by_key(PyValue::list(std::move(complex_roots)), PyValue::function(root_order_key), false));
  ValueVec all = real_sorted.items();
  all.insert(all.end(), complex_sorted.items().begin(), complex_sorted.items().end());
  return PyValue::list(std::move(all));
}

namespace {

PyResult polynomial_roots(const PyValue& coefficients) {
  const PyValue& names = coefficient_names();
  const ValueVec& cs = coefficients.items();
  for (size_t i = 0; i < cs.size() && i < names.text().size(); ++i) {
    bool ok = cs[i].is_real_plain();
    if (ok) {
      QZ_TRY(PyValue finite, math_call("isfinite", cs[i]));
      ok = value_truth(finite);
    }
    if (!ok) return refuse(std::string(1, names.text()[i]) + " must be a finite real number");
  }
  if (value_eq(cs[0], PyValue::integer(0))) return refuse("a must not be 0: with a = 0 the equation has a lower degree");
  PyValue found;
  {
    // The raised precision covers the root search only, on every way out.
    MpPrecGuard restore;
    QZ_CHECK(mp_set_dps(PyValue::integer(30)));
    ValueVec wide;
    for (const PyValue& c : cs) {
      // The decimal the input's text denotes, not the double's exact value.
      QZ_TRY(PyValue m, mpmath_call("mpf", PyValue::str(value_str(c))));
      wide.push_back(m);
    }
    const Keyword keywords[] = {{"maxsteps", PyValue::integer(200)}, {"extraprec", PyValue::integer(60)}};
    QZ_TRY(found, mpmath_call("polyroots", PyValue::list(std::move(wide)), keywords));
  }
  ValueVec roots;
  for (const PyValue& r : found.items()) {
    QZ_TRY(PyValue z, value_complex(std::span<const PyValue>(&r, 1)));
    roots.push_back(z);
  }
  return order_roots(PyValue::list(std::move(roots)));
}

PyResult roots_result_dict(const PyValue& roots) {
  DictEntries entries;
  int64_t i = 0;
  for (const PyValue& r : roots.items()) {
    PyValue v = r;
    if (!r.is(ValueKind::Complex)) {
      QZ_TRY(v, value_float(r));
    }
    entries.emplace_back(PyValue::str("x" + std::to_string(++i)), v);
  }
  return PyValue::dict(std::move(entries));
}

PyResult proc_cubic_roots(std::span<const PyValue> args) {
  QZ_TRY(PyValue roots, polynomial_roots(PyValue::list({args[0], args[1], args[2], args[3]})));
  return roots_result_dict(roots);
}

PyResult proc_quartic_roots(std::span<const PyValue> args) {
  QZ_TRY(PyValue roots, polynomial_roots(PyValue::list({args[0], args[1], args[2], args[3], args[4]})));
  return roots_result_dict(roots);
}

// max over the roots of |sum c_k z^(n-k)| / sum |c_k z^(n-k)| (denominator 1 when 0).
PyResult check_polynomial_roots(const PyValue& in, const PyValue& out, int64_t n) {
  QZ_TRY(PyValue symbols, value_slice(coefficient_names(), std::nullopt, n + 1));
  ValueVec c;
  for (char s : symbols.text()) {
    QZ_TRY(PyValue v, item(in, std::string(1, s).c_str()));
    c.push_back(v);
  }
  PyValue worst = num(0.0);
  for (int64_t i = 0; i < n; ++i) {
    QZ_TRY(PyValue root, item(out, ("x" + std::to_string(i + 1)).c_str()));
    QZ_TRY(PyValue z, value_complex(std::span<const PyValue>(&root, 1)));
    ValueVec terms, sizes;
    for (int64_t k = 0; k <= n; ++k) {
      QZ_TRY(PyValue power, value_pow(z, PyValue::integer(n - k)));
      QZ_TRY(PyValue t, value_mul(c[static_cast<size_t>(k)], power));
      terms.push_back(t);
    }
    for (const PyValue& t : terms) {
      QZ_TRY(PyValue m, value_abs(t));
      sizes.push_back(m);
    }
    QZ_TRY(PyValue S, value_sum(PyValue::list(std::move(terms)), std::nullopt));
    QZ_TRY(PyValue A, value_sum(PyValue::list(std::move(sizes)), std::nullopt));
    QZ_TRY(PyValue size, value_abs(S));
    QZ_TRY(PyValue q, value_truediv(size, value_truth(A) ? A : num(1.0)));
    QZ_TRY(worst, worst_of(worst, q));
  }
  return worst;
}

PyResult check_cubic_roots(const PyValue& in, const PyValue& out) { return check_polynomial_roots(in, out, 3); }
PyResult check_quartic_roots(const PyValue& in, const PyValue& out) { return check_polynomial_roots(in, out, 4); }

}  // namespace

void add_polynomial_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"cubic_roots", {{"a"}, {"b"}, {"c"}, {"d"}}, proc_cubic_roots, check_cubic_roots});
  rows.push_back({"quartic_roots", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}, proc_quartic_roots, check_quartic_roots});
}

}  // namespace corvane::fn
