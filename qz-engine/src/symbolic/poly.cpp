// Polynomials in one variable with rational coefficients, and the reading of
// an expression as a polynomial.
#include <algorithm>

#include "qz/symbolic/algebra.hpp"

namespace qz {

namespace {

// Coefficients run from the lowest degree up. Trailing zeros go, so the last entry is the nonzero
// leading coefficient and the zero polynomial is empty. Any coefficient over the bit limit marks
// the thread.
void trim(RatList& c) {
  while (!c.empty() && c.back() == 0) c.pop_back();
  for (const auto& x : c) sym_check_bits(x);
}

// A null sym_coeffs marks a polynomial held only by its rational coefficients.
Poly make(const std::string& gen, RatList c) {
  trim(c);
  return Poly{std::move(c), gen, nullptr};
}

// The largest numerator or denominator bit length, and at least 1 even for an empty list.
size_t max_bits(const RatList& c) {
  size_t m = 1;
  for (const auto& x : c)
    m = std::max({m, mpz_sizeinbase(x.get_num_mpz_t(), 2), mpz_sizeinbase(x.get_den_mpz_t(), 2)});
  return m;
}

}  // namespace

Poly poly_new(std::string gen, RatList coeffs) {
  trim(coeffs);
  return Poly{std::move(coeffs), std::move(gen), nullptr};
}

// b is taken as a raw list in a's generator.
Poly poly_add(const Poly& a, const RatList& b) {
  RatList c(std::max(a.coeffs.size(), b.size()));
  for (size_t k = 0; k < c.size(); ++k) {
    if (k < a.coeffs.size()) c[k] += a.coeffs[k];
    if (k < b.size()) c[k] += b[k];
  }
  return make(a.gen, std::move(c));
}

Poly poly_neg(const Poly& a) {
  RatList c = a.coeffs;
  for (auto& x : c) x = -x;
  return make(a.gen, std::move(c));
}

// Charges the product of the lengths, so 3 and 4 coefficients cost 12 units and give 6. If the
// summed bit sizes exceed kSymMaxBits, it marks the thread and returns zero.
Poly poly_mul(const Poly& a, const RatList& b) {
  if (a.coeffs.empty() || b.empty()) return make(a.gen, {});
  if (!sym_charge(a.coeffs.size() * b.size())) return make(a.gen, {});
  if (max_bits(a.coeffs) + max_bits(b) > kSymMaxBits) {
    sym_mark_too_large();
    return make(a.gen, {});
  }
  RatList c(a.coeffs.size() + b.size() - 1);
  for (size_t i = 0; i < a.coeffs.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) c[i + j] += a.coeffs[i] * b[j];
  return make(a.gen, std::move(c));
}

Poly poly_pow(const Poly& a, uint32_t n) {
  // Coefficients of a**n need about n times the bits of a's.
  if (n > 0 && (max_bits(a.coeffs) + 64) > kSymMaxBits / n) {
    sym_mark_too_large();
    return make(a.gen, {});
  }
  Poly r = make(a.gen, {mpq_class(1)});
  // Stops early once the limit is hit. n = 0 gives 1.
  for (uint32_t k = 0; k < n && !sym_too_large(); ++k) r = poly_mul(r, a.coeffs);
  return r;
}

// Long division from the top degree. x**2-1 is {-1,0,1} and x-1 is {-1,1}: k=1 gives c=1 and
// r={-1,1,0}, then k=0 gives c=1 and r={0,0,0}. So the quotient is {1,1} = x+1 and the remainder
// is empty. A refused charge returns two zero polynomials.
std::pair<Poly, Poly> poly_divmod(const Poly& a, const RatList& b) {
  size_t f = a.coeffs.size(), m = b.size();
  if (f < m || m == 0) return {make(a.gen, {}), a};  // no caller divides by zero
  RatList r = a.coeffs;
  RatList q(f - m + 1);
  if (!sym_charge((f - m + 1) * m)) return {make(a.gen, {}), make(a.gen, {})};
  const mpq_class& lead = b.back();
  for (size_t k = f - m + 1; k-- > 0;) {
    mpq_class c = r[k + m - 1] / lead;
    for (size_t j = 0; j < m; ++j) r[k + j] -= c * b[j];
    q[k] = c;
  }
  return {make(a.gen, std::move(q)), make(a.gen, std::move(r))};
}

Poly poly_monic(const Poly& p) {
  if (p.coeffs.empty()) return p;
  // Dividing by the leading coefficient makes it 1.
  mpq_class inv = 1 / p.coeffs.back();
  RatList c = p.coeffs;
  for (auto& x : c) x *= inv;
  return make(p.gen, std::move(c));
}

Poly poly_gcd(const Poly& p, const Poly& q) {
  Poly a = p, b = q;
  // Euclid's remainders, stopping early at the limit. The result is monic, and gcd of two zero
  // polynomials is zero.
  while (!b.coeffs.empty() && !sym_too_large()) {
    Poly r = poly_divmod(a, b.coeffs).second;
    a = std::move(b);
    b = std::move(r);
  }
  return poly_monic(a);
}

Poly poly_diff(const Poly& p) {
  if (p.coeffs.size() < 2) return make(p.gen, {});
  RatList c(p.coeffs.size() - 1);
  // c[i] = (i+1)·p[i+1]; a constant gives zero.
  for (size_t i = 0; i < c.size(); ++i) c[i] = p.coeffs[i + 1] * static_cast<unsigned long>(i + 1);
  return make(p.gen, std::move(c));
}

Poly poly_integrate(const Poly& p) {
  // The constant term stays 0, so {3} becomes {0,3}.
  RatList c(p.coeffs.size() + 1);
  for (size_t k = 0; k < p.coeffs.size(); ++k) c[k + 1] = p.coeffs[k] / mpq_class(static_cast<unsigned long>(k + 1));
  return make(p.gen, std::move(c));
}

mpq_class poly_horner(const RatList& coeffs, const mpq_class& x) {
  size_t xb = std::max(mpz_sizeinbase(x.get_num_mpz_t(), 2), mpz_sizeinbase(x.get_den_mpz_t(), 2));
  // The bits of x, minus one, times the degree must fit in kSymMaxBits. Otherwise the thread is
  // marked and 0 is returned.
  if (coeffs.size() > 1 && xb > 1 && xb - 1 > kSymMaxBits / (coeffs.size() - 1)) {
    sym_mark_too_large();
    return 0;
  }
  mpq_class acc(0);
  for (size_t k = coeffs.size(); k-- > 0;) acc = acc * x + coeffs[k];
  return acc;
}

RatList poly_all_coeffs(const RatList& coeffs) {
  // Highest degree first; zero becomes {0}.
  if (coeffs.empty()) return {mpq_class(0)};
  return RatList(coeffs.rbegin(), coeffs.rend());
}

Poly poly_sqf_part(const Poly& p) {
  // p divided by gcd(p, p'), made monic: (x-1)**2(x+2) gives (x-1)(x+2).
  if (p.coeffs.size() < 2) return poly_monic(p);
  Poly g = poly_gcd(p, poly_diff(p));
  return poly_monic(poly_divmod(p, g.coeffs).first);
}

// Returns the leading coefficient and monic square-free factors with their multiplicities,
// skipping constant gcds. For x**2-2x+1, the first pass finds gcd 1, the second finds x-1, and the
// result is lc 1 with [(x-1, 2)]. A constant p gives no factors.
std::pair<mpq_class, std::vector<std::pair<Poly, uint32_t>>> poly_sqf_list(const Poly& p) {
  std::vector<std::pair<Poly, uint32_t>> factors;
  if (p.coeffs.empty()) return {mpq_class(0), factors};
  if (p.coeffs.size() == 1) return {p.coeffs[0], factors};
  mpq_class lc = p.coeffs.back();
  Poly F = poly_monic(p);
  Poly D = poly_diff(F);
  Poly a = poly_gcd(F, D);
  Poly b = poly_divmod(F, a.coeffs).first;
  Poly c = poly_divmod(D, a.coeffs).first;
  Poly d = poly_add(c, poly_neg(poly_diff(b)).coeffs);
  uint32_t i = 1;
  while (b.coeffs.size() >= 2 && !sym_too_large()) {
    a = poly_gcd(b, d);
    if (a.coeffs.size() >= 2) factors.emplace_back(a, i);
    b = poly_divmod(b, a.coeffs).first;
    c = poly_divmod(d, a.coeffs).first;
    d = poly_add(c, poly_neg(poly_diff(b)).coeffs);
    ++i;
  }
  return {lc, std::move(factors)};
}

SymExpr poly_as_expr(const Poly& p) {
  SymList terms;
  SymExpr g = SymExpr::symbol(p.gen);
  // Each nonzero coefficient c at degree i becomes the term c·gen**i.
  auto term = [&](SymExpr c, size_t i) {
    SymList f;
    f.push_back(std::move(c));
    f.push_back(sym_pow(g, SymExpr::integer(static_cast<long>(i))));
    terms.push_back(sym_mul(std::move(f)));
  };
  // Symbolic coefficients, when present, are used instead of the rational list.
  if (p.sym_coeffs) {
    for (size_t i = 0; i < p.sym_coeffs->size(); ++i)
      if (!(*p.sym_coeffs)[i].is_zero()) term((*p.sym_coeffs)[i], i);
  } else {
    for (size_t i = 0; i < p.coeffs.size(); ++i)
      if (p.coeffs[i] != 0) term(SymExpr::rational(p.coeffs[i]), i);
  }
  return sym_add(std::move(terms));
}

bool poly_eq(const Poly& a, const Poly& b) {
  if (a.gen != b.gen || a.coeffs != b.coeffs) return false;
  // Symbolic lists are compared only when both polynomials have them; one alone makes them
  // unequal.
  if (!a.sym_coeffs || !b.sym_coeffs) return !a.sym_coeffs && !b.sym_coeffs;
  if (a.sym_coeffs == b.sym_coeffs) return true;
  const SymList& x = *a.sym_coeffs;
  const SymList& y = *b.sym_coeffs;
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (!sym_eq(x[i], y[i])) return false;
  return true;
}

// ---- expressions read as polynomials ----

SymList sym_coeffs_mul(const SymList& p, const SymList& q) {
  // Convolution of coefficient lists. Each product charges one unit, and a refused charge returns
  // the partial list.
  SymList r(p.size() + q.size() - 1, SymExpr::integer(0));
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = 0; j < q.size(); ++j) {
      if (!sym_charge(1)) return r;
      SymList term;
      term.push_back(r[i + j]);
      term.push_back(sym_mul2(p[i], q[j]));
      r[i + j] = sym_add(std::move(term));
    }
  return r;
}

