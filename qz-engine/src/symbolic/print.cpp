// The text form of expressions and their evaluation in doubles.
#include <algorithm>
#include <cmath>
#include <limits>

#include "qz/symbolic/algebra.hpp"

namespace qz {

// ---- text ----

mpq_class sym_print_degree(const SymExpr& e) {
  // Computes a degree that is used only to order printed terms. A bare symbol counts 1. A symbol
  // raised to a rational counts that rational. A product sums the degrees of its factors.
  // Everything else counts 0, including rationals, pi, E, functions and powers of non-symbols. For
  // example 3*x**2*y gives 0 + 2 + 1 = 3.
  switch (e.kind()) {
    case SymKind::Symbol: return 1;
    case SymKind::Pow:
      // x**(1/2) has degree 1/2 and x**-1 has degree -1, so under the descending order a
      // reciprocal prints after the constant term.
      if (e.base().is(SymKind::Symbol) && e.exponent().is(SymKind::Rational)) return e.exponent().rational();
      return 0;
    case SymKind::Mul: {
      mpq_class d(0);
      for (const auto& f : e.items()) d += sym_print_degree(f);
      return d;
    }
    default: return 0;
  }
}

// Gives a strict ordering for stable_sort, with higher degree first. On equal degree, a
// non-rational term goes before a bare rational, so the constant ends its degree group. Two
// rationals, or two non-rationals of equal degree, compare equal and keep their stored order.
bool sym_print_order(const SymExpr& a, const SymExpr& b) {
  int c = cmp(sym_print_degree(a), sym_print_degree(b));
  if (c != 0) return c > 0;
  return !a.is(SymKind::Rational) && b.is(SymKind::Rational);
}

namespace {

// Integers print without a denominator. Other values print as num/den with the sign on the
// numerator, e.g. -3/4.
std::string rational_text(const mpq_class& q) {
  if (q.get_den() == 1) return q.get_num().get_str();
  return q.get_num().get_str() + "/" + q.get_den().get_str();
}

// Only sums are wrapped here. This is used for factors in a product's numerator and denominator,
// where an unwrapped x + 1 would read as a different expression.
std::string wrapped_if_sum(const SymExpr& e) {
  std::string t = sym_print(e);
  return e.is(SymKind::Add) ? "(" + t + ")" : t;
}

std::string sum_text(const SymExpr& e) {
  // Sorts pointers into the stored items, so the expression itself is never reordered.
  std::vector<const SymExpr*> terms;
  for (const auto& t : e.items()) terms.push_back(&t);
  std::stable_sort(terms.begin(), terms.end(),
                   [](const SymExpr* a, const SymExpr* b) { return sym_print_order(*a, *b); });
  std::string out;
  for (size_t i = 0; i < terms.size(); ++i) {
    // A term whose text starts with '-' is joined as a subtraction: x**2 and -3*x give "x**2 -
    // 3*x". The first term keeps its own sign.
    std::string t = sym_print(*terms[i]);
    if (i == 0)
      out = t;
    else if (!t.empty() && t[0] == '-')
      out += " - " + t.substr(1);
    else
      out += " + " + t;
  }
  return out;
}

std::string join(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

// Splits off the rational coefficient c. Each factor with a negative rational exponent is moved to
// the denominator with the exponent negated, so x*y**-2 prints as x/y**2.
std::string product_text(const SymExpr& e) {
  auto [c, rest] = sym_split_coeff(e);
  SymList factors;
  // The rest may be a single factor rather than a product, and it is then treated as a one-item
  // list.
  if (rest.is(SymKind::Mul))
    factors = rest.items();
  else
    factors.push_back(rest);
  SymList num, den;
  for (const auto& f : factors) {
    if (f.is(SymKind::Pow) && f.exponent().is(SymKind::Rational) && f.exponent().rational() < 0)
      den.push_back(sym_pow(f.base(), SymExpr::rational(-f.exponent().rational())));
    else
      num.push_back(f);
  }
  std::vector<std::string> nt, dt;
  mpz_class cn = abs(c.get_num());
  // The magnitude of c is written unless it is 1 and another numerator factor exists. So 1*x
  // prints "x", -1*x prints "-x", and 1*x**-1 prints "1/x", because the empty numerator keeps the
  // 1.
  if (!(cn == 1 && !num.empty())) nt.push_back(cn.get_str());
  for (const auto& f : num) nt.push_back(wrapped_if_sum(f));
  // A fractional coefficient puts its denominator first among the denominator factors:
  // (3/4)*x*y**-1 becomes "3*x/(4*y)".
  if (c.get_den() != 1) dt.push_back(c.get_den().get_str());
  for (const auto& f : den) dt.push_back(wrapped_if_sum(f));
  // The sign is written once in front of the whole product. sum_text relies on that leading '-' to
  // turn the term into " - ".
  std::string out = (c < 0 ? "-" : "") + join(nt, "*");
  // A single denominator factor is written bare, as in "x/y**2". Two or more are grouped in
  // parentheses.
  if (dt.size() == 1) out += "/" + dt[0];
  if (dt.size() > 1) out += "/(" + join(dt, "*") + ")";
  return out;
}

std::string power_text(const SymExpr& e) {
  const SymExpr& b = e.base();
  const SymExpr& x = e.exponent();
  std::string own = sym_print(b);
  // The base is parenthesized when it is a sum, product or power, or a negative or fractional
  // rational, as in (-2)**x, (1/2)**x and (x**2)**y.
  bool paren = b.is(SymKind::Add) || b.is(SymKind::Mul) || b.is(SymKind::Pow) ||
               (b.is(SymKind::Rational) && (b.rational() < 0 || b.rational().get_den() != 1));
  std::string B = paren ? "(" + own + ")" : own;
  if (!x.is(SymKind::Rational)) {
    // Atomic exponents are written bare. Any other non-rational exponent is parenthesized, as in
    // x**(y + 1).
    if (x.is(SymKind::Pi) || x.is(SymKind::E) || x.is(SymKind::Symbol)) return B + "**" + sym_print(x);
    return B + "**(" + sym_print(x) + ")";
  }
  const mpq_class& q = x.rational();
  // Exponents 1/2, -1 and -1/2 get special forms. sqrt() uses the unwrapped base text, because the
  // function's own parentheses already group it.
  if (q == mpq_class(1, 2)) return "sqrt(" + own + ")";
  if (q == -1) return "1/" + B;
  if (q == mpq_class(-1, 2)) return "1/sqrt(" + own + ")";
  // Only non-negative integer exponents are written bare. Negative integers and fractions are
  // parenthesized, as in x**(-2) and x**(2/3).
  if (q.get_den() == 1 && q >= 0) return B + "**" + rational_text(q);
  return B + "**(" + rational_text(q) + ")";
}

}  // namespace

std::string sym_print(const SymExpr& e) {
  switch (e.kind()) {
    case SymKind::Rational: return rational_text(e.rational());
    case SymKind::Pi: return "pi";
    case SymKind::E: return "E";
    case SymKind::Symbol: return e.name();
    case SymKind::Add: return sum_text(e);
    case SymKind::Mul: return product_text(e);
    case SymKind::Pow: return power_text(e);
    // Functions print as their name followed by the printed argument in parentheses.
    case SymKind::Func: return std::string(sym_func_name(e.func())) + "(" + sym_print(e.arg()) + ")";
    case SymKind::ComplexInfinity: return "zoo";
    case SymKind::Nan: return "nan";
  }
  // Reached only for a kind value outside the listed enumerators, which gives an empty text.
  return {};
}

// ---- evaluation in doubles ----

SymbolLookup no_symbol_values() {
  // A lookup that knows no symbol, so every Symbol fails to evaluate.
  return [](std::string_view) { return std::optional<double>(); };
}

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kE = 2.718281828459045;

// True for integral values and also for infinities, since trunc leaves them unchanged. False for
// NaN.
bool is_whole(double y) { return y == std::trunc(y); }

// Evaluation whose failures carry a reason of type Err, one per evaluator.
template <class Err>
struct Eval {
  // v is meaningful only when err is empty. fail() sets it to 0.
  double v = 0;
  std::optional<Err> err;
  static Eval fail(Err e) { return {0, e}; }
};

using Ev = Eval<EvalfError>;

// Declared ahead because evalf_pow and evalf_raw recurse through it.
Ev evalf(const SymExpr& e, const SymbolLookup& look);

Ev evalf_pow(const SymExpr& e, const SymbolLookup& look) {
  Ev b = evalf(e.base(), look);
  if (b.err) return b;
  double x = b.v;
  const SymExpr& c = e.exponent();
  if (c.is_integer()) {
    const mpz_class& n = c.rational().get_num();
    // Integer exponents outside the 32-bit range fail as Undefined rather than being computed.
    // This also makes the get_si below exact.
    if (n < INT32_MIN || n > INT32_MAX) return Ev::fail(EvalfError::Undefined);
    if (x == 0 && n < 0) return Ev::fail(EvalfError::Undefined);
    // With an integer exponent a negative base is allowed: (-2)**3 gives -8.
    return {std::pow(x, static_cast<double>(n.get_si())), {}};
  }
  if (c.is(SymKind::Rational) && c.rational() == mpq_class(1, 2)) {
    if (x < 0) return Ev::fail(EvalfError::NotReal);
    return {std::sqrt(x), {}};
  }
  // A general exponent is evaluated to a double first. A negative base then needs a whole
  // exponent, so (-8)**(1/3) gives NotReal.
  Ev y = evalf(c, look);
  if (y.err) return y;
  if (x < 0 && !is_whole(y.v)) return Ev::fail(EvalfError::NotReal);
  if (x == 0 && y.v < 0) return Ev::fail(EvalfError::Undefined);
  return {std::pow(x, y.v), {}};
}

Ev evalf_func(SymFunc f, double v) {
  switch (f) {
    case SymFunc::Sin: return {std::sin(v), {}};
    case SymFunc::Cos: return {std::cos(v), {}};
    case SymFunc::Tan: return {std::tan(v), {}};
    // Reciprocal forms are computed without a zero check here. An infinite or NaN result becomes
    // Undefined in evalf.
    case SymFunc::Sec: return {1 / std::cos(v), {}};
    case SymFunc::Csc: return {1 / std::sin(v), {}};
    case SymFunc::Cot: return {std::cos(v) / std::sin(v), {}};
    case SymFunc::Asin:
    case SymFunc::Acos:
      if (std::fabs(v) > 1) return Ev::fail(EvalfError::NotReal);
      return {f == SymFunc::Asin ? std::asin(v) : std::acos(v), {}};
    case SymFunc::Atan: return {std::atan(v), {}};
    case SymFunc::Sinh: return {std::sinh(v), {}};
    case SymFunc::Cosh: return {std::cosh(v), {}};
    case SymFunc::Tanh: return {std::tanh(v), {}};
    case SymFunc::Exp: return {std::exp(v), {}};
    case SymFunc::Log:
      if (v < 0) return Ev::fail(EvalfError::NotReal);
      if (v == 0) return Ev::fail(EvalfError::Undefined);
      return {std::log(v), {}};
    case SymFunc::Abs: return {std::fabs(v), {}};
  }
  // Reached only for a function value outside the listed enumerators.
  return Ev::fail(EvalfError::Undefined);
}

Ev evalf_raw(const SymExpr& e, const SymbolLookup& look) {
  switch (e.kind()) {
    case SymKind::Rational: return {rational_to_double(e.rational()), {}};
    case SymKind::Pi: return {kPi, {}};
    case SymKind::E: return {kE, {}};
    case SymKind::Symbol: {
      auto v = look(e.name());
      if (!v) return Ev::fail(EvalfError::Undefined);
      return {*v, {}};
    }
    case SymKind::Add:
    case SymKind::Mul: {
      bool add = e.is(SymKind::Add);
      // Sums and products fold from their identity, 0 or 1. The first failing item ends the fold
      // with its own error.
      double acc = add ? 0.0 : 1.0;
      for (const auto& t : e.items()) {
        Ev x = evalf(t, look);
        if (x.err) return x;
        acc = add ? acc + x.v : acc * x.v;
      }
      return {acc, {}};
    }
    case SymKind::Pow: return evalf_pow(e, look);
    case SymKind::Func: {
      Ev a = evalf(e.arg(), look);
      if (a.err) return a;
      return evalf_func(e.func(), a.v);
    }
    // ComplexInfinity and Nan, and any other kind, have no double value here.
    default: return Ev::fail(EvalfError::Undefined);
  }
}

Ev evalf(const SymExpr& e, const SymbolLookup& look) {
  Ev r = evalf_raw(e, look);
  // Every recursive call goes through here, so any non-finite intermediate fails. For example
  // exp(1000) overflows to infinity and gives Undefined.
  if (!r.err && !std::isfinite(r.v)) return Ev::fail(EvalfError::Undefined);
  return r;
}

using Rv = Eval<RealEvalError>;

// This second evaluator reports DivisionByZero separately and lets infinities pass through as
// values instead of failing.
Rv real(const SymExpr& e, const SymbolLookup& look);

Rv real_pow(const SymExpr& e, const SymbolLookup& look) {
  Rv b = real(e.base(), look);
  if (b.err) return b;
  double v = b.v;
  const SymExpr& x = e.exponent();
  if (x.is_integer()) {
    const mpz_class& k = x.rational().get_num();
    // Out-of-range integer exponents are clamped rather than refused, so 2**(10**20) computes
    // pow(2, INT32_MAX), which is infinity.
    int64_t n = k < INT32_MIN ? INT32_MIN : k > INT32_MAX ? INT32_MAX : k.get_si();
    if (v == 0 && n < 0) return Rv::fail(RealEvalError::DivisionByZero);
    return {std::pow(v, static_cast<double>(n)), {}};
  }
  if (x.is(SymKind::Rational) && x.rational() == mpq_class(1, 2)) {
    if (v < 0) return Rv::fail(RealEvalError::NotReal);
    return {std::sqrt(v), {}};
  }
  Rv w = real(x, look);
  if (w.err) return w;
  if (v == 0 && w.v < 0) return Rv::fail(RealEvalError::DivisionByZero);
  // An infinite exponent skips the NotReal test and goes to pow: pow(-2, +inf) is +inf.
  if (std::isfinite(w.v) && !is_whole(w.v) && v < 0) return Rv::fail(RealEvalError::NotReal);
  return {std::pow(v, w.v), {}};
}

Rv real_func(SymFunc f, double v) {
  switch (f) {
    case SymFunc::Csc:
    case SymFunc::Cot: {
      double s = std::sin(v);
      // Only csc and cot check for an exactly zero sine. sec and tan go through evalf_func
      // unchecked.
      if (s == 0) return Rv::fail(RealEvalError::DivisionByZero);
      return {f == SymFunc::Csc ? 1 / s : std::cos(v) / s, {}};
    }
    case SymFunc::Asin:
    case SymFunc::Acos:
      if (std::fabs(v) > 1) return Rv::fail(RealEvalError::NotReal);
      return {f == SymFunc::Asin ? std::asin(v) : std::acos(v), {}};
    case SymFunc::Log:
      if (v < 0) return Rv::fail(RealEvalError::NotReal);
      // log(0) is negative infinity here, where evalf_func reports Undefined.
      if (v == 0) return {-std::numeric_limits<double>::infinity(), {}};
      return {std::log(v), {}};
    default: {
      Ev r = evalf_func(f, v);  // the remaining functions cannot fail
      return {r.v, {}};
    }
  }
}

Rv real(const SymExpr& e, const SymbolLookup& look) {
  switch (e.kind()) {
    case SymKind::Rational: {
      double d = rational_to_double(e.rational());
      // A rational too large to fit a double becomes NaN rather than an error.
      return {std::isinf(d) ? std::numeric_limits<double>::quiet_NaN() : d, {}};
    }
    case SymKind::Pi: return {kPi, {}};
    case SymKind::E: return {kE, {}};
    case SymKind::Symbol: {
      auto v = look(e.name());
      if (!v) return Rv::fail(RealEvalError::Undefined);
      return {*v, {}};
    }
    case SymKind::Add:
    case SymKind::Mul: {
      bool add = e.is(SymKind::Add);
      double acc = 0;
      for (size_t i = 0; i < e.items().size(); ++i) {
        Rv x = real(e.items()[i], look);
        if (x.err) return x;
        // The first item seeds the accumulator, so an empty sum or product evaluates to 0 here.
        acc = i == 0 ? x.v : add ? acc + x.v : acc * x.v;
      }
      return {acc, {}};
    }
    case SymKind::Pow: return real_pow(e, look);
    case SymKind::Func: {
      Rv a = real(e.arg(), look);
      if (a.err) return a;
      return real_func(e.func(), a.v);
    }
    // ComplexInfinity, Nan and any other kind fail as Undefined.
    default: return Rv::fail(RealEvalError::Undefined);
  }
}

}  // namespace

// Copies the value and the optional error into the public result. The value is 0 whenever the
// error is set.
EvalfResult sym_evalf(const SymExpr& e, const SymbolLookup& lookup) {
  Ev r = evalf(e, lookup);
  return {r.v, r.err};
}

RealEvalResult sym_eval_real(const SymExpr& e, const SymbolLookup& lookup) {
  Rv r = real(e, lookup);
  return {r.v, r.err};
}

}  // namespace qz
