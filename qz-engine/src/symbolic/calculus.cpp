// Substitution, occurrence, expansion, integration and differentiation.
#include "qz/symbolic/algebra.hpp"

namespace qz {

namespace {

SymExpr R(long n) { return SymExpr::integer(n); }

// Moves each argument into a list sized up front.
template <class... T>
SymList L(T... xs) {
  SymList v;
  v.reserve(sizeof...(xs));
  (v.push_back(std::move(xs)), ...);
  return v;
}

PyError non_polynomial() { return PyError::unsupported("integrate of a non-polynomial"); }

// The terms of a sum, or the expression alone.
SymList terms_of(const SymExpr& e) { return e.is(SymKind::Add) ? e.items() : SymList{e}; }
// The factors of a product, or the expression alone.
SymList factors_of(const SymExpr& e) { return e.is(SymKind::Mul) ? e.items() : SymList{e}; }

}  // namespace

// Replaces each symbol by the value of the first pair with its name and rebuilds the tree through
// the normalising constructors, so x^2 + x with x = 1 comes out as 2. Values are inserted as given
// and not substituted again.
SymExpr sym_subs(const SymExpr& e, const SubstitutionList& pairs) {
  switch (e.kind()) {
    case SymKind::Symbol:
      for (const auto& [name, value] : pairs)
        if (name == e.name()) return value;
      return e;
    case SymKind::Add:
    case SymKind::Mul: {
      SymList parts;
      parts.reserve(e.items().size());
      for (const auto& t : e.items()) parts.push_back(sym_subs(t, pairs));
      return e.is(SymKind::Add) ? sym_add(std::move(parts)) : sym_mul(std::move(parts));
    }
    case SymKind::Pow: {
      SymExpr b = sym_subs(e.base(), pairs);
      return sym_pow(std::move(b), sym_subs(e.exponent(), pairs));
    }
    // Other kinds, such as numbers, constants and undefined values, are returned unchanged.
    case SymKind::Func: return sym_build(e.func(), sym_subs(e.arg(), pairs));
    default: return e;
  }
}

// True when target occurs anywhere, by structural equality, searching the children of powers,
// functions, sums and products.
bool sym_has(const SymExpr& e, const SymExpr& target) {
  if (sym_eq(e, target)) return true;
  switch (e.kind()) {
    case SymKind::Pow:
    case SymKind::Func:
    case SymKind::Add:
    case SymKind::Mul:
      for (const auto& c : e.items())
        if (sym_has(c, target)) return true;
      return false;
    default: return false;
  }
}

bool sym_has_undefined(const SymExpr& e) {
  switch (e.kind()) {
    case SymKind::ComplexInfinity:
    case SymKind::Nan: return true;
    case SymKind::Pow:
    case SymKind::Func:
    case SymKind::Add:
    case SymKind::Mul:
      for (const auto& c : e.items())
        if (sym_has_undefined(c)) return true;
      return false;
    default: return false;
  }
}

// Multiplies every term of a by every term of b and re-adds, so (x + 1)(x + 2) gives x^2 + 3x + 2
// once like terms merge. Each product is charged to the work counter, and the loop returns 0 as
// soon as a charge is refused.
SymExpr sym_mul_out(const SymExpr& a, const SymExpr& b) {
  SymList ta = terms_of(a), tb = terms_of(b);
  SymList products;
  products.reserve(ta.size() * tb.size());
  for (const auto& s : ta)
    for (const auto& t : tb) {
      if (!sym_charge(1)) return R(0);
      products.push_back(sym_mul(L(s, t)));
    }
  return sym_add(std::move(products));
}

// Expands recursively; sums expand term by term and products are multiplied out left to right. The
// loops stop early once sym_too_large reports that the limit was hit.
SymExpr sym_expand(const SymExpr& e) {
  switch (e.kind()) {
    case SymKind::Add: {
      SymList terms;
      for (const auto& t : e.items()) {
        if (sym_too_large()) break;
        terms.push_back(sym_expand(t));
      }
      return sym_add(std::move(terms));
    }
    case SymKind::Mul: {
      SymExpr acc = R(1);
      for (const auto& f : e.items()) {
        if (sym_too_large()) break;
        acc = sym_mul_out(acc, sym_expand(f));
      }
      return acc;
    }
    case SymKind::Pow: {
      SymExpr b = sym_expand(e.base());
      const SymExpr& x = e.exponent();
      // A sum raised to an integer from 1 to 64 is multiplied out by repeated sym_mul_out, so (x +
      // 1)^3 becomes a cubic; larger or non-integer exponents stay as a power of the expanded
      // base.
      if (b.is(SymKind::Add) && x.is_integer() && x.rational() > 0 && x.rational() <= 64) {
        SymExpr acc = R(1);
        for (long k = x.rational().get_num().get_si(); k > 0 && !sym_too_large(); --k) acc = sym_mul_out(acc, b);
        return acc;
      }
      return sym_pow(std::move(b), x);
    }
    case SymKind::Func: return sym_build(e.func(), sym_expand(e.arg()));
    default: return e;
  }
}

// Treats coeffs[i] as the coefficient of v^i and returns the sum of coeffs[i]/(i + 1) · v^(i + 1),
// with no constant: [1, 2] gives x + x^2.
SymExpr sym_integrate_poly(SymList coeffs, std::string_view v) {
  SymList terms;
  SymExpr x = SymExpr::symbol(std::string(v));
  for (size_t i = 0; i < coeffs.size(); ++i) {
    SymExpr c = sym_mul(L(std::move(coeffs[i]), rational_from_ints(1, i + 1)));
    terms.push_back(sym_mul(L(std::move(c), sym_pow(x, SymExpr::integer(static_cast<long>(i + 1))))));
  }
  return sym_add(std::move(terms));
}

// Integrates after expanding, and a polynomial is integrated directly. Otherwise polynomial terms
// are pooled and integrated together, and every other term must be constant factors times exactly
// one factor in v, which is e^u, exp(u), sin(u) or cos(u) with u linear in v; anything else fails
// as non-polynomial.
Res<SymExpr> sym_integrate_term(const SymExpr& f, std::string_view v) {
  SymExpr g = sym_expand(f);
  if (sym_too_large()) return R(0);  // refused: the result is not used
  if (auto c = sym_poly_coeffs(g, v)) return sym_integrate_poly(std::move(*c), v);
  SymList P, out;
  for (const auto& t : terms_of(g)) {
    if (sym_too_large()) return R(0);
    if (sym_poly_coeffs(t, v)) {
      P.push_back(t);
      continue;
    }
    SymList constants;
    std::optional<SymExpr> h;
    for (const auto& fac : factors_of(t)) {
      if (!sym_has_symbol(fac, v)) {
        constants.push_back(fac);
      } else {
        if (h) return non_polynomial();
        h = fac;
      }
    }
    if (!h) return non_polynomial();
    SymFunc kind = SymFunc::Exp;
    SymExpr u;
    if (h->is(SymKind::Pow) && h->base().is(SymKind::E)) {
      kind = SymFunc::Exp;
      u = h->exponent();
    } else if (h->is(SymKind::Func) &&
               (h->func() == SymFunc::Sin || h->func() == SymFunc::Cos || h->func() == SymFunc::Exp)) {
      kind = h->func();
      u = h->arg();
    } else {
      return non_polynomial();
    }
    auto lin = sym_poly_coeffs(sym_expand(u), v);
    // u must have exactly a constant and a nonzero linear coefficient; the antiderivative is
    // divided by that slope, so sin(3x + 1) gives -cos(3x + 1)/3.
    if (!lin || lin->size() != 2 || (*lin)[1].is_zero()) return non_polynomial();
    SymExpr anti = kind == SymFunc::Sin   ? sym_neg(sym_build(SymFunc::Cos, u))
                   : kind == SymFunc::Cos ? sym_build(SymFunc::Sin, u)
                                          : sym_build(SymFunc::Exp, u);
    out.push_back(sym_div(sym_mul(L(sym_mul(std::move(constants)), std::move(anti))), (*lin)[1]));
  }
  if (!P.empty()) {
    auto c = sym_poly_coeffs(sym_add(std::move(P)), v);
    if (!c) return non_polynomial();  // only when refused by the work limit
    out.push_back(sym_integrate_poly(std::move(*c), v));
  }
  return sym_add(std::move(out));
}

// ---- differentiation ----

namespace {

// Derivative of f with respect to its argument a, before the chain rule; for example tan gives 1 +
// tan(a)^2 and abs gives a/|a|.
SymExpr outer_derivative(SymFunc f, const SymExpr& a) {
  auto F = [&](SymFunc g) { return sym_build(g, a); };
  auto sq = [](SymExpr x) { return sym_pow(std::move(x), R(2)); };
  switch (f) {
    case SymFunc::Sin: return F(SymFunc::Cos);
    case SymFunc::Cos: return sym_neg(F(SymFunc::Sin));
    case SymFunc::Tan: return sym_add2(R(1), sq(F(SymFunc::Tan)));
    case SymFunc::Sec: return sym_mul2(F(SymFunc::Sec), F(SymFunc::Tan));
    case SymFunc::Csc: return sym_neg(sym_mul2(F(SymFunc::Cot), F(SymFunc::Csc)));
    case SymFunc::Cot: return sym_neg(sym_add2(R(1), sq(F(SymFunc::Cot))));
    case SymFunc::Asin: return sym_pow(sym_sub2(R(1), sq(a)), rational_from_ints(-1, 2));
    case SymFunc::Acos: return sym_neg(sym_pow(sym_sub2(R(1), sq(a)), rational_from_ints(-1, 2)));
    case SymFunc::Atan: return sym_pow(sym_add2(R(1), sq(a)), R(-1));
    case SymFunc::Sinh: return F(SymFunc::Cosh);
    case SymFunc::Cosh: return F(SymFunc::Sinh);
    case SymFunc::Tanh: return sym_sub2(R(1), sq(F(SymFunc::Tanh)));
    case SymFunc::Exp: return F(SymFunc::Exp);
    case SymFunc::Log: return sym_pow(a, R(-1));
    case SymFunc::Abs: return sym_mul2(a, sym_pow(F(SymFunc::Abs), R(-1)));
  }
  return R(0);
}

}  // namespace

// Each call charges one unit of work; when the charge is refused the result is 0.
SymExpr differentiate(const SymExpr& e, std::string_view v) {
  if (!sym_charge(1)) return R(0);
  switch (e.kind()) {
    case SymKind::Rational:
    case SymKind::Pi:
    case SymKind::E: return R(0);
    case SymKind::Symbol: return R(e.name() == v ? 1 : 0);
    // Undefined values have no derivative and give NaN.
    case SymKind::ComplexInfinity:
    case SymKind::Nan: return SymExpr::nan();
    case SymKind::Add: {
      SymList d;
      for (const auto& t : e.items()) d.push_back(differentiate(t, v));
      return sym_add(std::move(d));
    }
    // Product rule: for each factor with a nonzero derivative, the other factors times that
    // derivative, and the sum of these is the result.
    case SymKind::Mul: {
      const SymList& f = e.items();
      SymList parts;
      for (size_t j = 0; j < f.size(); ++j) {
        SymExpr dj = differentiate(f[j], v);
        if (dj.is_zero()) continue;
        SymList prod;
        for (size_t k = 0; k < f.size(); ++k)
          if (k != j) prod.push_back(f[k]);
        prod.push_back(std::move(dj));
        parts.push_back(sym_mul(std::move(prod)));
      }
      return sym_add(std::move(parts));
    }
    case SymKind::Pow: {
      const SymExpr& b = e.base();
      const SymExpr& x = e.exponent();
      SymExpr db = differentiate(b, v);
      SymExpr dx = differentiate(x, v);
      // With a constant exponent x this is the power rule x·b^(x - 1)·b', so x^3 gives 3x^2;
      // otherwise the general form b^x·(x'·log b + x·b'/b) is used.
      if (dx.is_zero()) return sym_mul(L(x, sym_pow(b, sym_add(L(x, R(-1)))), std::move(db)));
      SymExpr inner = sym_add(L(sym_mul(L(std::move(dx), sym_build(SymFunc::Log, b))), sym_div(sym_mul(L(x, std::move(db))), b)));
      return sym_mul(L(sym_pow(b, x), std::move(inner)));
    }
    case SymKind::Func: {
      SymExpr da = differentiate(e.arg(), v);
      // A constant argument makes the whole term 0 without building the outer derivative.
      if (da.is_zero()) return R(0);
      return sym_mul(L(outer_derivative(e.func(), e.arg()), std::move(da)));
    }
  }
  return R(0);
}

}  // namespace qz