// Coefficients in x, lowest degree first. A subexpression free of x is one constant coefficient.
// Add sums coefficientwise, Mul multiplies, and Pow repeats multiplication. Any other kind
// containing x gives nullopt.
std::optional<SymList> sym_poly_coeffs(const SymExpr& e, std::string_view x) {
  if (!sym_has_symbol(e, x)) return SymList{e};
  switch (e.kind()) {
    // A symbol that contains x is x itself.
    case SymKind::Symbol: return SymList{SymExpr::integer(0), SymExpr::integer(1)};
    case SymKind::Add: {
      SymList acc{SymExpr::integer(0)};
      for (const auto& t : e.items()) {
        if (sym_too_large()) return std::nullopt;  // refused: the result is not used
        auto c = sym_poly_coeffs(t, x);
        if (!c) return std::nullopt;
        if (c->size() > acc.size()) acc.resize(c->size(), SymExpr::integer(0));
        for (size_t k = 0; k < c->size(); ++k) acc[k] = sym_add2(acc[k], (*c)[k]);
      }
      return acc;
    }
    case SymKind::Mul: {
      SymList acc{SymExpr::integer(1)};
      for (const auto& f : e.items()) {
        auto c = sym_poly_coeffs(f, x);
        if (!c) return std::nullopt;
        acc = sym_coeffs_mul(acc, *c);
      }
      return acc;
    }
    case SymKind::Pow: {
      const SymExpr& n = e.exponent();
      // Only literal integer exponents from 0 to 512 are expanded; x**y or x**(1/2) gives nullopt.
      if (!n.is_integer() || n.rational() < 0 || n.rational() > 512) return std::nullopt;
      auto b = sym_poly_coeffs(e.base(), x);
      if (!b) return std::nullopt;
      SymList acc{SymExpr::integer(1)};
      for (long k = n.rational().get_num().get_si(); k > 0 && !sym_too_large(); --k) acc = sym_coeffs_mul(acc, *b);
      return acc;
    }
    default: return std::nullopt;
  }
}

// NotPolynomial when no coefficient list exists. IrrationalCoefficient when any coefficient is not
// a Rational node, as in pi·x or y·x.
std::variant<Poly, PolyExprError> poly_from_expr(const SymExpr& e, std::string_view gen) {
  auto c = sym_poly_coeffs(e, gen);
  if (!c) return PolyExprError::NotPolynomial;
  RatList r;
  for (const auto& x : *c) {
    if (!x.is(SymKind::Rational)) return PolyExprError::IrrationalCoefficient;
    r.push_back(x.rational());
  }
  return poly_new(std::string(gen), std::move(r));
}

}  // namespace qz
