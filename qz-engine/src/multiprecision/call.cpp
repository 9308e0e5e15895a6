// The mpmath-like function table: one positional argument, optional keywords.
// Above 53 bits the elementary functions of a real argument are computed on
// multiprecision numbers; everything else is answered in double precision, with
// mpmath's complex results for logarithms and square roots of negative numbers.
#include <cmath>
#include <limits>
#include <string>

#include "internal.hpp"
#include "qz/runtime/math.hpp"

namespace qz {

using mp::RangeGuard;

namespace {

// The precision handed to the multiprecision road: mp_prec() capped at kMpMaxBits, so a very large
// setting cannot ask for unbounded work.
uint64_t working_bits() { return std::min(mp_prec(), kMpMaxBits); }

// Results that would be complex on the multiprecision road are refused as unsupported instead of
// being computed.
PyError mpc_error() { return PyError::unsupported("mpc"); }

PyError missing_argument(std::string_view name) {
  return PyError::type(std::string(name) + "() missing an argument");
}

// Only these names take the multiprecision road above 53 bits; every other name is answered by
// double_road at any precision. "ln" is accepted as an alias of "log".
constexpr std::string_view kExtendedNames[] = {
    "exp", "log", "ln", "sqrt", "sin", "cos", "tan", "sec", "csc", "cot",
    "asin", "acos", "atan", "sinh", "cosh", "tanh", "fabs", "expm1", "log1p"};

bool has_extended_road(std::string_view name) {
  for (std::string_view n : kExtendedNames) {
    if (n == name) return true;
  }
  return false;
}

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// One library function of X at p bits (whole words).
template <class F>
PyValue library_call(F f, mpfr_srcptr x, uint64_t p) {
  // The result precision is p rounded up to whole words by mp_word_bits, with round-to-nearest.
  MpNum r(mp_word_bits(p));
  f(r.get(), x, MPFR_RNDN);
  return value_from_mpf(std::move(r));
}

PyResult extended_quotient(mpfr_srcptr num, mpfr_srcptr den, uint64_t p) {
  // A zero denominator of either sign raises ZeroDivisionError instead of giving an infinity; for
  // example csc(0) and cot(0) both end here.
  if (mp::is_finite_zero(den)) return PyError::zero_division();
  MpNum r(mp_word_bits(p));
  mpfr_div(r.get(), num, den, MPFR_RNDN);
  return value_from_mpf(std::move(r));
}

PyResult extended_expm1_log1p(bool expm1, const MpNum& X, uint64_t p) {
  // Zero comes back unchanged, sign included, because both e^0 - 1 and ln(1 + 0) are exactly zero.
  if (mp::is_finite_zero(X.get())) return value_from_mpf(X);
  double d = mpf_to_f64(X);
  // For |X| < 1 the result is about the size of X, while e^X or 1 + X is near 1, so about
  // ceil(-log2|X|) leading bits cancel. For X = 2^-40 this gives extra = 40 + 16 = 56.
  uint64_t extra = 16;
  if (std::fabs(d) > 0 && std::fabs(d) < 1) {
    extra = static_cast<uint64_t>(std::ceil(-std::log2(std::fabs(d)))) + 16;
  } else if (d == 0 && mpfr_number_p(X.get())) {
    // Below the double range the binary exponent tells the size: without these bits
    // e^X - 1 and ln(1 + X) would cancel to zero.
    extra = static_cast<uint64_t>(-static_cast<int64_t>(mpfr_get_exp(X.get()))) + 17;
  }
  // The working precision covers p, 64 guard bits and the cancelled bits; for p = 100 and X =
  // 2^-40, w = 220.
  uint64_t w = p + 64 + extra;
  MpNum R(mp_word_bits(w));
  if (expm1) {
    MpNum E = mpf_exp(X, w);
    mpfr_sub_ui(R.get(), E.get(), 1, MPFR_RNDN);
  } else {
    MpNum Y(mp_word_bits(w));
    mpfr_add_ui(Y.get(), X.get(), 1, MPFR_RNDN);
    // 1 + X is zero only for X = -1, where log1p gives -inf.
    if (mp::is_finite_zero(Y.get())) {
      mpfr_set_inf(R.get(), -1);
    } else if (mp::has_negative_sign(Y.get())) {
      // X below -1 makes 1 + X negative, which would need a complex logarithm.
      return mpc_error();
    } else {
      mpfr_log(R.get(), Y.get(), MPFR_RNDN);
    }
  }
  // Finiteness is recorded before re-rounding. A value that is finite at w bits but becomes
  // infinite at p bits raises OverflowError, while a result that was already infinite, like
  // log1p(-1), is passed through.
  bool finite = mpfr_number_p(R.get()) != 0;
  MpNum out = mp::reround(R.get(), p);
  if (finite && !mpfr_number_p(out.get())) return PyError::overflow();
  return value_from_mpf(std::move(out));
}

// Callers only pass names from kExtendedNames, so whatever the branches below do not match is
// expm1 or log1p.
PyResult extended_call(std::string_view name, const MpNum& X, uint64_t p) {
  mpfr_srcptr x = X.get();
  if (name == "exp") return value_from_mpf(mpf_exp(X, p));
  if (name == "log" || name == "ln") {
    // log(0) and log(-0) both give -inf rather than an error, because the zero test runs before
    // the sign test.
    if (mp::is_finite_zero(x)) {
      MpNum r(mp_word_bits(p));
      mpfr_set_inf(r.get(), -1);
      return value_from_mpf(std::move(r));
    }
    if (mp::has_negative_sign(x)) return mpc_error();
    return library_call(mpfr_log, x, p);
  }
  if (name == "sqrt") {
    if (mp::has_negative_sign(x)) return mpc_error();
    return library_call(mpfr_sqrt, x, p);
  }
  if (name == "asin" || name == "acos") {
    // The domain check is done in double precision.
    if (std::fabs(mpf_to_f64(x)) > 1) return mpc_error();
    return library_call(name == "asin" ? mpfr_asin : mpfr_acos, x, p);
  }
  if (name == "atan") return library_call(mpfr_atan, x, p);
  if (name == "tan") return library_call(mpfr_tan, x, p);
  if (name == "sinh") return library_call(mpfr_sinh, x, p);
  if (name == "cosh") return library_call(mpfr_cosh, x, p);
  if (name == "tanh") return library_call(mpfr_tanh, x, p);
  if (name == "fabs") {
    // The argument is copied so that it stays untouched; the result is not re-rounded to p.
    MpNum r = X;
    mpfr_abs(r.get(), r.get(), MPFR_RNDN);
    return value_from_mpf(std::move(r));
  }
  if (name == "sin") return value_from_mpf(mpf_sin(X, p));
  if (name == "cos") return value_from_mpf(mpf_cos(X, p));
  if (name == "sec" || name == "csc" || name == "cot") {
    // Sine and cosine are each computed at p bits. The constant 1 is exact at 64 bits, so the
    // quotient holds the only new rounding.
    MpNum S = mpf_sin(X, p);
    MpNum C = mpf_cos(X, p);
    MpNum one(64);
    mpfr_set_ui(one.get(), 1, MPFR_RNDN);
    if (name == "sec") return extended_quotient(one.get(), C.get(), p);
    if (name == "csc") return extended_quotient(one.get(), S.get(), p);
    return extended_quotient(C.get(), S.get(), p);
  }
  return extended_expm1_log1p(name == "expm1", X, p);
}

// ---- double road ----

PyResult polyroots_branch(const PyValue& x, std::span<const Keyword> kw);

// If mp_fsum declines with an empty result, the original value is summed again by math_fsum.
PyResult fsum_branch(const PyValue& x) {
  QZ_TRY(ValueVec items, value_to_vec(x));
  if (OptResult r = mp_fsum(items)) return std::move(*r);
  return math_fsum(x);
}

// Every branch here computes in double precision. Complex arguments go to cmath where it has the
// function.
PyResult double_road(std::string_view name, const PyValue& x, std::span<const Keyword> kw) {
  bool complex = x.is(ValueKind::Complex);
  if (is_one_of(name, {"exp", "sin", "cos", "tan", "sinh", "cosh", "tanh", "atan", "expm1", "log1p", "log10"})) {
    if (complex) return cmath_call(name, x);
    QZ_TRY(double t, value_to_f64(x));
    return math_call(name, PyValue::flt(t));
  }
  if (name == "asin" || name == "acos") {
    if (complex) return cmath_call(name, x);
    QZ_TRY(double t, value_to_f64(x));
    // Outside [-1, 1] the real argument is sent to cmath, so the caller gets a complex result
    // instead of a domain error.
    if (std::fabs(t) > 1) return cmath_call(name, PyValue::flt(t));
    return math_call(name, PyValue::flt(t));
  }
  if (name == "fabs" || name == "ceil" || name == "floor") {
    if (complex) return cmath_call(name, x);
    QZ_TRY(double t, value_to_f64(x));
    return PyValue::flt(name == "fabs" ? std::fabs(t) : name == "ceil" ? std::ceil(t) : std::floor(t));
  }
  if (name == "log" || name == "ln") {
    if (complex) return cmath_call("log", x);
    QZ_TRY(double t, value_to_f64(x));
    // A negative argument gives cmath's complex logarithm, and zero gives -inf instead of math's
    // domain error.
    if (t < 0) return cmath_call("log", PyValue::flt(t));
    if (t == 0) return PyValue::flt(-HUGE_VAL);
    return math_call("log", PyValue::flt(t));
  }
  if (name == "sqrt") {
    if (complex) return cmath_call("sqrt", x);
    QZ_TRY(double t, value_to_f64(x));
    if (t < 0) return cmath_call("sqrt", PyValue::flt(t));
    return math_call("sqrt", PyValue::flt(t));
  }
  if (name == "sec" || name == "csc" || name == "cot") {
    QZ_TRY(double t, value_to_f64(x));
    double s = std::sin(t), c = std::cos(t);
    double num = name == "cot" ? c : 1.0;
    // Only an exactly zero double is refused. sec(π/2) in doubles has cos ≈ 6e-17, which is not
    // zero, so it returns a huge value.
    double den = name == "sec" ? c : s;
    if (den == 0.0) return PyError::zero_division();
    return PyValue::flt(num / den);
  }
  if (name == "erf" || name == "erfc") {
    QZ_TRY(double t, value_to_f64(x));
    return PyValue::flt(name == "erf" ? std::erf(t) : std::erfc(t));
  }
  if (name == "gamma" || name == "factorial") {
    QZ_TRY(double t, value_to_f64(x));
    bool gamma = name == "gamma";
    // factorial(t) is evaluated as gamma(t + 1), and each name keeps its own error.
    Res<double> g = math_gamma(gamma ? t : t + 1.0);
    if (!g) return gamma ? gamma_error() : factorial_error();
    return PyValue::flt(*g);
  }
  if (name == "zeta") {
    QZ_TRY(double t, value_to_f64(x));
    QZ_TRY(double z, zeta_f64(t));
    return PyValue::flt(z);
  }
  if (name == "e1") return mp_e1(x);
  if (name == "gammainc") {
    QZ_TRY(double z, value_to_f64(x));
    const PyValue* reg = kwarg_lookup(kw, "regularized");
    // regularized counts as set only when it is present and truthy.
    QZ_TRY(double g, gammainc_f64(z, reg != nullptr && value_truth(*reg)));
    return PyValue::flt(g);
  }
  if (name == "re") return value_real(x);
  if (name == "im") return value_imag(x);
  if (name == "mpc") return value_complex(std::span<const PyValue>(&x, 1));
  if (name == "mpf") {
    // Above 53 bits an mpf value is built. Otherwise strings are parsed by value_float, and other
    // values become a plain float.
    if (mp_prec() > 53) return value_mpf(x);
    if (x.is(ValueKind::Str)) return value_float(x);
    QZ_TRY(double t, value_to_f64(x));
    return PyValue::flt(t);
  }
  if (name == "fsum") return fsum_branch(x);
  if (name == "polyroots") return polyroots_branch(x, kw);
  if (name == "chebyt" || name == "legendre") {
    QZ_TRY(double n, value_to_f64(x));
    // The degree must be an integer in [0, 5000]; NaN fails every comparison and is refused too. A
    // valid degree still lacks the second argument.
    if (!(n >= 0 && n <= 5000 && n == std::floor(n))) {
      return PyError::unsupported("mpmath.orthogonal polynomial of this degree");
    }
    return missing_argument(name);
  }
  if (name == "taylor") return PyError::type("taylor() needs a point");
  if (name == "diff") return PyError::type("diff() needs a point");
  if (is_one_of(name, {"atan2", "polyval", "quad", "findroot"})) return missing_argument(name);
  if (is_one_of(name, {"power", "beta", "besselj", "linspace"})) {
    // The first argument is converted first, so a non-numeric operand reports its conversion error
    // before the missing-argument error.
    QZ_CHECK(value_to_f64(x));
    return missing_argument(name);
  }
  return PyError::unsupported("mpmath." + std::string(name));
}

// ---- polyroots keywords ----

bool polyroots_kwargs_ok(std::span<const Keyword> kw) {
  for (const Keyword& k : kw) {
    // Any other keyword disqualifies the multiprecision road, and the whole call goes to
    // polyroots_double.
    if (k.first != "error" && k.first != "extraprec" && k.first != "maxsteps") return false;
  }
  return true;
}

Res<int64_t> maxsteps_arg(std::span<const Keyword> kw) {
  const PyValue* v = kwarg_lookup(kw, "maxsteps");
  // maxsteps defaults to 50.
  if (v == nullptr) return int64_t{50};
  return value_to_i64(*v);
}

bool error_arg(std::span<const Keyword> kw) {
  const PyValue* v = kwarg_lookup(kw, "error");
  return v != nullptr && value_truth(*v);
}

PyResult polyroots_branch(const PyValue& x, std::span<const Keyword> kw) {
  if (mp_prec() > 53 && polyroots_kwargs_ok(kw)) {
    QZ_TRY(int64_t maxsteps, maxsteps_arg(kw));
    // On this road a negative maxsteps is clamped to 0. On the double road below it is passed
    // through unclamped.
    maxsteps = std::max<int64_t>(maxsteps, 0);
    uint64_t extraprec = 10;
    if (const PyValue* v = kwarg_lookup(kw, "extraprec")) {
      QZ_TRY(double e, value_to_f64(*v));
      // extraprec is truncated and saturated, so negative values and NaN give 0.
      extraprec = mp::trunc_to_u64(std::trunc(e));
    }
    bool error = error_arg(kw);
    QZ_TRY(ValueVec coeffs, value_to_vec(x));
    if (OptResult r = mp_polyroots(coeffs, static_cast<uint64_t>(maxsteps), extraprec, error)) return std::move(*r);
    // When mp_polyroots declines, the coefficients are converted anew from x, and the clamped
    // maxsteps is used for the double fallback.
    QZ_TRY(ValueVec again, value_to_vec(x));
    return polyroots_double(again, maxsteps, error);
  }
  QZ_TRY(ValueVec coeffs, value_to_vec(x));
  QZ_TRY(int64_t maxsteps, maxsteps_arg(kw));
  return polyroots_double(coeffs, maxsteps, error_arg(kw));
}

}  // namespace

// Returns the first keyword with a matching name. The pointer refers into the caller's span and is
// valid only while that span lives.
const PyValue* kwarg_lookup(std::span<const Keyword> keywords, std::string_view name) {
  for (const Keyword& k : keywords) {
    if (k.first == name) return &k.second;
  }
  return nullptr;
}

PyResult mpmath_call(std::string_view name, const PyValue& x, std::span<const Keyword> keywords) {
  // The multiprecision road is taken only when the precision exceeds 53 bits, the name is listed,
  // and mp_arg can convert the argument. Otherwise the call falls through to double_road.
  if (mp_prec() > 53 && has_extended_road(name)) {
    // The guard widens MPFR's exponent range for the extended call and restores the previous range
    // when this scope ends.
    RangeGuard range;
    mp::MpArg a = mp::mp_arg(x);
    if (a) return extended_call(name, a.num(), working_bits());
  }
  return double_road(name, x, keywords);
}

// Builds complex(a) or complex(a, b) = a + b·i. With two arguments the real part is re(a) - im(b)
// and the imaginary part is im(a) + re(b).
PyResult value_complex(std::span<const PyValue> args) {
  auto refused = [] { return PyError::type("unsupported operand for complex"); };
  if (args.size() == 1) {
    auto a = value_to_complex(args[0]);
    if (!a) return refused();
    return PyValue::complex(a->first, a->second);
  }
  if (args.size() != 2) return refused();
  auto a = value_to_complex(args[0]);
  auto b = value_to_complex(args[1]);
  if (!a || !b) return refused();
  // Each argument's imaginary part is used only if that argument is complex. For example
  // complex(1+2j, 3+4j) = (1 - 4) + (2 + 3)j = -3+5j.
  double re = args[1].is(ValueKind::Complex) ? a->first - b->second : a->first;
  double im = args[0].is(ValueKind::Complex) ? a->second + b->first : b->first;
  return PyValue::complex(re, im);
}

}  // namespace qz
