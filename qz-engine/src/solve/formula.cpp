// Formula trees: the JSON node reader, the complex evaluator, magnitude estimates,
// running error bounds and the conditioning tests built on them.
#include "qz/solve/formula.hpp"

#include "formula_given.hpp"
#include "formula_slots.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qz/runtime/float_text.hpp"

namespace qz {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kLn10 = 2.302585092994046;
// 2^-52, the gap between 1 and the next double; eval_with_error charges every constant, symbol and
// sum this much rounding relative to its magnitude.
constexpr double kUnitRound = 0x1p-52;
// Twice kUnitRound; eval_with_error adds this much relative rounding for each library function
// call on top of the propagated argument error.
constexpr double kFuncRound = 0x1p-51;
// The smallest positive normal double; used as a floor for derivative denominators, so that a zero
// denominator gives a very large but finite factor rather than a division by zero.
constexpr double kMinNormal = 0x1p-1022;
constexpr double kTwoE = 5.43656365691809;

// Every failure in this file is reported as a value error through this helper.
PyError fail(std::string m) { return PyError::value(std::move(m)); }

struct FuncName {
  const char* name;
  ExprFunc id;
};
// Names are compared exactly, so "abs" does not match "Abs". LambertW is absent because its
// optional branch argument needs its own handling in expr_from_json.
constexpr FuncName kFuncNames[] = {
    {"sin", ExprFunc::Sin},     {"cos", ExprFunc::Cos},     {"tan", ExprFunc::Tan},   {"asin", ExprFunc::Asin},
    {"acos", ExprFunc::Acos},   {"atan", ExprFunc::Atan},   {"exp", ExprFunc::Exp},   {"expm1", ExprFunc::Expm1},
    {"log", ExprFunc::Log},     {"log1p", ExprFunc::Log1p}, {"Abs", ExprFunc::Abs},   {"sinh", ExprFunc::Sinh},
    {"cosh", ExprFunc::Cosh},   {"tanh", ExprFunc::Tanh},
};

// A JSON number as a finite double, or nothing.
std::optional<double> finite_number(const Json* j) {
  if (!j || !j->is_number()) return std::nullopt;
  double v = j->as_double();
  // Infinities and NaN are rejected here, so a number node never holds a non-finite value.
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Plain decimal notation without exponent and without a trailing ".0".
std::string plain_decimal(double x) {
  // Zero, including -0.0, returns "0" before shortest_digits is asked. d.exp is read as the power
  // of ten of the first digit: 0.0125 (digits "125", exp -2) gives "0.0125", 12.5 (exp 1) gives
  // "12.5" and 1500 (digits "15", exp 3) gives "1500".
  if (x == 0) return "0";
  DecimalDigits d = shortest_digits(x);
  std::string out = x < 0 ? "-" : "";
  int k = static_cast<int>(d.digits.size());
  if (d.exp < 0) {
    out += "0." + std::string(static_cast<size_t>(-d.exp - 1), '0') + d.digits;
  } else if (d.exp < k - 1) {
    out += d.digits.substr(0, static_cast<size_t>(d.exp + 1)) + "." + d.digits.substr(static_cast<size_t>(d.exp + 1));
  } else {
    out += d.digits + std::string(static_cast<size_t>(d.exp - k + 1), '0');
  }
  return out;
}

Res<std::vector<ExprTree>> list_from_json(const Json* j) {
  // A missing value or a non-array fails. An empty array gives an empty list, and the first bad
  // element stops the whole list.
  if (!j || !j->is_array()) return fail("bad list");
  std::vector<ExprTree> out;
  out.reserve(j->items().size());
  for (const Json& e : j->items()) {
    QZ_TRY(ExprTree t, expr_from_json(e));
    out.push_back(std::move(t));
  }
  return out;
}

// Two numeric slots of a "q" or "c" array; non-numbers and non-finite values take the defaults.
std::optional<std::pair<double, double>> number_pair(const Json& arr, double d0, double d1) {
  // Fewer than two items is a failure; items past the second are ignored.
  if (arr.items().size() < 2) return std::nullopt;
  return std::pair{finite_number(&arr.items()[0]).value_or(d0), finite_number(&arr.items()[1]).value_or(d1)};
}

// hypot avoids overflowing the squares, so |(1e200, 1e200)| stays finite.
double modulus(CValue z) { return std::hypot(z.re, z.im); }

CValue mul(CValue a, CValue f) {
  // The real path keeps the imaginary part exactly zero. The general formula would give (inf, NaN)
  // for (inf, 0) times (2, 0), because inf * 0 appears in the imaginary part.
  if (a.im == 0 && f.im == 0) return {a.re * f.re, 0};
  return {a.re * f.re - a.im * f.im, f.re * a.im + a.re * f.im};
}

CValue expr_log(CValue z) {
  // Principal branch: the imaginary part is atan2, in (-pi, pi], so log(-1) = (0, pi). A zero
  // argument gives a real part of -inf.
  if (z.re > 0 && z.im == 0) return {std::log(z.re), 0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

CValue expr_exp(CValue z) {
  double m = std::exp(z.re);
  // A real argument keeps an exactly zero imaginary part rather than m * sin(0), which would be
  // NaN when m is infinite.
  if (z.im == 0) return {m, 0};
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

CValue expr_sin(CValue z) {
  if (z.im == 0) return {std::sin(z.re), 0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

CValue expr_cos(CValue z) {
  if (z.im == 0) return {std::cos(z.re), 0};
  return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}

CValue expr_pow(CValue z, CValue w) {
  double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0 && d == 0) {
    // A positive base or a whole exponent keeps the result real, so (-2)^3 = -8. A negative base
    // with a fractional exponent falls through to the logarithm path: (-8)^(1/3) becomes 2 (cos
    // pi/3 + i sin pi/3), about (1, 1.732).
    if (a > 0 || c == std::trunc(c)) return {std::pow(a, c), 0};
    // Reached only with a fractional exponent on a real zero base: a positive power is 0 and a
    // negative one is infinite.
    if (a == 0) return c > 0 ? CValue{0, 0} : CValue{kInf, 0};
  } else if (b == 0 && a == 0) {
    return c > 0 ? CValue{0, 0} : CValue{kNaN, 0};
  }
  CValue lt = expr_log(z);
  double l = lt.re, t = lt.im;
  if (d == 0 && t == 0) return {std::exp(c * l), 0};
  // z^w = exp(w log z) with log z = l + i t: modulus exp(c l - d t), angle d l + c t.
  double m = std::exp(c * l - d * t);
  double theta = d * l + c * t;
  // A zero angle returns a real value, so an infinite modulus does not give inf * sin(0) = NaN.
  if (theta == 0) return {m, 0};
  return {m * std::cos(theta), m * std::sin(theta)};
}

// log(i z + sqrt(1 - z^2)), shared by asin and acos.
CValue asin_log(CValue z) {
  double a = z.re, b = z.im;
  // For a real z, 1 - z^2 is computed without an imaginary part, so that expr_pow takes its real
  // path or its negative-base path.
  CValue u = b != 0 ? CValue{1 - (a * a - b * b), -2 * a * b} : CValue{1 - a * a, 0};
  CValue s = expr_pow(u, {0.5, 0});
  // i z + s = (s.re - b, s.im + a).
  return expr_log({s.re - b, s.im + a});
}

// A polynomial in t that equals -1, the value of LambertW at -1/e, when t = 0. The sign of t, set
// by the caller, selects the branch.
double series_at_branch_point(double t) {
  double t2 = t * t;
  return -1 + t - t2 / 3 + 0.1527777777777778 * t2 * t - 0.07962962962962963 * t2 * t2;
}

// Records a failure's text when the caller wants it; the formula road of a procedure
// never shows one, so it does not pay for building it.
bool failed(std::string* why, std::string_view text, std::string_view name = {}) {
  // It always returns false, so callers write "return failed(...)". The name is appended after the
  // text, as in "no value for x".
  if (why != nullptr) {
    why->assign(text);
    why->append(name);
  }
  return false;
}

bool apply_func(ExprFunc f, CValue z, CValue& out, std::string* why) {
  double x = z.re, y = z.im;
  switch (f) {
    case ExprFunc::Sin: out = expr_sin(z); return true;
    case ExprFunc::Cos: out = expr_cos(z); return true;
    case ExprFunc::Tan: {
      CValue s = expr_sin(z), c = expr_cos(z);
      // tan z = sin z / cos z is computed as sin z times the conjugate of cos z over |cos z|^2.
      double den = c.re * c.re + c.im * c.im;
      out = CValue{(s.re * c.re + s.im * c.im) / den, (s.im * c.re - s.re * c.im) / den};
      return true;
    }
    case ExprFunc::Asin: {
      // Real arguments in [-1, 1] use std::asin. Otherwise asin z = -i log(i z + sqrt(1 - z^2)).
      // For z = 2, the logarithm is about (1.317, pi/2), so the result is (pi/2, -1.317).
      if (y == 0 && std::fabs(x) <= 1) {
        out = CValue{std::asin(x), 0};
        return true;
      }
      CValue l = asin_log(z);
      // Multiplying by -i turns (re, im) into (im, -re).
      out = CValue{l.im, -l.re};
      return true;
    }
    case ExprFunc::Acos: {
      if (y == 0 && std::fabs(x) <= 1) {
        out = CValue{std::acos(x), 0};
        return true;
      }
      CValue l = asin_log(z);
      // acos z = pi/2 - asin z, written out from the same logarithm.
      out = CValue{kHalfPi - l.im, l.re};
      return true;
    }
    case ExprFunc::Atan:
      // Only real arguments are supported; any nonzero imaginary part fails with a message.
      if (y != 0) return failed(why, "complex atan");
      out = CValue{std::atan(x), 0};
      return true;
    case ExprFunc::Exp: out = expr_exp(z); return true;
    case ExprFunc::Expm1: {
      // std::expm1 keeps full accuracy near 0, where exp(x) - 1 would cancel; a complex argument
      // falls back to exp(z) - 1.
      if (y == 0) {
        out = CValue{std::expm1(x), 0};
        return true;
      }
      CValue e = expr_exp(z);
      out = CValue{e.re - 1, e.im};
      return true;
    }
    case ExprFunc::Log: out = expr_log(z); return true;
    case ExprFunc::Log1p:
      // std::log1p is used only for a real x > -1; otherwise log(1 + z) takes the complex branch,
      // so log1p(-2) = log(-1) = (0, pi).
      out = x > -1 && y == 0 ? CValue{std::log1p(x), 0} : expr_log({1 + x, y});
      return true;
    case ExprFunc::Abs: out = CValue{std::hypot(x, y), 0}; return true;
    case ExprFunc::Sinh: out = CValue{std::sinh(x), 0}; return true;
    case ExprFunc::Cosh: out = CValue{std::cosh(x), 0}; return true;
    case ExprFunc::Tanh: out = CValue{std::tanh(x), 0}; return true;
    case ExprFunc::LambertW:
    case ExprFunc::LambertWm1: {
      // An imaginary part up to 1e-12 times max(|x|, 1) is dropped as noise: x = 0.5 with y =
      // 1e-13 evaluates as W(0.5). A larger one fails.
      if (std::fabs(y) > std::fmax(std::fabs(x), 1.0) * 1e-12) return failed(why, "LambertW of a complex number");
      Res<double> w = expr_lambert_w(x, f == ExprFunc::LambertW ? 0 : -1);
      // Range and convergence failures from expr_lambert_w are passed on with their own text.
      if (!w) return failed(why, w.error().message);
      out = CValue{*w, 0};
      return true;
    }
  }
  // Reached only for an enum value that no case above handles.
  return failed(why, "unknown function");
}

// Symbols looked up by name in a hash map.
struct MapLookup {
  const SymbolValues& values;
  // The returned pointer refers into the map, so it holds only while the map is unchanged; a
  // missing name gives nullptr. This matches the find used on SlotEnv, so the evaluator templates
  // accept either.
  const double* find(const ExprTree& sym) const {
    auto it = values.find(sym.name);
    return it == values.end() ? nullptr : &it->second;
  }
};

// Forward declaration: eval_kid and eval_node call each other.
template <class Env>
bool eval_node(const ExprTree& t, const Env& env, CValue& out, std::string* why);

// Most operands are numbers and symbols: read them in place rather than through a call.
template <class Env>
inline bool eval_kid(const ExprTree& k, const Env& env, CValue& out, std::string* why) {
  if (k.tag == ExprTag::Num) {
    out = CValue{k.a, 0};
    return true;
  }
  if (k.tag == ExprTag::Sym) {
    if (const double* v = env.find(k)) {
      out = CValue{*v, 0};
      return true;
    }
  }
  // A symbol missing from env also lands here, so the "no value for" message is built in one
  // place.
  return eval_node(k, env, out, why);
}

// The evaluator, for either way of looking up symbols.
template <class Env>
bool eval_node(const ExprTree& t, const Env& env, CValue& out, std::string* why) {
  switch (t.tag) {
    // Constants never fail. An empty Sum evaluates to 0 and an empty Product to 1.
    case ExprTag::Num: out = CValue{t.a, 0}; return true;
    case ExprTag::Rational: out = CValue{t.a / t.b, 0}; return true;
    case ExprTag::Complex: out = CValue{t.a, t.b}; return true;
    case ExprTag::Sym: {
      const double* v = env.find(t);
      if (v == nullptr) return failed(why, "no value for ", t.name);
      out = CValue{*v, 0};
      return true;
    }
    case ExprTag::Sum: {
      CValue acc{0, 0};
      for (const ExprTree& k : t.kids) {
        CValue z;
        if (!eval_kid(k, env, z, why)) return false;
        acc.re += z.re;
        acc.im += z.im;
      }
      out = acc;
      return true;
    }
    case ExprTag::Product: {
      CValue acc{1, 0};
      for (const ExprTree& k : t.kids) {
        CValue z;
        if (!eval_kid(k, env, z, why)) return false;
        acc = mul(acc, z);
      }
      out = acc;
      return true;
    }
    case ExprTag::Pow: {
      // Pow nodes built by expr_from_json always have exactly two kids; this indexing relies on
      // that.
      const ExprTree& ex = t.kids[1];
      CValue base;
      // An exponent of +1/3 or -1/3 given as a rational uses cbrt for a non-negative real base, so
      // 27^(1/3) is exactly 3. A negative or complex base gets the principal root from expr_pow,
      // so (-8)^(1/3) is about (1, 1.732), not -2.
      if (ex.tag == ExprTag::Rational && ex.b == 3 && (ex.a == 1 || ex.a == -1)) {
        if (!eval_kid(t.kids[0], env, base, why)) return false;
        if (base.im == 0 && base.re >= 0) {
          double r = std::cbrt(base.re);
          out = CValue{ex.a == 1 ? r : 1 / r, 0};
          return true;
        }
        out = expr_pow(base, {ex.a / 3, 0});
        return true;
      }
      CValue e;
      if (!eval_kid(t.kids[0], env, base, why) || !eval_kid(ex, env, e, why)) return false;
      out = expr_pow(base, e);
      return true;
    }
    case ExprTag::Func: {
      if (t.kids.empty()) return failed(why, "a function needs an argument");
      const ExprTree& arg = t.kids[0];
      // The logarithm of a power with a positive real base and a real exponent is e log b. For
      // example, log(10^400) gives 400 * 2.3026 = 921.03, where computing 10^400 first would
      // overflow to infinity.
      if (t.func == ExprFunc::Log && arg.tag == ExprTag::Pow) {
        CValue b, e;
        if (!eval_kid(arg.kids[0], env, b, why) || !eval_kid(arg.kids[1], env, e, why)) return false;
        out = b.im == 0 && b.re > 0 && e.im == 0 ? CValue{e.re * std::log(b.re), 0} : expr_log(expr_pow(b, e));
        return true;
      }
      CValue z;
      if (!eval_kid(arg, env, z, why)) return false;
      return apply_func(t.func, z, out, why);
    }
  }
  // Reached only for a tag that the switch does not list.
  return failed(why, "unknown expression node");
}

PyError no_argument() { return fail("a function needs an argument"); }

// The smaller of a value and its cap; the value when the cap is NaN.
double capped(double v, double cap) { return std::isnan(cap) ? v : std::fmin(v, cap); }

}  // namespace

// Keys are tried in a fixed order (n, k, q, c, s, +, *, ^, then f with a), and the first one
// present decides, so {"n": 1, "s": "x"} is the number 1. A "k" or "q" of the wrong type falls
// through to the later keys; "n", "c" and "s" of the wrong type fail.
Res<ExprTree> expr_from_json(const Json& node) {
  if (!node.is_object()) return fail("an expression node must be an object");
  if (const Json* n = node.find("n")) {
    auto v = finite_number(n);
    if (!v) return fail("bad number");
    return ExprTree::num(*v);
  }
  if (const Json* k = node.find("k"); k && k->is_string()) {
    if (k->text() == "e") return ExprTree::num(2.718281828459045);
    if (k->text() == "pi") return ExprTree::num(kPi);
    return fail("unknown constant " + k->text());
  }
  if (const Json* q = node.find("q"); q && q->is_array()) {
    // Slots that are not numbers default to 0 over 1, so ["x", 3] reads as 0/3.
    auto p = number_pair(*q, 0, 1);
    if (!p) return fail("bad rational");
    ExprTree t;
    t.tag = ExprTag::Rational;
    t.a = p->first;
    t.b = p->second;
    return t;
  }
  if (const Json* c = node.find("c")) {
    if (!c->is_array()) return fail("bad complex");
    auto p = number_pair(*c, 0, 0);
    if (!p) return fail("bad complex");
    ExprTree t;
    t.tag = ExprTag::Complex;
    t.a = p->first;
    t.b = p->second;
    return t;
  }
  if (const Json* s = node.find("s")) {
    if (!s->is_string()) return fail("bad symbol");
    return ExprTree::sym(s->text());
  }
  if (const Json* plus = node.find("+")) {
    ExprTree t;
    t.tag = ExprTag::Sum;
    QZ_TRY(t.kids, list_from_json(plus));
    return t;
  }
  if (const Json* times = node.find("*")) {
    ExprTree t;
    t.tag = ExprTag::Product;
    QZ_TRY(t.kids, list_from_json(times));
    return t;
  }
  if (const Json* pw = node.find("^")) {
    QZ_TRY(std::vector<ExprTree> parts, list_from_json(pw));
    if (parts.size() < 2) return fail("bad power");
    ExprTree t;
    t.tag = ExprTag::Pow;
    // Only the last two items are kept: ["a", "b", "c"] becomes b^c.
    t.kids.push_back(std::move(parts[parts.size() - 2]));
    t.kids.push_back(std::move(parts[parts.size() - 1]));
    return t;
  }
  const Json* f = node.find("f");
  const Json* args = node.find("a");
  if (!f || !args) return fail("unknown expression node");
  // A non-string name becomes empty, matches nothing and fails as an unsupported function.
  std::string name = f->is_string() ? f->text() : std::string();
  ExprTree t;
  t.tag = ExprTag::Func;
  bool found = false;
  // There is no break; the table's names are distinct, so at most one entry matches.
  for (const FuncName& fn : kFuncNames) {
    if (name == fn.name) {
      t.func = fn.id;
      found = true;
    }
  }
  if (!found && name == "LambertW") {
    // LambertW takes one argument or two. The second must be a number node equal to 0 (the main
    // branch) or -1 (the lower branch); a branch of 1 fails with "unsupported LambertW branch 1".
    if (!args->is_array() || args->items().empty() || args->items().size() > 2)
      return fail("bad LambertW arguments");
    t.func = ExprFunc::LambertW;
    if (args->items().size() == 2) {
      const Json& second = args->items()[1];
      auto branch = finite_number(second.is_object() ? second.find("n") : nullptr);
      if (!branch) return fail("bad LambertW branch");
      if (*branch == -1) {
        t.func = ExprFunc::LambertWm1;
      } else if (*branch != 0) {
        return fail("unsupported LambertW branch " + plain_decimal(*branch));
      }
    }
    found = true;
  }
  if (!found) return fail("unsupported function " + name);
  // All arguments become kids, including a LambertW branch node; evaluation reads only kids[0]. An
  // empty argument list is accepted here and rejected at evaluation with "a function needs an
  // argument".
  QZ_TRY(t.kids, list_from_json(args));
  return t;
}

Res<double> expr_lambert_w(double x, int branch) {
  if (std::isnan(x)) return fail("LambertW of NaN");
  constexpr double e_hi = 2.718281828459045, e_lo = 1.4456468917292502e-16;
  // beta = e x + 1, with e split into high and low parts so that the cancellation near x = -1/e
  // still leaves correct low bits.
  double beta = (e_hi * x + 1) + e_lo * x;
  if (beta < 0) {
    // Rounding just below the branch point (within 2^-49) is treated as the branch point itself,
    // where W = -1.
    if (beta >= -0x1p-49) return -1.0;
    return fail("LambertW below -1/e has no real value");
  }
  if (branch == -1 && x >= 0) return fail("the lower branch of LambertW is real only for -1/e <= x < 0");
  // Only branch 0 reaches this point with x = 0, because the lower branch with x >= 0 has already
  // failed.
  if (x == 0) return 0.0;
  if (x == kInf) return kInf;
  // p measures the distance from the branch point; with t = -p the series follows the lower
  // branch.
  double p = std::sqrt(2 * beta);
  double t = branch == 0 ? p : -p;
  if (p < 0.001) return series_at_branch_point(t);
  double w;
  // Starting guesses: the series near the branch point, log(1 + x) for moderate x on the main
  // branch, otherwise L1 - L2 + L2/L1 with L1 = log|x|. For x = 1: beta = 3.718, p = 2.727, so the
  // guess is log 2 = 0.693, and the iteration settles at 0.5671.
  if (p < 0.5) {
    w = series_at_branch_point(t);
  } else if (branch == -1) {
    double l1 = std::log(-x), l2 = std::log(-l1);
    w = l2 / l1 + (l1 - l2);
  } else if (x < 3) {
    w = std::log(1 + x);
  } else {
    double l1 = std::log(x), l2 = std::log(l1);
    w = l2 / l1 + (l1 - l2);
  }
  // Halley's iteration on w e^w - x, at most 64 rounds. It stops once the step is at most (|w| +
  // 1) * 2^-50.
  for (int round = 0; round < 64; ++round) {
    double ew = std::exp(w);
    double f = w * ew - x;
    double den = ew * (w + 1) - (w + 2) * f / (2 * (w + 1));
    // A zero or non-finite denominator ends the iteration early; the residual test below then
    // decides.
    if (den == 0 || !std::isfinite(den)) break;
    double delta = f / den;
    w = w - delta;
    if (std::fabs(delta) <= (std::fabs(w) + 1) * 0x1p-50) return w;
  }
  // The last accepted test: the residual must be within 1e-13 of max(|x|, 1e-300).
  if (std::isfinite(w) && std::fabs(w * std::exp(w) - x) <= std::fmax(std::fabs(x), 1e-300) * 1e-13) return w;
  return fail("LambertW did not converge");
}

Res<CValue> eval_expr(const ExprTree& t, const SymbolValues& values) {
  std::string why;
  CValue z;
  // A failure's text is collected only on this path; eval_formula passes nullptr and builds no
  // message.
  if (!eval_node(t, MapLookup{values}, z, &why)) return fail(std::move(why));
  return z;
}

bool eval_formula(const ExprTree& t, const SlotEnv& env, CValue& out) { return eval_node(t, env, out, nullptr); }

namespace {

// A complex value with its binary exponent kept apart, so that intermediate squares and
// products of a formula neither underflow nor overflow: value = (re, im) * 2^e, the larger
// part's modulus in [0.5, 1) (zero, infinite and NaN values keep e = 0). Scaling by powers of
// two is exact, so where nothing leaves the double range every step rounds as the plain one.
struct Wide {
  double re = 0.0;
  double im = 0.0;
  int e = 0;
};

constexpr int kWideExpCap = 1 << 20;  // far beyond any double; keeps sums of exponents in an int

// Normalizes with frexp so that the larger part's modulus lands in [0.5, 1): wide(6, 0) becomes
// {0.75, 0, 3}. Zero, infinite and NaN parts are returned as they are with e = 0. Total exponents
// beyond plus or minus 2^20 collapse toward infinity or zero.
Wide wide(double re, double im, long long e = 0) {
  double top = std::fmax(std::fabs(re), std::fabs(im));
  if (!(top > 0) || !std::isfinite(top)) return Wide{re, im, 0};
  int k = 0;
  std::frexp(top, &k);
  long long total = e + k;
  if (total > kWideExpCap) return Wide{re * kInf, im * kInf, 0};
  if (total < -kWideExpCap) return Wide{0.0 * re, 0.0 * im, 0};
  return Wide{std::ldexp(re, -k), std::ldexp(im, -k), static_cast<int>(total)};
}

// Any overflow or underflow to subnormals happens only here, when a result is turned back into a
// plain double.
CValue narrow(Wide w) { return CValue{std::ldexp(w.re, w.e), std::ldexp(w.im, w.e)}; }

bool is_zero(Wide w) { return w.re == 0 && w.im == 0; }

Wide wide_add(Wide a, Wide b) {
  // A zero has e = 0. Aligning to it would shift a tiny partner, such as one with e = -2000, down
  // to nothing, so zeros are returned directly instead.
  if (is_zero(a)) return b;
  if (is_zero(b)) return a;
  // Both values are aligned to the larger exponent: {0.5, 0, 1} + {0.5, 0, -1} gives 0.5 + 0.125 =
  // 0.625 at e = 1, which is 1 + 0.25 = 1.25.
  int e = std::max(a.e, b.e);
  return wide(std::ldexp(a.re, a.e - e) + std::ldexp(b.re, b.e - e), std::ldexp(a.im, a.e - e) + std::ldexp(b.im, b.e - e),
              e);
}

Wide wide_mul(Wide a, Wide b) {
  CValue p = mul(CValue{a.re, a.im}, CValue{b.re, b.im});
  // The mantissa product lies in [0.25, 1), and the exponents are added in a long long before
  // renormalizing: 6 * 4 = {0.375, 0, 5}, which becomes {0.75, 0, 4} = 12.
  return wide(p.re, p.im, static_cast<long long>(a.e) + b.e);
}

double wide_abs_mantissa(Wide w) { return w.im == 0 ? std::fabs(w.re) : std::hypot(w.re, w.im); }
// Renormalizes, since the hypot of two mantissas can exceed 1: for (0.9, 0.9) it is 1.27.
Wide wide_abs(Wide w) { return wide(wide_abs_mantissa(w), 0, w.e); }

// |a| / |b| as a double (infinite or zero when it leaves the range).
double wide_ratio(Wide a, Wide b) {
  // A ratio of mantissas scaled by the difference of exponents: 12 = {0.75, 4} over 3 = {0.75, 2}
  // gives 1 * 2^2 = 4.
  return std::ldexp(wide_abs_mantissa(a) / wide_abs_mantissa(b), a.e - b.e);
}

// base^x for a real exponent x: the mantissa's power times 2^(e x); for the rational powers
// 1/2 and 1/3 (square and cube roots) e is first made a multiple of 2 or 3, so the scaling
// stays exact. Complex exponents are taken only on unscaled bases.
bool wide_pow(Wide b, CValue x, bool cube_root, Wide& out) {
  if (x.im != 0) {
    // A scaled base under a complex exponent is refused, and the caller treats that as a failed
    // evaluation.
    if (b.e != 0) return false;
    CValue v = expr_pow(CValue{b.re, b.im}, x);
    out = wide(v.re, v.im);
    return true;
  }
  double c = x.re;
  // Zero, non-finite bases and non-finite exponents are left to expr_pow on the plain double.
  if (is_zero(b) || !std::isfinite(b.re) || !std::isfinite(b.im) || !std::isfinite(c)) {
    CValue v = expr_pow(narrow(b), x);
    out = wide(v.re, v.im);
    return true;
  }
  // q is 2 when 2c is whole, otherwise 3 when 3c is whole, otherwise 1; whole exponents use 1.
  int q = std::fabs(c * 2) == std::trunc(std::fabs(c * 2)) ? 2 : std::fabs(c * 3) == std::trunc(std::fabs(c * 3)) ? 3 : 1;
  if (c == std::trunc(c)) q = 1;
  // r is e mod q made non-negative: for e = -3 and q = 2, r = 1, so the mantissa doubles and e
  // becomes -4. For 8 = {0.5, 4} with c = 1/3: r = 1, the mantissa becomes 1, e = 3 and t = 1, so
  // the result is 2.
  int r = ((b.e % q) + q) % q;
  double mre = std::ldexp(b.re, r), mim = std::ldexp(b.im, r);
  long long e = static_cast<long long>(b.e) - r;
  // e is a multiple of q and c q a whole number: e c is exact.
  double t = static_cast<double>(e / q) * (c * q);
  // An exponent product beyond the cap gives infinity or zero directly.
  if (std::fabs(t) > kWideExpCap) {
    out = wide(t > 0 ? kInf : 0.0, 0);
    return true;
  }
  double k = std::floor(t);
  CValue m;
  // A mantissa that has been shifted by r lies below 4, so a power above 256 (for example
  // 0.5^1100) would itself leave the double range. The power is therefore formed as 2 raised to c
  // log2|m|, split into whole and fractional parts.
  if (std::fabs(c) > 256) {
    // Powers this high of the mantissa would leave the range themselves: through logarithms.
    if (mim != 0) return false;
    double l = c * std::log2(std::fabs(mre)) + (t - k);
    double kl = std::floor(l);
    if (std::fabs(k + kl) > kWideExpCap) {
      out = wide(k + kl > 0 ? kInf : 0.0, 0);
      return true;
    }
    bool negative = mre < 0 && c == std::trunc(c) && std::fmod(c, 2.0) != 0;
    // A negative mantissa allows only whole exponents here; an odd exponent keeps the sign.
    if (mre < 0 && c != std::trunc(c)) return false;
    out = wide(negative ? -std::exp2(l - kl) : std::exp2(l - kl), 0, static_cast<long long>(k + kl));
    return true;
  }
  // The same cbrt path as eval_node, so results match the plain evaluator.
  if (cube_root && mim == 0 && mre >= 0) {
    double root = std::cbrt(mre);
    m = CValue{c > 0 ? root : 1 / root, 0};
  } else {
    m = expr_pow(CValue{mre, mim}, CValue{c, 0});
  }
  double f = t - k;
  // The fractional part of t enters the mantissa as a factor 2^f in [1, 2); the whole part goes
  // into the exponent.
  if (f != 0) m = CValue{m.re * std::exp2(f), m.im * std::exp2(f)};
  out = wide(m.re, m.im, static_cast<long long>(k));
  return true;
}

// Natural logarithm of a wide value: log of the mantissa plus e ln 2.
Wide wide_log(Wide z) {
  constexpr double kLn2 = 0.6931471805599453;
  if (z.e == 0) {
    CValue v = expr_log(CValue{z.re, z.im});
    return wide(v.re, v.im);
  }
  CValue v = expr_log(CValue{z.re, z.im});
  // The exponent contributes e ln 2: 12 = {0.75, 4} gives -0.2877 + 4 * 0.6931 = 2.4849 = ln 12.
  return wide(v.re + z.e * kLn2, v.im);
}

// A value and the size of the terms it was computed from, in the units of eval_with_error's
// bound over the unit roundoff: what a difference of two sides is judged against.
struct Sized {
  Wide v;
  Wide size;
};

struct WideEval {
  const SlotEnv& env;
  const SlotEnv* given;  // the inputs; other symbols are computed outputs

  // A missing symbol fails without a message.
  bool sym(const ExprTree& t, Sized& out) const {
    const double* v = env.find(t);
    if (v == nullptr) return false;
    out.v = wide(*v, 0);
    // A computed output carries its rounding, at least half the smallest subnormal: 2^-1023
    // in units of the roundoff, so that an output stored subnormal is not judged beyond its bits.
    bool exact = given == nullptr || given->find(t) != nullptr;
    // Both cases give |v|. They differ only below 2^-1023, where a computed output keeps that
    // floor while an input can go down to zero. With no given set, every symbol counts as an
    // input.
    out.size = exact ? wide_abs(out.v) : wide(std::fmax(std::fabs(*v), 0x1p-1023), 0);
    return true;
  }

  bool func(const ExprTree& t, Sized& out) const {
    if (t.kids.empty()) return false;
    const ExprTree& arg = t.kids[0];
    // As in eval_node, this is x log b for a positive real base, so huge powers never form. Its
    // size is |result| plus |x| times the base's relative size.
    if (t.func == ExprFunc::Log && arg.tag == ExprTag::Pow) {
      Sized b, x;
      if (!node(arg.kids[0], b) || !node(arg.kids[1], x)) return false;
      CValue xc = narrow(x.v);
      if (xc.im == 0 && b.v.im == 0 && b.v.re > 0) {
        out.v = wide_mul(wide_log(b.v), wide(xc.re, 0));
      } else {
        Wide p;
        if (!wide_pow(b.v, xc, false, p)) return false;
        out.v = wide_log(p);
      }
      out.size = wide_add(wide_abs(out.v), wide(std::hypot(xc.re, xc.im) * wide_ratio(b.size, b.v), 0));
      return true;
    }
    Sized a;
    if (!node(arg, a)) return false;
    double spread = 0;  // the argument's size passed through the function, as a factor
    if (t.func == ExprFunc::Abs) {
      out.v = wide_abs(a.v);
      // A modulus carries its argument's size unchanged.
      out.size = a.size;
      return true;
    }
    if (t.func == ExprFunc::Log) {
      out.v = wide_log(a.v);
      // The relative size of the argument is the spread through log; a zero argument makes it
      // infinite.
      spread = is_zero(a.v) ? kInf : wide_ratio(a.size, a.v);
      out.size = wide_add(wide_abs(out.v), wide(spread, 0));
      return true;
    }
    if (a.v.e < -1000 && a.v.im == 0) {
      // An argument below the normal doubles would reach the function as 0 or with few bits;
      // there these functions are x (or 1) to far more than double precision.
      switch (t.func) {
        case ExprFunc::Sin:
        case ExprFunc::Tan:
        case ExprFunc::Asin:
        case ExprFunc::Atan:
        case ExprFunc::Expm1:
        case ExprFunc::Log1p:
        case ExprFunc::Sinh:
        case ExprFunc::Tanh:
        case ExprFunc::LambertW:
          out = a;
          return true;
        default: break;
      }
    }
    CValue z = narrow(a.v), v;
    // 700 < |x| < 1e6: k = round(x / ln 2) and m = exp(x - k ln 2), which lies within a factor of
    // about 1.42 of 1. For x = 1000: k = 1443, r = -0.2113 and m = 0.8096, so m * 2^1443 is about
    // 1.97e434.
    if (t.func == ExprFunc::Exp && z.im == 0 && std::fabs(z.re) > 700 && std::fabs(z.re) < 1e6) {
      // exp past the range as 2^k exp(r), r = x - k ln 2 with ln 2 in two parts (k ln2_hi exact).
      constexpr double kLn2Hi = 0.6931471803691238, kLn2Lo = 1.9082149292705877e-10;
      double k = std::nearbyint(z.re / 0.6931471805599453);
      double m = std::exp((z.re - k * kLn2Hi) - k * kLn2Lo);
      out.v = wide(m, 0, static_cast<long long>(k));
      // The derivative of exp is its value, so the argument's size is scaled by |e^x|.
      out.size = wide_add(wide_abs(out.v), wide_mul(wide_abs(out.v), a.size));
      return true;
    }
    // The function's own failure returns false with no message.
    if (!apply_func(t.func, z, v, nullptr)) return false;
    out.v = wide(v.re, v.im);
    double av = modulus(v), ra = z.re;
    // spread bounds |f'| at the argument, so the size becomes |f(z)| + spread * size of the
    // argument. Sin, Cos and Tanh take the default factor of 1.
    switch (t.func) {
      case ExprFunc::Exp: spread = av; break;
      case ExprFunc::Expm1: spread = std::fmax(av + 1, std::exp(ra)); break;
      case ExprFunc::Tan: spread = av * av + 1; break;
      case ExprFunc::Atan: spread = 1 / (ra * ra + 1); break;
      case ExprFunc::Asin:
      case ExprFunc::Acos: spread = 1 / std::fmax(std::sqrt(std::fabs(1 - ra * ra)), kMinNormal); break;
      case ExprFunc::Log1p: spread = 1 / std::fmax(std::fabs(ra + 1), kMinNormal); break;
      case ExprFunc::Sinh:
      case ExprFunc::Cosh: spread = std::cosh(ra); break;
      case ExprFunc::LambertW:
      // The derivative of W is 1 / ((1 + W) e^W), floored so that it stays finite at the branch
      // point.
      case ExprFunc::LambertWm1: spread = 1 / std::fmax(std::fabs((v.re + 1) * std::exp(v.re)), kMinNormal); break;
      default: spread = 1; break;
    }
    out.size = wide_add(wide_abs(out.v), wide_mul(a.size, wide(spread, 0)));
    return true;
  }

  // Sums and products: values and sizes combine alike.
  bool fold(const ExprTree& t, Sized acc, Wide (*op)(Wide, Wide), Sized& out) const {
    // The first failing kid stops the fold. Sums start from zero values and sizes, products from 1
    // and 1, so a product's size is the product of its factors' sizes.
    for (const ExprTree& k : t.kids) {
      Sized z;
      if (!node(k, z)) return false;
      acc.v = op(acc.v, z.v);
      acc.size = op(acc.size, z.size);
    }
    out = acc;
    return true;
  }

  bool node(const ExprTree& t, Sized& out) const {
    switch (t.tag) {
      // Constants are exact: their size is their own magnitude.
      case ExprTag::Num: out.v = wide(t.a, 0); out.size = wide_abs(out.v); return true;
      case ExprTag::Rational: out.v = wide(t.a / t.b, 0); out.size = wide_abs(out.v); return true;
      case ExprTag::Complex: out.v = wide(t.a, t.b); out.size = wide_abs(out.v); return true;
      case ExprTag::Sym: return sym(t, out);
      case ExprTag::Sum: return fold(t, Sized{}, wide_add, out);
      case ExprTag::Product: return fold(t, Sized{wide(1, 0), wide(1, 0)}, wide_mul, out);
      case ExprTag::Pow: {
        const ExprTree& ex = t.kids[1];
        // The same test for the +1/3 and -1/3 exponents as in eval_node, passed on so that
        // wide_pow uses cbrt.
        bool cube_root = ex.tag == ExprTag::Rational && ex.b == 3 && (ex.a == 1 || ex.a == -1);
        Sized b, x;
        if (!node(t.kids[0], b) || !node(ex, x)) return false;
        CValue xc = narrow(x.v);
        if (!wide_pow(b.v, xc, cube_root, out.v)) return false;
        // Relative size of the base times |x| is the relative size of the power.
        double rel = is_zero(b.v) ? kInf : wide_ratio(b.size, b.v);
        if (is_zero(b.v)) {
          // A zero base has no relative size, so its size is raised to max(x, 0) instead.
          if (!wide_pow(b.size, CValue{std::fmax(xc.re, 0.0), 0}, false, out.size)) return false;
        } else {
          // The size is |power| times max(1, |x| times the base's relative size). For a base of 4
          // with size 4 and x = 0.5: out = 2 and size = 2 * max(1, 0.5) = 2.
          out.size = wide_mul(wide_abs(out.v), wide(std::fmax(1.0, std::hypot(xc.re, xc.im) * rel), 0));
        }
        return true;
      }
      case ExprTag::Func: return func(t, out);
    }
    // Reached only for a tag the switch does not list.
    return false;
  }
};

}  // namespace

bool eval_formula_wide(const ExprTree& t, const SlotEnv& env, CValue& out) {
  Sized s;
  // With no given set, every symbol counts as an input; only the final value is narrowed, so
  // intermediates never overflow.
  if (!WideEval{env, nullptr}.node(t, s)) return false;
  out = narrow(s.v);
  return true;
}

std::optional<double> wide_equation_term(const ExprTree& lhs, const ExprTree& rhs, const SlotEnv& env,
                                         const SlotEnv& given) {
  WideEval ev{env, &given};
  Sized l, r;
  if (!ev.node(lhs, l) || !ev.node(rhs, r)) return std::nullopt;
  // Negating the parts leaves the normalized mantissa intact, so the subtraction r -> -r adds no
  // rounding.
  Wide diff = wide_add(l.v, wide(-r.v.re, -r.v.im, r.v.e));
  Wide size = wide_add(l.size, r.size);
  // A NaN difference, or a size that is NaN or infinite, means no judgement can be made.
  if (std::isnan(diff.re) || std::isnan(diff.im) || std::isnan(size.re) || !std::isfinite(size.re)) return std::nullopt;
  if (is_zero(diff)) return 0.0;
  if (is_zero(size)) return kInf;
  // The result is |l - r| / (size of l + size of r). Sides of 1.0000000000000002 and 1, each of
  // size 1, give 2.2e-16 / 2 = 1.1e-16.
  return wide_ratio(diff, size);
}

namespace {

template <class Env>
std::optional<double> direct_magnitude(const ExprTree& t, const Env& values) {
  CValue r;
  if (!eval_node(t, values, r, nullptr) || !std::isfinite(r.re) || !std::isfinite(r.im)) return std::nullopt;
  double m = modulus(r);
  if (!(m > 0)) return std::nullopt;
  return std::log10(m);
}

// A real, finite value with an exactly zero imaginary part.
template <class Env>
std::optional<double> real_value(const ExprTree& t, const Env& values) {
  CValue r;
  if (!eval_node(t, values, r, nullptr) || r.im != 0 || !std::isfinite(r.re)) return std::nullopt;
  return r.re;
}

template <class Env>
std::optional<double> magnitude(const ExprTree& t, const Env& values) {
  switch (t.tag) {
    case ExprTag::Sum: {
      if (auto d = direct_magnitude(t, values)) return d;
      if (t.kids.empty()) return std::nullopt;
      std::vector<double> mags;
      for (const ExprTree& k : t.kids) {
        auto m = magnitude(k, values);
        if (!m) return std::nullopt;
        mags.push_back(*m);
      }
      double top = -kInf;
      for (double m : mags) top = std::fmax(top, m);
      double second = -kInf;
      int at_top = 0;
      for (double m : mags) {
        if (m == top) ++at_top;
        else if (m > second) second = m;
      }
      // A sum is judged only when one kid strictly leads all others by more than 17 decimal
      // orders, beyond the reach of double precision. For {500, 480} the answer is 500, while two
      // kids tied at 500 give nothing. A single kid always passes, because the runner-up stays
      // -inf.
      if (at_top == 1 && top - second > 17) return top;
      return std::nullopt;
    }
    case ExprTag::Product: {
      // -0.0 is the exact identity of addition, so one factor's estimate comes back unchanged; an
      // empty product gives the log of 1.
      double acc = -0.0;
      for (const ExprTree& k : t.kids) {
        auto m = magnitude(k, values);
        if (!m) return std::nullopt;
        acc += *m;
      }
      return acc;
    }
    case ExprTag::Pow: {
      auto e = real_value(t.kids[1], values);
      if (!e) return std::nullopt;
      auto m = magnitude(t.kids[0], values);
      if (!m) return std::nullopt;
      // The exponent must be exactly real: (10^200)^3 gives 3 * 200 = 600.
      return *e * *m;
    }
    case ExprTag::Func:
      if (t.func == ExprFunc::Exp) {
        if (t.kids.empty()) return std::nullopt;
        auto x = real_value(t.kids[0], values);
        if (!x) return std::nullopt;
        // exp(x) has decimal log x / ln 10, so exp(1000) gives 434.29 without forming the value.
        return *x / kLn10;
      }
      return direct_magnitude(t, values);
    default: return direct_magnitude(t, values);
  }
}

}  // namespace

std::optional<double> log10_magnitude(const ExprTree& t, const SymbolValues& values) {
  return magnitude(t, MapLookup{values});
}

std::optional<double> log10_magnitude(const ExprTree& t, const SlotEnv& env) { return magnitude(t, env); }

// With no exact set, every symbol carries one rounding.
Res<Bounded> eval_with_error(const ExprTree& t, const SymbolValues& values) { return eval_with_error(t, values, nullptr); }

// A first-order bound on the absolute error, built bottom-up. Symbols named in exact carry no
// error; every other symbol and constant carries |value| * u.
Res<Bounded> eval_with_error(const ExprTree& t, const SymbolValues& values, const SymbolValues* exact) {
  constexpr double u = kUnitRound;
  switch (t.tag) {
    case ExprTag::Num: return Bounded{{t.a, 0}, std::fabs(t.a) * u};
    case ExprTag::Rational: {
      double v = t.a / t.b;
      return Bounded{{v, 0}, std::fabs(v) * u};
    }
    case ExprTag::Complex: {
      CValue z{t.a, t.b};
      return Bounded{z, modulus(z) * u};
    }
    case ExprTag::Sym: {
      auto it = values.find(t.name);
      if (it == values.end()) return fail("no value for " + t.name);
      bool given = exact != nullptr && exact->contains(t.name);
      return Bounded{{it->second, 0}, given ? 0.0 : std::fabs(it->second) * u};
    }
    case ExprTag::Sum: {
      Bounded acc{{0, 0}, 0};
      double errs = 0, mods = 0;
      for (const ExprTree& k : t.kids) {
        QZ_TRY(Bounded b, eval_with_error(k, values, exact));
        acc.z.re += b.z.re;
        acc.z.im += b.z.im;
        errs += b.err;
        mods += modulus(b.z);
      }
      // The kids' bounds plus one rounding of every partial sum. For 1 + (-1): the value is 0,
      // with a bound of u * 2 = 4.4e-16.
      acc.err = errs + u * mods;
      return acc;
    }
    case ExprTag::Product: {
      std::vector<Bounded> fs;
      fs.reserve(t.kids.size());
      for (const ExprTree& k : t.kids) {
        QZ_TRY(Bounded b, eval_with_error(k, values, exact));
        fs.push_back(b);
      }
      CValue p{1, 0};
      for (const Bounded& b : fs) p = mul(p, b.z);
      // Relative errors of nonzero factors add, plus u for the product. A zero factor instead adds
      // its absolute error times the other moduli: 3 times a zero x with error 1e-20 gives 3e-20.
      double rel = u, absolute = 0;
      for (size_t i = 0; i < fs.size(); ++i) {
        double m = modulus(fs[i].z);
        if (m > 0) {
          rel += fs[i].err / m;
        } else {
          double others = 1;
          for (size_t j = 0; j < fs.size(); ++j)
            if (j != i) others *= modulus(fs[j].z);
          absolute += fs[i].err * others;
        }
      }
      return Bounded{p, modulus(p) * rel + absolute};
    }
    case ExprTag::Pow: {
      QZ_TRY(Bounded b, eval_with_error(t.kids[0], values, exact));
      QZ_TRY(Bounded x, eval_with_error(t.kids[1], values, exact));
      CValue v = expr_pow(b.z, x.z);
      double mb = modulus(b.z), mv = modulus(v);
      // A base that may be zero within its bound, under a negative exponent, could be infinite, so
      // the bound is unbounded.
      if (x.z.re < 0 && mb <= b.err) return Bounded{v, kInf};
      double err = mv * u;
      if (mb > 0) {
        // d(b^x) = b^x (ln|b| dx + x db / b), in moduli.
        err += mv * (x.err * std::fabs(std::log(mb)) + b.err * modulus(x.z) / mb);
      } else if (b.err > 0) {
        // A zero base: the base's error raised to max(x, 0).
        err += std::pow(b.err, std::fmax(x.z.re, 0.0));
      }
      return Bounded{v, err};
    }
    case ExprTag::Func: {
      if (t.kids.empty()) return no_argument();
      QZ_TRY(Bounded a, eval_with_error(t.kids[0], values, exact));
      // The value comes from a fresh evaluation of the whole subtree, so the argument is evaluated
      // twice.
      QZ_TRY(CValue v, eval_expr(t, values));
      double ea = a.err, ra = a.z.re, mv = modulus(v);
      double prop = 0;
      switch (t.func) {
        case ExprFunc::Sin:
        case ExprFunc::Cos:
        case ExprFunc::Abs:
        case ExprFunc::Tanh: prop = ea; break;
        case ExprFunc::Tan: prop = ea * (mv * mv + 1); break;
        case ExprFunc::Asin:
        case ExprFunc::Acos:
          // Near plus or minus 1 the derivative bound blows up; the square-root cap follows how
          // asin moves away from the endpoints.
          prop = capped(ea / std::fmax(std::sqrt(std::fabs(1 - ra * ra)), kMinNormal), std::sqrt(2 * ea));
          break;
        case ExprFunc::Atan: prop = ea / (ra * ra + 1); break;
        case ExprFunc::Exp: prop = ea * mv; break;
        case ExprFunc::Expm1: prop = ea * std::fmax(mv + 1, std::exp(ra)); break;
        case ExprFunc::Log: prop = ea / modulus(a.z); break;
        case ExprFunc::Log1p: prop = ea / std::fmax(std::fabs(ra + 1), kMinNormal); break;
        case ExprFunc::Sinh:
        case ExprFunc::Cosh: prop = ea * std::cosh(ra); break;
        case ExprFunc::LambertW:
        case ExprFunc::LambertWm1:
          prop = capped(ea / std::fmax(std::fabs((v.re + 1) * std::exp(v.re)), kMinNormal), std::sqrt(ea * kTwoE));
          break;
      }
      // The propagated error plus one function rounding of 2^-51 relative to the result.
      return Bounded{v, prop + mv * kFuncRound};
    }
  }
  return fail("unknown expression node");
}

bool is_determined(const ExprTree& t, const SymbolValues& values) {
  auto r = eval_with_error(t, values);
  if (!r) return false;
  if (!std::isfinite(r->z.re) || !std::isfinite(r->z.im) || !std::isfinite(r->err)) return false;
  // The bound must be at most half the modulus, so a nonzero value cannot be zero. 1e-16 with a
  // bound of 4.4e-16 fails; an exact zero with a zero bound passes.
  return r->err <= modulus(r->z) / 2;
}

bool well_conditioned(const ExprTree& t, const SymbolValues& values) {
  switch (t.tag) {
    case ExprTag::Sum: {
      if (is_determined(t, values)) return true;
      // An undetermined sum passes only with one dominant kid, and then every kid must pass too.
      if (!log10_magnitude(t, values)) return false;
      for (const ExprTree& k : t.kids)
        if (!well_conditioned(k, values)) return false;
      return true;
    }
    case ExprTag::Product:
      for (const ExprTree& k : t.kids)
        if (!well_conditioned(k, values)) return false;
      return true;
    case ExprTag::Pow: {
      auto e = eval_with_error(t.kids[1], values);
      if (!e || e->z.im != 0 || !std::isfinite(e->z.re) || !std::isfinite(e->err)) return false;
      if (!well_conditioned(t.kids[0], values)) return false;
      double h = log10_magnitude(t.kids[0], values).value_or(0.0);
      double x = e->z.re;
      // e->err * |h| is the error in the decimal log of the result. It must stay within max(1e-9
      // of |x h|, 0.5): h = 300, x = 2 and an error of 1e-16 give 3e-14, which passes. A base with
      // no estimate makes h 0 and passes.
      return e->err * std::fabs(h) <= std::fmax(std::fabs(x * h) * 1e-9, 0.5);
    }
    case ExprTag::Func:
      if (t.func == ExprFunc::Exp) {
        if (t.kids.empty()) return false;
        auto a = eval_with_error(t.kids[0], values);
        if (!a || a->z.im != 0 || !std::isfinite(a->z.re) || !std::isfinite(a->err)) return false;
        // The same test for exp, whose decimal log is x / ln 10.
        return a->err / kLn10 <= std::fmax(std::fabs(a->z.re / kLn10) * 1e-9, 0.5);
      }
      return is_determined(t, values);
    default: return is_determined(t, values);
  }
}

std::optional<int> expr_sign(const ExprTree& t, const SymbolValues& values) {
  // The sign of an exactly real, nonzero direct value; zero or a non-real value gives nothing.
  auto own = [&]() -> std::optional<int> {
    auto v = real_value(t, MapLookup{values});
    if (!v || *v == 0) return std::nullopt;
    return *v > 0 ? 1 : -1;
  };
  switch (t.tag) {
    case ExprTag::Sum: {
      if (auto s = own()) return s;
      auto m = log10_magnitude(t, values);
      if (!m) return std::nullopt;
      for (const ExprTree& k : t.kids) {
        auto km = log10_magnitude(k, values);
        // The kid whose estimate equals the sum's is the dominant kid found by magnitude(), and it
        // decides the sign.
        if (km && *km == *m) return expr_sign(k, values);
      }
      return std::nullopt;
    }
    case ExprTag::Product: {
      int sign = 1;
      for (const ExprTree& k : t.kids) {
        auto s = expr_sign(k, values);
        if (!s) return std::nullopt;
        sign *= *s;
      }
      // An empty product is positive; any kid of unknown sign makes the whole product unknown.
      return sign;
    }
    case ExprTag::Pow: {
      auto s = expr_sign(t.kids[0], values);
      if (!s) return std::nullopt;
      if (*s == 1) return 1;
      auto x = real_value(t.kids[1], MapLookup{values});
      // A negative base needs a whole exponent, whose parity decides: (-2)^3 gives -1.
      if (!x || *x != std::trunc(*x)) return std::nullopt;
      return std::fmod(*x, 2.0) == 0 ? 1 : -1;
    }
    case ExprTag::Func:
      if (t.func == ExprFunc::Exp) return 1;
      return own();
    default: return own();
  }
}

bool contains_log1p(const ExprTree& t) {
  if (t.tag == ExprTag::Func && t.func == ExprFunc::Log1p) return true;
  // A depth-first search over all kids.
  for (const ExprTree& k : t.kids)
    if (contains_log1p(k)) return true;
  return false;
}

std::optional<std::pair<double, double>> sum_with_error(const std::vector<ExprTree>& trees, const SymbolValues& values,
                                                        const std::string& symbol, double trial) {
  // A copy of the values, with the trial value set for symbol (replacing any existing one). The
  // caller's map is left unchanged.
  SymbolValues env = values;
  env[symbol] = trial;
  double sum = 0, err = 0;
  for (const ExprTree& t : trees) {
    auto r = eval_with_error(t, env);
    // Any failure, non-finite value or nonzero imaginary part drops the whole sum. The bounds are
    // added with no extra term for the rounding of the sum itself.
    if (!r || !std::isfinite(r->z.re) || r->z.im != 0) return std::nullopt;
    sum += r->z.re;
    err += r->err;
  }
  return std::pair{sum, err};
}

}  // namespace qz
