// Cubic and quartic equations: every root, found at 30 digits, real roots first.
#include <gmpxx.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>

#include <string>
#include <utility>
#include <vector>

#include "procedures/functions.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/multiprecision/mpf.hpp"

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

// Polynomials over the rationals, lowest power first, for splitting off repeated roots
// exactly: an iteration on a multiple root converges too slowly to finish.
using QPoly = std::vector<mpq_class>;

// The exact rational a float's shortest text denotes ("0.1" is 1/10, "1e+22" is 10^22).
mpq_class decimal_value(const std::string& text) {
  size_t i = 0;
  bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) ++i;
  std::string digits;
  long scale = 0;
  bool after_point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      after_point = true;
    } else {
      digits += text[i];
      if (after_point) --scale;
    }
  }
  if (i < text.size()) scale += std::stol(text.substr(i + 1));
  mpz_class n(digits.empty() ? "0" : digits, 10), ten_power;
  mpz_ui_pow_ui(ten_power.get_mpz_t(), 10, static_cast<unsigned long>(scale < 0 ? -scale : scale));
  mpq_class q = scale < 0 ? mpq_class(n, ten_power) : mpq_class(n * ten_power);
  q.canonicalize();
  return negative ? mpq_class(-q) : q;
}

void trim(QPoly& p) {
  while (p.size() > 1 && p.back() == 0) p.pop_back();
}

size_t degree(const QPoly& p) { return p.size() - 1; }

QPoly derivative(const QPoly& p) {
  QPoly d;
  for (size_t k = 1; k < p.size(); ++k) d.push_back(p[k] * static_cast<long>(k));
  if (d.empty()) d.push_back(0);
  return d;
}

// Quotient and remainder of p / q (q not zero, trimmed).
std::pair<QPoly, QPoly> divide(QPoly p, const QPoly& q) {
  if (p.size() < q.size()) return {QPoly{mpq_class(0)}, p};
  QPoly quotient(p.size() - q.size() + 1, mpq_class(0));
  for (size_t shift = quotient.size(); shift-- > 0;) {
    mpq_class factor = p[shift + q.size() - 1] / q.back();
    quotient[shift] = factor;
    for (size_t k = 0; k < q.size(); ++k) p[shift + k] -= factor * q[k];
  }
  p.resize(q.size() > 1 ? q.size() - 1 : 1);
  if (q.size() == 1) p[0] = 0;
  trim(p);
  return {quotient, p};
}

bool is_zero(const QPoly& p) { return p.size() == 1 && p[0] == 0; }

QPoly monic_gcd(QPoly a, QPoly b) {
  while (!is_zero(b)) {
    QPoly r = divide(a, b).second;
    a = std::move(b);
    b = std::move(r);
  }
  mpq_class lead = a.back();
  for (mpq_class& c : a) c /= lead;
  return a;
}

QPoly minus(QPoly a, const QPoly& b) {
  if (a.size() < b.size()) a.resize(b.size(), mpq_class(0));
  for (size_t k = 0; k < b.size(); ++k) a[k] -= b[k];
  trim(a);
  return a;
}

// Yun's square-free factorisation: factors[i] holds the roots of multiplicity i + 1.
std::vector<QPoly> square_free_factors(const QPoly& f) {
  std::vector<QPoly> factors;
  QPoly a = monic_gcd(f, derivative(f));
  QPoly b = divide(f, a).first, c = divide(derivative(f), a).first;
  QPoly d = minus(c, derivative(b));
  while (degree(b) > 0) {
    QPoly g = monic_gcd(b, d);
    factors.push_back(g);
    b = divide(b, g).first;
    c = divide(d, g).first;
    d = minus(c, derivative(b));
  }
  return factors;
}

// The multiprecision coefficients, highest power first, of p scaled to whole numbers.
PyResult wide_coefficients(const QPoly& p) {
  mpz_class common = 1;
  for (const mpq_class& c : p) mpz_lcm(common.get_mpz_t(), common.get_mpz_t(), c.get_den_mpz_t());
  ValueVec wide;
  for (size_t k = p.size(); k-- > 0;) {
    mpq_class scaled = p[k] * common;
    QZ_TRY(PyValue m, mpmath_call("mpf", PyValue::str(scaled.get_num().get_str())));
    wide.push_back(m);
  }
  return PyValue::list(std::move(wide));
}

