// The normal-form constructors: sums, products, powers and functions.
#include <algorithm>
#include <cmath>
#include <map>

#include "qz/symbolic/algebra.hpp"

namespace qz {

namespace {

SymExpr R(long n) { return SymExpr::integer(n); }
SymExpr Q(long n, unsigned long d) { return rational_from_ints(n, d); }

// The two undefined kinds, NaN and complex infinity, which sym_mul returns directly when a
// combined power becomes one.
bool is_special(const SymExpr& e) { return e.is(SymKind::Nan) || e.is(SymKind::ComplexInfinity); }

// Stable, so items that SymLess does not order keep their input order.
void stable_sort_canonical(SymList& v) { std::stable_sort(v.begin(), v.end(), SymLess{}); }

// A list with one or two elements.
SymList L(SymExpr a, SymExpr b) {
  SymList v;
  v.reserve(2);
  v.push_back(std::move(a));
  v.push_back(std::move(b));
  return v;
}

}  // namespace

// ---- sums and products ----

std::pair<mpq_class, SymExpr> sym_split_coeff(const SymExpr& term) {
  // Splits a term into its leading rational coefficient and the rest: a rational gives (value, 1),
  // 3·x·y gives (3, x·y), and anything else gives (1, term). It looks only at the first factor of
  // a product, which sym_mul fills with the coefficient when there is one.
  if (term.is(SymKind::Rational)) return {term.rational(), R(1)};
  if (term.is(SymKind::Mul) && term.items()[0].is(SymKind::Rational)) {
    const auto& f = term.items();
    if (f.size() == 2) return {f[0].rational(), f[1]};
    // With three or more factors the rest is built directly as a product node, without
    // renormalising.
    return {f[0].rational(), SymExpr::mul_node(SymList(f.begin() + 1, f.end()))};
  }
  return {mpq_class(1), term};
}

// Multiplies rest by the coefficient c: 0 gives 0, a rest of 1 gives the rational c, and c of 1
// gives rest unchanged.
SymExpr sym_scale(const mpq_class& c, SymExpr rest) {
  if (c == 0) return R(0);
  if (rest.is_rational_value(1)) return SymExpr::rational(c);
  if (c == 1) return rest;
  // A sum is distributed and re-added, so 2·(x + 1) becomes 2x + 2 rather than a product with a
  // sum inside.
  if (rest.is(SymKind::Add)) {
    SymList terms;
    terms.reserve(rest.items().size());
    for (const auto& t : rest.items()) terms.push_back(sym_mul(L(SymExpr::rational(c), t)));
    return sym_add(std::move(terms));
  }
  // Otherwise the coefficient is put first and the factors of a product are spliced in, keeping
  // the leading-coefficient form that sym_split_coeff reads.
  SymList f;
  f.push_back(SymExpr::rational(c));
  if (rest.is(SymKind::Mul))
    f.insert(f.end(), rest.items().begin(), rest.items().end());
  else
    f.push_back(std::move(rest));
  return SymExpr::mul_node(std::move(f));
}

namespace {

// The items, with each sum (or product) among them replaced by its own items.
SymList flatten(SymList items, SymKind kind) {
  SymList flat;
  flat.reserve(items.size());
  for (auto& t : items) {
    if (t.is(kind))
      flat.insert(flat.end(), t.items().begin(), t.items().end());
    else
      flat.push_back(std::move(t));
  }
  // Each flattened list is charged to the shared work counter by its length.
  sym_charge(flat.size());
  return flat;
}

}  // namespace

// Flattens nested sums, then handles undefined terms: any NaN gives NaN, two complex infinities
// give NaN and one gives complex infinity, whatever the finite terms are.
SymExpr sym_add(SymList terms) {
  SymList flat = flatten(std::move(terms), SymKind::Add);
  size_t zoos = 0;
  for (const auto& t : flat) {
    if (t.is(SymKind::Nan)) return SymExpr::nan();
    if (t.is(SymKind::ComplexInfinity)) ++zoos;
  }
  if (zoos >= 2) return SymExpr::nan();
  if (zoos == 1) return SymExpr::zoo();

  // Like terms are collected by their non-rational rest in a map ordered by SymLess, with
  // rationals summed separately: x + 2x + 3 gives like[x] = 3 and constant 3, hence 3 + 3x.
  mpq_class constant(0);
  std::map<SymExpr, mpq_class, SymLess> like;
  for (const auto& t : flat) {
    if (t.is(SymKind::Rational)) {
      constant += t.rational();
      continue;
    }
    auto [c, rest] = sym_split_coeff(t);
    like[std::move(rest)] += c;
  }
  SymList out;
  for (auto& [rest, c] : like)
    if (c != 0) out.push_back(sym_scale(c, rest));
  if (constant != 0) out.insert(out.begin(), SymExpr::rational(constant));
  if (out.empty()) return R(0);
  // A single surviving term is returned on its own, never wrapped in a sum node.
  if (out.size() == 1) return std::move(out[0]);
  stable_sort_canonical(out);
  return SymExpr::add_node(std::move(out));
}

// Flattens nested products; NaN anywhere gives NaN, complex infinity times an exact zero gives
// NaN, complex infinity otherwise stays, and any zero factor gives 0.
SymExpr sym_mul(SymList factors) {
  SymList flat = flatten(std::move(factors), SymKind::Mul);
  bool zoo = false, zero = false;
  for (const auto& f : flat) {
    if (f.is(SymKind::Nan)) return SymExpr::nan();
    if (f.is(SymKind::ComplexInfinity)) zoo = true;
    if (f.is_zero()) zero = true;
  }
  if (zoo) return zero ? SymExpr::nan() : SymExpr::zoo();
  if (zero) return R(0);

  // Rationals multiply into c; other factors are grouped by base with a list of exponents. A power
  // contributes its exponent, exp(u) is filed under the base e with exponent u, and anything else
  // has exponent 1. So x·x^2 gives bases[x] = [1, 2].
  mpq_class c(1);
  std::map<SymExpr, SymList, SymLess> bases;
  for (auto& f : flat) {
    if (f.is(SymKind::Rational)) {
      c *= f.rational();
    } else if (f.is(SymKind::Pow)) {
      bases[f.base()].push_back(f.exponent());
    } else if (f.is(SymKind::Func) && f.func() == SymFunc::Exp) {
      bases[SymExpr::e()].push_back(f.arg());
    } else {
      bases[f].push_back(R(1));
    }
  }
  SymList out;
  for (auto& [base, exps] : bases) {
    // Each base is raised to the sum of its exponents, so x·x^2 becomes x^3 and exp(a)·exp(b)
    // becomes exp(a + b) through sym_pow's rule for base e.
    SymExpr p = sym_pow(base, sym_add(std::move(exps)));
    // A combined power can come back rational, as 2^(1/2)·2^(1/2) gives 2, or as a product with a
    // rational part from rational_pow; those rationals go into c.
    if (p.is(SymKind::Rational)) {
      c *= p.rational();
    } else if (p.is(SymKind::Mul)) {
      for (const auto& g : p.items()) {
        if (g.is(SymKind::Rational))
          c *= g.rational();
        else
          out.push_back(g);
      }
    } else if (is_special(p)) {
      return p;
    } else {
      out.push_back(std::move(p));
    }
  }
  if (c == 0) return R(0);
  if (out.empty()) return SymExpr::rational(c);
  if (out.size() == 1 && c == 1) return std::move(out[0]);
  // Reached only when c is not 1, since a single item with c of 1 returned above; a sum is then
  // distributed, so 2·(x + 1) becomes 2x + 2.
  if (out.size() == 1 && out[0].is(SymKind::Add)) {
    SymList terms;
    for (const auto& t : out[0].items()) terms.push_back(sym_mul(L(SymExpr::rational(c), t)));
    return sym_add(std::move(terms));
  }
  stable_sort_canonical(out);
  // The coefficient goes first, after sorting, where sym_split_coeff expects it.
  if (c != 1) out.insert(out.begin(), SymExpr::rational(c));
  return SymExpr::mul_node(std::move(out));
}

// These helpers reduce to sym_add, sym_mul and sym_pow: negation multiplies by -1, division
// multiplies by the power -1, and subtraction adds the negation.
SymExpr sym_mul2(SymExpr a, SymExpr b) { return sym_mul(L(std::move(a), std::move(b))); }
SymExpr sym_neg(SymExpr e) { return sym_mul(L(R(-1), std::move(e))); }
SymExpr sym_div(SymExpr a, SymExpr b) { return sym_mul(L(std::move(a), sym_pow(std::move(b), R(-1)))); }
SymExpr sym_add2(SymExpr a, SymExpr b) { return sym_add(L(std::move(a), std::move(b))); }
SymExpr sym_sub2(SymExpr a, SymExpr b) { return sym_add(L(std::move(a), sym_neg(std::move(b)))); }

// ---- powers ----

namespace {

// b**n for a 64-bit n, exactly; nothing when the result would pass the size limit.
std::optional<mpq_class> rational_int_pow(const mpq_class& b, int64_t n) {
  mpq_class base = b;
  // The magnitude is taken in unsigned arithmetic, so n = INT64_MIN does not overflow; a negative
  // n inverts the base first.
  uint64_t m = n < 0 ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (n < 0) base = 1 / base;
  // Bit length of the larger of numerator and denominator.
  size_t bits = std::max(mpz_sizeinbase(base.get_num_mpz_t(), 2), mpz_sizeinbase(base.get_den_mpz_t(), 2));
  // Only 0, 1 and -1 keep their size under any power.
  bool unit = base == 0 || (abs(base.get_num()) == 1 && base.get_den() == 1);
  // The power's bit length grows roughly as m times the base's, so the result is refused, and the
  // too-large flag set, when (bits - 1)·m would pass kSymMaxBits; the division form avoids
  // overflowing that product.
  if (!unit && m > 0 && bits - 1 > kSymMaxBits / m) {
    sym_mark_too_large();
    return std::nullopt;
  }
  // m = 7 becomes 1 and m = 8 becomes 2, which keeps mpz_pow_ui cheap for huge exponents of 0, 1
  // and -1.
  if (unit && m > 1) m = 2 - (m & 1);  // (-1)**m depends on the parity only
  mpq_class r;
  mpz_pow_ui(r.get_num_mpz_t(), base.get_num_mpz_t(), m);
  mpz_pow_ui(r.get_den_mpz_t(), base.get_den_mpz_t(), m);
  r.canonicalize();
  return r;
}

bool fits_i64(const mpz_class& z) { return mpz_fits_slong_p(z.get_mpz_t()) != 0; }

}  // namespace

// Writes n as root^q · rest, pulling out q-th powers by trial division for d below 100000 while
// d^2 ≤ rest; a remaining rest that is itself an exact q-th power is then folded in whole. For n =
// 72, q = 2: 4 divides out once (rest 18, root 2), 9 once (rest 2, root 6), and 2 is no square,
// giving {6, 2}.
std::pair<mpz_class, mpz_class> extract_power_factor(const mpz_class& n, unsigned long q) {
  mpz_class rest = n, root = 1;
  for (unsigned long d = 2; d < 100000 && mpz_class(d) * d <= rest; ++d) {
    // d**q cannot divide a smaller rest, nor can the powers of the larger d that follow.
    if (static_cast<double>(q) * std::log2(static_cast<double>(d)) >
        static_cast<double>(mpz_sizeinbase(rest.get_mpz_t(), 2)) + 1.0)
      break;
    mpz_class dq;
    mpz_ui_pow_ui(dq.get_mpz_t(), d, q);
    while (mpz_divisible_p(rest.get_mpz_t(), dq.get_mpz_t())) {
      mpz_divexact(rest.get_mpz_t(), rest.get_mpz_t(), dq.get_mpz_t());
      root *= d;
    }
  }
  mpz_class s;
  mpz_root(s.get_mpz_t(), rest.get_mpz_t(), q);
  mpz_class sq;
  mpz_pow_ui(sq.get_mpz_t(), s.get_mpz_t(), q);
  if (sq == rest) {
    root *= s;
    rest = 1;
  }
  return {root, rest};
}

// Exact value of b^c for rationals, or nothing when the result cannot be written as a rational
// times radicals within the size limits, or when b is negative and c is not an integer.
std::optional<SymExpr> rational_pow(const mpq_class& b, const mpq_class& c) {
  if (c.get_den() == 1) {
    if (!fits_i64(c.get_num())) return std::nullopt;
    int64_t n = c.get_num().get_si();
    // 0 to a positive integer is 0 and to a negative one is complex infinity.
    if (b == 0) return n > 0 ? R(0) : SymExpr::zoo();
    auto r = rational_int_pow(b, n);
    if (!r) return std::nullopt;
    return SymExpr::rational(std::move(*r));
  }
  if (b == 0) return c > 0 ? R(0) : SymExpr::zoo();
  if (b < 0) return std::nullopt;
  // The root index must fit in 32 bits for the unsigned long conversion below.
  if (c.get_den() >= mpz_class("4294967296")) return std::nullopt;
  // c is split as k + rnum/q with k = floor(c), so 0 < rnum < q and b^c = b^k · (b^(1/q))^rnum.
  unsigned long q = c.get_den().get_ui();
  mpz_class k;
  mpz_fdiv_q(k.get_mpz_t(), c.get_num_mpz_t(), c.get_den_mpz_t());
  mpz_class rnum = c.get_num() - k * c.get_den();
  if (!fits_i64(k)) return std::nullopt;
  // Trial division on an oversized base is refused up front and the too-large flag set.
  if (mpz_sizeinbase(b.get_num_mpz_t(), 2) > kSymRootBits || mpz_sizeinbase(b.get_den_mpz_t(), 2) > kSymRootBits) {
    sym_mark_too_large();
    return std::nullopt;
  }
  auto a = rational_int_pow(b, k.get_si());
  if (!a) return std::nullopt;
  mpq_class A = *a;
  // Numerator and denominator each split into a perfect q-th power part and a leftover; the
  // perfect parts leave the root exactly and are raised to rnum.
  auto [ru, su] = extract_power_factor(b.get_num(), q);
  auto [rv, sv] = extract_power_factor(b.get_den(), q);
  unsigned long r = rnum.get_ui();
  mpq_class ratio(ru, rv);
  ratio.canonicalize();
  auto scaled = rational_int_pow(ratio, static_cast<int64_t>(r));
  if (!scaled) return std::nullopt;
  A *= *scaled;
  // Worked case b = 72, c = 3/2: k = 1 and rnum = 1, A starts at 72, 72 splits as 6^2·2, so A
  // becomes 432 and the radical is 2^(1/2), giving 432·2^(1/2). A denominator leftover goes in
  // with the negated exponent, so (1/2)^(1/2) gives 2^(-1/2).
  mpq_class e(rnum, c.get_den());
  e.canonicalize();
  SymList radicals;
  if (su != 1) radicals.push_back(SymExpr::pow_node(SymExpr::rational(mpq_class(su)), SymExpr::rational(e)));
  if (sv != 1) radicals.push_back(SymExpr::pow_node(SymExpr::rational(mpq_class(sv)), SymExpr::rational(-e)));
  if (radicals.empty()) return SymExpr::rational(A);
  if (radicals.size() == 1) return sym_scale(A, std::move(radicals[0]));
  return sym_scale(A, SymExpr::mul_node(std::move(radicals)));
}

// Applies simplification rules in a fixed order and the earlier rules win, so x^0 is 1 for every x
// that is not NaN, including 0 and complex infinity.
SymExpr sym_pow(SymExpr b, SymExpr c) {
  if (b.is(SymKind::Nan) || c.is(SymKind::Nan)) return SymExpr::nan();
  if (c.is_zero()) return R(1);
  if (c.is_rational_value(1)) return b;
  if (b.is_rational_value(1)) return R(1);
  // e^c becomes the exp function, so powers of e and exp calls share one form.
  if (b.is(SymKind::E)) return sym_build(SymFunc::Exp, std::move(c));
  if (b.is(SymKind::ComplexInfinity)) {
    // Complex infinity to a positive rational stays complex infinity, to a negative rational gives
    // 0, and to anything non-rational gives NaN.
    if (!c.is(SymKind::Rational)) return SymExpr::nan();
    return c.rational() > 0 ? SymExpr::zoo() : R(0);
  }
  if (c.is(SymKind::Rational)) {
    const mpq_class& cv = c.rational();
    bool c_int = cv.get_den() == 1;
    // |a|^n with even integer n drops the absolute value.
    if (b.is(SymKind::Func) && b.func() == SymFunc::Abs && c_int && mpz_even_p(cv.get_num_mpz_t()))
      return sym_pow(b.arg(), c);
    // The square root of b^(2m) with a positive integer m becomes |b|^m when b contains a symbol;
    // sqrt(x^2) gives |x|, and sqrt(x^4) gives |x|^2, which the rule above turns into x^2.
    if (b.is(SymKind::Pow) && cv == mpq_class(1, 2) && b.exponent().is_integer() &&
        b.exponent().rational() > 0 && mpz_even_p(b.exponent().rational().get_num_mpz_t()) &&
        !sym_is_symbol_free(b.base())) {
      mpq_class half = b.exponent().rational() / 2;
      return sym_pow(sym_build(SymFunc::Abs, b.base()), SymExpr::rational(half));
    }
    if (b.is(SymKind::Rational)) {
      // When rational_pow declines, a zero base still gets an answer; any other refused rational
      // base stays as a power node.
      if (auto r = rational_pow(b.rational(), cv)) return std::move(*r);
      if (b.is_zero()) return cv > 0 ? R(0) : SymExpr::zoo();
    }
    // Only integer exponents are pushed inside: exp(u)^n becomes exp(n·u), (b^x)^n becomes
    // b^(x·n), and a product is raised factor by factor. (x^2)^(1/2) is not merged here, as it is
    // not x for negative x.
    if (c_int) {
      if (b.is(SymKind::Func) && b.func() == SymFunc::Exp) return sym_build(SymFunc::Exp, sym_mul2(b.arg(), c));
      if (b.is(SymKind::Pow)) return sym_pow(b.base(), sym_mul2(b.exponent(), c));
      if (b.is(SymKind::Mul)) {
        SymList f;
        f.reserve(b.items().size());
        for (const auto& g : b.items()) f.push_back(sym_pow(g, c));
        return sym_mul(std::move(f));
      }
    }
  }
  return SymExpr::pow_node(std::move(b), std::move(c));
}

SymExpr sym_sqrt(SymExpr e) { return sym_pow(std::move(e), Q(1, 2)); }

// ---- functions ----

mpq_class rational_abs(const mpq_class& q) { return abs(q); }

// Exact sin(q·π) when q·π reduces to a multiple of π/6 or π/4 in the first quadrant, else nothing.
// q is first taken mod 2 into r in [0, 2); r ≥ 1 uses sin(t + π) = -sin t, and r > 1/2 uses sin(π
// - t) = sin t.
std::optional<SymExpr> exact_sin_pi(const mpq_class& q) {
  // r = q mod 2 in [0, 2)
  mpq_class two(2);
  mpz_class whole;
  mpz_fdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());  // floor(q)
  // The % here keeps the sign of whole, so the added 2 and second %2 bring the remainder into {0,
  // 1}. For q = -1/6: whole = -1, even = -2, r = 11/6, then r = 5/6 with sign -1, then r = 1/6,
  // giving -1/2.
  mpz_class even = whole - (whole % 2 + 2) % 2;                            // largest even <= floor(q)
  mpq_class r = q - mpq_class(even);
  long sign = 1;
  if (r >= 1) {
    r -= 1;
    sign = -1;
  }
  if (r > mpq_class(1, 2)) r = 1 - r;
  SymExpr v;
  if (r == 0) {
    v = R(0);
  } else if (r == mpq_class(1, 6)) {
    v = Q(1, 2);
  } else if (r == mpq_class(1, 4)) {
    // √2/2 is built as 2^(1/2) times 2^(-1).
    v = sym_mul(L(sym_pow(R(2), Q(1, 2)), sym_pow(R(2), R(-1))));
  } else if (r == mpq_class(1, 3)) {
    v = sym_mul(L(sym_pow(R(3), Q(1, 2)), sym_pow(R(2), R(-1))));
  } else if (r == mpq_class(1, 2)) {
    v = R(1);
  } else {
    return std::nullopt;
  }
  return sym_mul(L(R(sign), std::move(v)));
}