// polyroots of p; where the search does not settle, the roots of p(2^s y), whose roots lie
// near 1, times 2^s. Coefficients spread over many orders of magnitude (x^3 + 1e90, roots of
// size 1e30) leave the search's start far from every root.
PyResult settled_roots(const PyValue& wide, const QPoly& p, std::span<const Keyword> keywords) {
  PyResult first = mpmath_call("polyroots", wide, keywords);
  // A refusal, or a work limit reached, is the answer as it stands.
  if (first || first.error().kind == ErrorKind::Value || first.error().message == "work limit") return first;
  // 2^s near the largest |c_k / c_n|^(1 / (n - k)), a bound on the roots' size.
  const size_t n = p.size() - 1;
  double log_size = -std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < n; ++k)
    if (p[k] != 0) {
      double ratio = std::log2(std::fabs(p[k].get_d())) - std::log2(std::fabs(p[n].get_d()));
      log_size = std::fmax(log_size, ratio / static_cast<double>(n - k));
    }
  if (!std::isfinite(log_size)) return first;
  const long shift = std::lround(log_size);
  if (shift == 0) return first;
  mpz_class power = 1;
  mpz_mul_2exp(power.get_mpz_t(), power.get_mpz_t(), static_cast<mp_bitcnt_t>(std::labs(shift)));
  QPoly scaled = p;
  mpq_class step = shift > 0 ? mpq_class(power) : mpq_class(1, power);
  mpq_class factor = 1;
  for (mpq_class& c : scaled) {
    c *= factor;
    factor *= step;
  }
  QZ_TRY(PyValue scaled_wide, wide_coefficients(scaled));
  QZ_TRY(PyValue ys, mpmath_call("polyroots", scaled_wide, keywords));
  QZ_TRY(PyValue unit, mpmath_call("mpf", PyValue::str(power.get_str())));
  ValueVec xs;
  for (const PyValue& y : ys.items()) {
    QZ_TRY(PyValue x, shift > 0 ? value_mul(y, unit) : value_truediv(y, unit));
    xs.push_back(std::move(x));
  }
  return PyValue::list(std::move(xs));
}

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
    // The decimals the inputs' texts denote, not the doubles' exact values.
    QPoly f;
    for (size_t k = cs.size(); k-- > 0;) f.push_back(decimal_value(value_str(cs[k])));
    const Keyword keywords[] = {{"maxsteps", PyValue::integer(200)}, {"extraprec", PyValue::integer(60)}};
    if (degree(monic_gcd(f, derivative(f))) == 0) {
      // No repeated root: the coefficients as written go to the root finder.
      ValueVec wide;
      for (const PyValue& c : cs) {
        QZ_TRY(PyValue m, mpmath_call("mpf", PyValue::str(value_str(c))));
        wide.push_back(m);
      }
      QZ_TRY(found, settled_roots(PyValue::list(std::move(wide)), f, keywords));
    } else {
      ValueVec all;
      std::vector<QPoly> factors = square_free_factors(f);
      for (size_t i = 0; i < factors.size(); ++i) {
        if (degree(factors[i]) == 0) continue;
        QZ_TRY(PyValue wide, wide_coefficients(factors[i]));
        QZ_TRY(PyValue part, settled_roots(wide, factors[i], keywords));
        // A root of multiplicity m is listed m times, as the outputs count roots.
        for (size_t m = 0; m <= i; ++m) all.insert(all.end(), part.items().begin(), part.items().end());
      }
      found = PyValue::list(std::move(all));
    }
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
  // Substituting alone passes a wrong root near a multiple root (p(1 + 1e-5) of (x - 1)^3
  // is 1e-15): the roots together must also rebuild the coefficients, each difference
  // judged against the size of the products that make it up.
  std::vector<std::complex<double>> e(static_cast<size_t>(n) + 1, 0.0);
  std::vector<double> sizes(static_cast<size_t>(n) + 1, 0.0);
  e[0] = sizes[0] = 1.0;
  for (int64_t i = 0; i < n; ++i) {
    QZ_TRY(PyValue root, item(out, ("x" + std::to_string(i + 1)).c_str()));
    auto z = value_to_complex(root);
    if (!z) return PyError::type("unsupported operand for complex");
    std::complex<double> zi(z->first, z->second);
    for (size_t k = static_cast<size_t>(i) + 1; k > 0; --k) {
      e[k] -= zi * e[k - 1];
      sizes[k] += std::abs(zi) * sizes[k - 1];
    }
  }
  auto lead = value_to_complex(c[0]);
  if (!lead) return PyError::type("unsupported operand for complex");
  for (size_t k = 1; k < e.size(); ++k) {
    auto ck = value_to_complex(c[k]);
    if (!ck) return PyError::type("unsupported operand for complex");
    double diff = std::abs(lead->first * e[k] - ck->first);
    double size = std::fabs(lead->first) * sizes[k] + std::fabs(ck->first);
    double q = size > 0 ? diff / size : diff;
    if (std::isnan(q)) return num(q);
    QZ_TRY(worst, worst_of(worst, num(q)));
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