// A term looks negative when its leading coefficient is below zero; a sum looks negative when its
// first non-rational term does, so the constant in 3 - x is ignored and that sum counts as
// negative.
bool sym_looks_negative(const SymExpr& e) {
  if (sym_split_coeff(e).first < 0) return true;
  if (e.is(SymKind::Add)) {
    for (const auto& t : e.items())
      if (!t.is(SymKind::Rational)) return sym_split_coeff(t).first < 0;
  }
  return false;
}

// Gives -e for an expression that looks negative, so odd and even function rules can pull the sign
// out. When -e also looks negative and orders after e under sym_order, nothing is returned, so the
// rewrite never moves to the later-ordered of the two.
std::optional<SymExpr> sym_extract_minus(const SymExpr& e) {
  if (!sym_looks_negative(e)) return std::nullopt;
  SymExpr m = sym_mul(L(R(-1), e));
  if (sym_looks_negative(m) && sym_order(m, e) == Ordering::Greater) return std::nullopt;
  return m;
}

namespace {

// q with argument = q*pi, when the argument has that form.
std::optional<mpq_class> pi_coefficient(const SymExpr& a) {
  if (a.is(SymKind::Pi)) return mpq_class(1);
  if (a.is_zero()) return mpq_class(0);
  // Only π, zero, or a two-factor product of a rational and π count; 2·x·π does not.
  if (a.is(SymKind::Mul) && a.items().size() == 2 && a.items()[0].is(SymKind::Rational) && a.items()[1].is(SymKind::Pi))
    return a.items()[0].rational();
  return std::nullopt;
}

SymExpr half_pi() { return sym_div(SymExpr::pi(), R(2)); }
SymExpr quarter_pi() { return sym_div(SymExpr::pi(), R(4)); }

std::optional<SymExpr> trig(SymFunc f, const SymExpr& a) {
  // c is found as sin((q + 1/2)π), which is cos(qπ). Both must be exact; a zero denominator in
  // tan, sec, csc or cot gives complex infinity. For q = 1/2: s = 1 and c = 0, so tan gives
  // complex infinity and cot gives 0.
  if (auto q = pi_coefficient(a)) {
    auto s = exact_sin_pi(*q);
    auto c = exact_sin_pi(*q + mpq_class(1, 2));
    if (s && c) {
      switch (f) {
        case SymFunc::Sin: return *s;
        case SymFunc::Cos: return *c;
        case SymFunc::Tan: return c->is_zero() ? SymExpr::zoo() : sym_div(*s, *c);
        case SymFunc::Sec: return c->is_zero() ? SymExpr::zoo() : sym_div(R(1), *c);
        case SymFunc::Csc: return s->is_zero() ? SymExpr::zoo() : sym_div(R(1), *s);
        // Only the six trig functions reach trig from special_value, so the remaining case is cot.
        default: return s->is_zero() ? SymExpr::zoo() : sym_div(*c, *s);  // cot
      }
    }
  }
  // Otherwise a negative-looking argument uses symmetry: cos and sec are even, the other four odd.
  if (auto m = sym_extract_minus(a)) {
    if (f == SymFunc::Cos || f == SymFunc::Sec) return sym_build(f, std::move(*m));
    return sym_neg(sym_build(f, std::move(*m)));
  }
  return std::nullopt;
}

// Known values and sign rules per function; nothing means the function node is kept.
std::optional<SymExpr> special_value(SymFunc f, const SymExpr& a) {
  switch (f) {
    case SymFunc::Sin:
    case SymFunc::Cos:
    case SymFunc::Tan:
    case SymFunc::Sec:
    case SymFunc::Csc:
    case SymFunc::Cot: return trig(f, a);
    case SymFunc::Asin:
    case SymFunc::Atan: {
      bool asin = f == SymFunc::Asin;
      if (a.is_zero()) return R(0);
      // asin(±1) is ±π/2 and atan(±1) is ±π/4, and both are odd.
      if (a.is_rational_value(1)) return asin ? half_pi() : quarter_pi();
      if (a.is_rational_value(-1)) return sym_neg(asin ? half_pi() : quarter_pi());
      if (auto m = sym_extract_minus(a)) return sym_neg(sym_build(f, std::move(*m)));
      return std::nullopt;
    }
    // acos has values at 0, 1 and -1 but no sign rule.
    case SymFunc::Acos:
      if (a.is_zero()) return half_pi();
      if (a.is_rational_value(1)) return R(0);
      if (a.is_rational_value(-1)) return SymExpr::pi();
      return std::nullopt;
    case SymFunc::Sinh:
    case SymFunc::Tanh:
      if (a.is_zero()) return R(0);
      if (auto m = sym_extract_minus(a)) return sym_neg(sym_build(f, std::move(*m)));
      return std::nullopt;
    case SymFunc::Cosh:
      if (a.is_zero()) return R(1);
      if (auto m = sym_extract_minus(a)) return sym_build(f, std::move(*m));
      return std::nullopt;
    case SymFunc::Exp:
      if (a.is_zero()) return R(1);
      if (a.is_rational_value(1)) return SymExpr::e();
      // exp and log cancel when directly nested, in either order.
      if (a.is(SymKind::Func) && a.func() == SymFunc::Log) return a.arg();
      return std::nullopt;
    case SymFunc::Log:
      if (a.is_rational_value(1)) return R(0);
      if (a.is_zero()) return SymExpr::zoo();
      if (a.is(SymKind::E)) return R(1);
      if (a.is(SymKind::Func) && a.func() == SymFunc::Exp) return a.arg();
      return std::nullopt;
    // abs evaluates on rationals, drops an extracted minus sign, is idempotent, and leaves even
    // integer powers as they are.
    case SymFunc::Abs:
      if (a.is(SymKind::Rational)) return SymExpr::rational(rational_abs(a.rational()));
      if (auto m = sym_extract_minus(a)) return sym_build(f, std::move(*m));
      if (a.is(SymKind::Func) && a.func() == SymFunc::Abs) return a;
      if (a.is(SymKind::Pow) && a.exponent().is_integer() && mpz_even_p(a.exponent().rational().get_num_mpz_t()))
        return a;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Undefined arguments come first: complex infinity gives complex infinity for log and abs and NaN
// for every other function; NaN gives NaN.
SymExpr sym_build(SymFunc f, SymExpr a) {
  if (a.is(SymKind::ComplexInfinity))
    return f == SymFunc::Log || f == SymFunc::Abs ? SymExpr::zoo() : SymExpr::nan();
  if (a.is(SymKind::Nan)) return SymExpr::nan();
  if (auto v = special_value(f, a)) return std::move(*v);
  return SymExpr::func_node(f, std::move(a));
}

}  // namespace qz
