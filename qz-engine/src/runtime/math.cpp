// The math module: one-argument functions by name, gamma and lgamma, exact sums,
// integer functions and the Euclidean norm.
#include "qz/runtime/math.hpp"

#include <mpfr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace qz {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kLog10Of2 = 0.3010299956639812;
constexpr double kLogPi = 1.1447298858494002;
// Caps the number of factors in factorial, perm and comb; it is checked before any product is
// built.
constexpr int64_t kMaxProductTerms = 200000;

PyError domain_error() { return PyError::value("math domain error"); }
PyError beyond_64_bits() { return PyError::unsupported("an integer beyond 64 bits"); }
PyError too_many_factors() {
  return PyError::unsupported("a product beyond the limit of " + std::to_string(kMaxProductTerms) + " factors");
}

// ---- gamma and lgamma (Lanczos approximation) ----

constexpr double kLanczosG = 6.024680040776729583740234375;
constexpr double kLanczosGMinusHalf = 5.524680040776729583740234375;
constexpr std::array<double, 13> kLanczosNum = {
    23531376880.41076, 42919803642.6491, 35711959237.35567, 17921034426.03721,
    6039542586.352028, 1439720407.3117216, 248874557.86205417, 31426415.585400194,
    2876370.6289353725, 186056.26539522348, 8071.672002365816, 210.82427775157936,
    2.5066282746310002};
// x(x+1)...(x+11) expanded, constant term first
constexpr std::array<double, 13> kLanczosDen = {0.0,      39916800.0, 120543840.0, 150917976.0,
                                                105258076.0, 45995730.0, 13339535.0, 2637558.0,
                                                357423.0, 32670.0,    1925.0,      66.0,
                                                1.0};
// gamma(n) = (n-1)! for n = 1 to 23, each the nearest double
constexpr std::array<double, 23> kGammaIntegral = {
    1.0, 1.0, 2.0, 6.0, 24.0, 120.0, 720.0, 5040.0, 40320.0, 362880.0, 3628800.0, 39916800.0,
    479001600.0, 6227020800.0, 87178291200.0, 1307674368000.0, 20922789888000.0,
    355687428096000.0, 6402373705728000.0, 121645100408832000.0, 2432902008176640000.0,
    51090942171709440000.0, 1124000727777607680000.0};

// Both loops give the same ratio of the two degree-12 polynomials. Below 5 it is Horner in x from
// the top coefficient. From 5 up it is Horner in 1/x from the constant term, which divides both
// polynomials by x^12 so large arguments do not overflow.
double lanczos_sum(double x) {
  double num = 0.0, den = 0.0;
  if (x < 5.0) {
    for (size_t i = kLanczosNum.size(); i-- > 0;) {
      num = num * x + kLanczosNum[i];
      den = den * x + kLanczosDen[i];
    }
  } else {
    for (size_t i = 0; i < kLanczosNum.size(); ++i) {
      num = num / x + kLanczosNum[i];
      den = den / x + kLanczosDen[i];
    }
  }
  return num / den;
}

// sin(pi x), exact at the multiples of 1/2.
double sin_pi(double x) {
  // |x| mod 2 folds the argument into [0, 2). The sign of x is restored at the end, since sin(pi
  // x) is odd.
  double y = std::fmod(std::fabs(x), 2.0);
  double r;
  // round(2y) picks the nearest multiple of one half, and each case rewrites sin(pi y) around it.
  // Near y = 1.5, for example, it becomes -cos(pi(y - 1.5)). The library thus sees an argument
  // within a quarter period of zero, and the multiples of 1/2 give exactly 0, 1 or -1.
  switch (static_cast<int>(std::round(2.0 * y))) {
    case 0: r = std::sin(kPi * y); break;
    case 1: r = std::cos(kPi * (y - 0.5)); break;
    case 2: r = std::sin(kPi * (1.0 - y)); break;
    case 3: r = -std::cos(kPi * (y - 1.5)); break;
    case 4: r = std::sin(kPi * (y - 2.0)); break;
    default: r = std::nan("");
  }
  return (std::signbit(x) ? -1.0 : 1.0) * r;
}

// ---- exact integers ----

// The product of the integers a to b (1 when b < a), halving long runs so the
// big multiplications stay balanced.
mpz_class range_product(uint64_t a, uint64_t b) {
  // Runs of more than 16 numbers split at the middle. range_product(1, 40) becomes
  // (1..20)·(21..40), and each half splits again until only short loops remain.
  if (b < a) return 1;
  if (b - a > 15) {
    uint64_t mid = a + (b - a) / 2;
    return range_product(a, mid) * range_product(mid + 1, b);
  }
  mpz_class p = a;
  for (uint64_t i = a + 1; i <= b; ++i) p *= static_cast<unsigned long>(i);
  return p;
}

// Whether the product of n, n-1, ..., n-count+1 needs more than the integer size limit.
bool product_too_large(int64_t n, int64_t count) {
  // Estimates the bit length of the product as the sum of log2 of its factors, in double
  // precision. It stops as soon as the sum passes kMaxIntBits.
  double bits = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    bits += std::log2(static_cast<double>(n - i));
    if (bits > static_cast<double>(kMaxIntBits)) return true;
  }
  return false;
}

// Which limit a product of count factors from n down passes, if any.
std::optional<PyError> product_limit(int64_t n, int64_t count) {
  // The count is tested first, so the logarithm loop never runs more than kMaxProductTerms times.
  if (count > kMaxProductTerms) return too_many_factors();
  if (product_too_large(n, count)) return int_size_limit_error();
  return std::nullopt;
}

// comb and perm take only bool and int arguments.
Res<int64_t> comb_perm_arg(const PyValue& v) {
  // A BigInt is refused as too large rather than as the wrong type; every other kind is a type
  // error.
  if (v.is_int_like()) return v.int_like();
  if (v.is(ValueKind::BigInt)) return beyond_64_bits();
  return PyError::type("an integer is required");
}

struct CombPermArgs {
  int64_t n, k;
};
// Both arguments are converted before either sign is checked, so a type error in k is reported
// ahead of a negative n.
Res<CombPermArgs> comb_perm_args(const PyValue& n, const PyValue& k) {
  QZ_TRY(int64_t nn, comb_perm_arg(n));
  QZ_TRY(int64_t kk, comb_perm_arg(k));
  if (nn < 0) return PyError::value("n must be a non-negative integer");
  if (kk < 0) return PyError::value("k must be a non-negative integer");
  return CombPermArgs{nn, kk};
}

// Gives int-like values and big ints as a GMP integer, and nothing for other kinds, which each
// caller turns into a type error.
std::optional<mpz_class> value_integer(const PyValue& v) {
  if (v.is_int_like()) return mpz_class(static_cast<long>(v.int_like()));
  if (v.is(ValueKind::BigInt)) return v.bigint();
  return std::nullopt;
}

// ---- math_call ----

// x / 2^m in [0.5, 1) and m, for a positive integer beyond the double range.
double log_of_huge(const mpz_class& z, double (*f)(double), double per_bit) {
  // z is rounded to 53 bits and split into u in [0.5, 1) and m, with z ≈ u·2^m. The log is then
  // f(u) + m·per_bit, where per_bit is the log of 2 in the chosen base, so the out-of-range double
  // is never formed.
  mpfr_t t;
  mpfr_init2(t, 53);
  mpfr_set_z(t, z.get_mpz_t(), MPFR_RNDN);
  long m = 0;
  // Rounding up to a power of two gives 0.5 and one more bit.
  double u = mpfr_get_d_2exp(&m, t, MPFR_RNDN);
  mpfr_clear(t);
  return f(u) + static_cast<double>(m) * per_bit;
}

double ln(double x) { return std::log(x); }
double lg2(double x) { return std::log2(x); }
double lg10(double x) { return std::log10(x); }

// exp, expm1, sinh, cosh: NaN from a finite argument is a domain error, infinity an overflow.
PyResult overflow_checked(double x, double r) {
  // Only a finite argument turns a NaN or infinite result into an error, so exp(inf) and exp(-inf)
  // pass through as inf and 0.
  if (std::isfinite(x)) {
    if (std::isnan(r)) return domain_error();
    if (std::isinf(r)) return PyError::overflow();
  }
  return PyValue::flt(r);
}

// The caller computes r before refused is known; it is returned only when refused is false.
PyResult float_or_domain(bool refused, double r) {
  if (refused) return domain_error();
  return PyValue::flt(r);
}

PyResult to_integer_value(double x, double (*f)(double)) {
  // NaN and infinity have no integer value, so they are refused before rounding.
  if (std::isnan(x)) return PyError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return PyError::overflow();
  return float_to_int_value(f(x));
}

PyResult from_res(Res<double> r) {
  if (!r) return std::move(r).error();
  return PyValue::flt(*r);
}

// Holds one value per one-argument function. find_by_name maps a name to it and call_on_double
// dispatches on it.
enum class Fn : uint8_t {
  Acos, Acosh, Asin, Asinh, Atan, Atanh, Ceil, Cos, Cosh, Degrees, Erf, Erfc, Exp, Expm1,
  Fabs, Floor, Gamma, Isfinite, Isinf, Isnan, Lgamma, Log, Log10, Log1p, Log2, Radians, Sin,
  Sinh, Sqrt, Tan, Tanh, Trunc
};
template <class F>
struct NamedFn {
  std::string_view name;
  F fn;
};
// Sorted by name, for find_by_name.
constexpr std::array<NamedFn<Fn>, 32> kFunctions = {{
    {"acos", Fn::Acos},       {"acosh", Fn::Acosh},   {"asin", Fn::Asin},   {"asinh", Fn::Asinh},
    {"atan", Fn::Atan},       {"atanh", Fn::Atanh},   {"ceil", Fn::Ceil},   {"cos", Fn::Cos},
    {"cosh", Fn::Cosh},       {"degrees", Fn::Degrees}, {"erf", Fn::Erf},   {"erfc", Fn::Erfc},
    {"exp", Fn::Exp},         {"expm1", Fn::Expm1},   {"fabs", Fn::Fabs},   {"floor", Fn::Floor},
    {"gamma", Fn::Gamma},     {"isfinite", Fn::Isfinite}, {"isinf", Fn::Isinf}, {"isnan", Fn::Isnan},
    {"lgamma", Fn::Lgamma},   {"log", Fn::Log},       {"log10", Fn::Log10}, {"log1p", Fn::Log1p},
    {"log2", Fn::Log2},       {"radians", Fn::Radians}, {"sin", Fn::Sin},   {"sinh", Fn::Sinh},
    {"sqrt", Fn::Sqrt},       {"tan", Fn::Tan},       {"tanh", Fn::Tanh},   {"trunc", Fn::Trunc},
}};

template <class F, size_t N>
constexpr bool sorted_by_name(const std::array<NamedFn<F>, N>& table) {
  return std::is_sorted(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
}
// The order is checked at compile time because find_by_name depends on it.
static_assert(sorted_by_name(kFunctions));

// The function of a name in a table sorted by name: the names with its first letter are
// found by that letter alone, then compared in place (they are a few bytes long, too
// short to be worth a call to memcmp).
template <class F, size_t N>
std::optional<F> find_by_name(const std::array<NamedFn<F>, N>& table, std::string_view name) {
  // An empty name is refused before name[0] is read.
  if (name.empty()) return std::nullopt;
  // The search on the first letter alone reaches the first entry with that letter. For "log2", the
  // scan then skips lgamma, log, log10 and log1p by length before matching.
  auto it = std::lower_bound(table.begin(), table.end(), name[0],
                             [](const NamedFn<F>& e, char c) { return e.name[0] < c; });
  for (; it != table.end() && it->name[0] == name[0]; ++it) {
    if (it->name.size() != name.size()) continue;
    // Byte 0 already matched in the search, so the comparison starts at 1.
    size_t i = 1;
    while (i < name.size() && it->name[i] == name[i]) ++i;
    if (i == name.size()) return it->fn;
  }
  return std::nullopt;
}

// An empty optional compares unequal to every Fn, so an unknown name gives false in both tests.
bool is_rounding(std::optional<Fn> fn) {
  return fn == Fn::Floor || fn == Fn::Ceil || fn == Fn::Trunc;
}
bool is_log(std::optional<Fn> fn) { return fn == Fn::Log || fn == Fn::Log2 || fn == Fn::Log10; }

// floor, ceil or trunc of a Fraction, exactly.
PyValue round_fraction(Fn fn, const mpq_class& q) {
  // Computes floor, ceiling and truncation toward zero of num/den; for -7/2 they are -4, -3 and
  // -3.
  mpz_class r;
  if (fn == Fn::Floor) {
    mpz_fdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  } else if (fn == Fn::Ceil) {
    mpz_cdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  } else {
    mpz_tdiv_q(r.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
  }
  return value_from_bigint(r);
}

PyResult huge_log(Fn fn, const mpz_class& z) {
  // Reached only for a big int whose double is infinite, so zero never arrives and a negative
  // value is a domain error.
  if (sgn(z) < 0) return domain_error();
  switch (fn) {
    case Fn::Log: return PyValue::flt(log_of_huge(z, ln, std::log(2.0)));
    case Fn::Log2: return PyValue::flt(log_of_huge(z, lg2, 1.0));
    default: return PyValue::flt(log_of_huge(z, lg10, kLog10Of2));
  }
}

PyResult call_on_double(Fn fn, double x) {
  switch (fn) {
    case Fn::Exp: return overflow_checked(x, std::exp(x));
    case Fn::Expm1: return overflow_checked(x, std::expm1(x));
    case Fn::Sinh: return overflow_checked(x, std::sinh(x));
    case Fn::Cosh: return overflow_checked(x, std::cosh(x));
    // x <= 0 refuses zero and negatives, but a NaN fails the test and comes back as NaN. Log1p,
    // sqrt, acosh and atanh test the same way.
    case Fn::Log: return float_or_domain(x <= 0.0, std::log(x));
    case Fn::Log2: return float_or_domain(x <= 0.0, std::log2(x));
    case Fn::Log10: return float_or_domain(x <= 0.0, std::log10(x));
    case Fn::Log1p: return float_or_domain(x <= -1.0, std::log1p(x));
    case Fn::Sqrt: return float_or_domain(x < 0.0, std::sqrt(x));
    // An infinite angle is refused, while a NaN passes through.
    case Fn::Sin: return float_or_domain(std::isinf(x), std::sin(x));
    case Fn::Cos: return float_or_domain(std::isinf(x), std::cos(x));
    case Fn::Tan: return float_or_domain(std::isinf(x), std::tan(x));
    // A NaN is refused on purpose (Python passes it through): no angle comes from a NaN ratio.
    case Fn::Asin: return float_or_domain(!(std::fabs(x) <= 1.0), std::asin(x));
    case Fn::Acos: return float_or_domain(!(std::fabs(x) <= 1.0), std::acos(x));
    case Fn::Atan: return PyValue::flt(std::atan(x));
    case Fn::Tanh: return PyValue::flt(std::tanh(x));
    case Fn::Asinh: return PyValue::flt(std::asinh(x));
    case Fn::Acosh: return float_or_domain(x < 1.0, std::acosh(x));
    case Fn::Atanh: return float_or_domain(std::fabs(x) >= 1.0, std::atanh(x));
    case Fn::Erf: return PyValue::flt(std::erf(x));
    case Fn::Erfc: return PyValue::flt(std::erfc(x));
    case Fn::Fabs: return PyValue::flt(std::fabs(x));
    case Fn::Radians: return PyValue::flt(x * kDegToRad);
    case Fn::Degrees: return PyValue::flt(x * kRadToDeg);
    case Fn::Isnan: return PyValue::boolean(std::isnan(x));
    case Fn::Isinf: return PyValue::boolean(std::isinf(x));
    case Fn::Isfinite: return PyValue::boolean(std::isfinite(x));
    case Fn::Gamma: return from_res(math_gamma(x));
    case Fn::Lgamma: return from_res(math_lgamma(x));
    case Fn::Floor: return to_integer_value(x, std::floor);
    case Fn::Ceil: return to_integer_value(x, std::ceil);
    case Fn::Trunc: return to_integer_value(x, std::trunc);
  }
  return domain_error();  // not reached: every function is handled above
}

// The norm of premul * v, premul a power of two; squares are summed in double-length parts.
double vector_norm_scaled(std::span<const double> v, double premul, double max) {
  // frexp's exponent and 2^-e read from and written as bits where both are normal: the
  // library calls cost more than the rest of a two-term norm.
  int e = 0;
  // For a normal max, the biased exponent minus 1022 equals frexp's exponent. For example, 1.0 has
  // biased exponent 1023, and frexp gives 0.5·2^1, so e = 1. Subnormals have biased exponent 0 and
  // use frexp.
  const int biased = static_cast<int>(std::bit_cast<uint64_t>(max) >> 52 & 0x7ff);
  if (biased != 0) {
    e = biased - 1022;
  } else {
    std::frexp(max, &e);
  }
  if (e < -1023) {
    // Only subnormal magnitudes: lift them into the normal range first.
    return vector_norm_scaled(v, premul * 0x1p1022, max * 0x1p1022) * 0x1p-1022;
  }
  // scale = 2^-e is built from bits while 1023 - e is a valid biased exponent. Near DBL_MAX, e
  // reaches 1024 and ldexp is used. After scaling the largest magnitude lies in [0.5, 1), so no
  // square exceeds 1.
  const double scale = e <= 1022 ? std::bit_cast<double>(static_cast<uint64_t>(1023 - e) << 52) : std::ldexp(1.0, -e);
  // csum starts at 1, so no added hi ever exceeds it, and (csum - s) + hi is then the exact
  // rounding error of each addition. frac2 gathers those errors, and frac1 the exact low halves of
  // the squares from fma.
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double m : v) {
    double x = m * premul * scale;
    double hi = x * x;
    double lo = std::fma(x, x, -hi);
    double s = csum + hi;
    frac2 += (csum - s) + hi;
    frac1 += lo;
    csum = s;
  }
  // Takes a first root of the corrected sum, with the starting 1 taken back out.
  double h = std::sqrt(csum - 1.0 + (frac1 + frac2));
  // Forms the residual sum - h^2 the same way, splitting -h^2 into p and its low part plo. One
  // Newton step, h + residual/(2h), then corrects the root before the scale is undone.
  double p = -h * h;
  double plo = std::fma(-h, h, h * h);
  double s = csum + p;
  frac2 += (csum - s) + p;
  frac1 += plo;
  csum = s;
  double x = csum - 1.0 + (frac1 + frac2);
  h = h + x / (2.0 * h);
  return h / scale;
}

}  // namespace

// ---- public entries ----

Res<double> math_gamma(double x) {
  // NaN and +inf return themselves; -inf is a domain error.
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0) return x;
    return domain_error();
  }
  if (x == 0.0) return domain_error();
  // At integers, 0 and the negatives are poles, and 1 to 23 come from the table: 5 reads entry 4,
  // which is 24. Larger integers take the general path.
  if (x == std::trunc(x)) {
    if (x < 0.0) return domain_error();
    if (x <= static_cast<double>(kGammaIntegral.size())) return kGammaIntegral[static_cast<size_t>(x) - 1];
  }
  double a = std::fabs(x);
  // Near zero, gamma(x) ≈ 1/x, which overflows only for the tiniest x.
  if (a < 1e-20) {
    double r = 1.0 / x;
    if (std::isinf(r)) return PyError::overflow();
    return r;
  }
  // Beyond 200 a positive x overflows. For a negative x, 0/sin_pi(x) gives a zero whose sign
  // follows sin(pi x).
  if (a > 200.0) {
    if (x < 0.0) return 0.0 / sin_pi(x);
    return PyError::overflow();
  }
  // y = a + g - 1/2 is rounded. z recovers that rounding error by subtracting in the order that is
  // exact for the larger term, and z·g/y then serves as a first-order correction to r.
  double y = a + kLanczosGMinusHalf;
  // z: the rounding error of y, scaled
  double z = a > kLanczosGMinusHalf ? ((y - a) - kLanczosGMinusHalf) : ((y - kLanczosGMinusHalf) - a);
  z = z * kLanczosG / y;
  double r;
  // Negative x uses the reflection gamma(-a) = -pi / (a·sin(pi a)·gamma(a)). The Lanczos factor is
  // divided out, so the correction enters with the opposite sign.
  if (x < 0.0) {
    r = -kPi / sin_pi(a) / a * std::exp(y) / lanczos_sum(a);
    r = r - z * r;
    // From a = 140 on, y^(a-1/2) is applied as two equal halves, so the power alone cannot
    // overflow while the product still fits.
    if (a < 140.0) {
      r = r / std::pow(y, a - 0.5);
    } else {
      double s = std::pow(y, a / 2.0 - 0.25);
      r = r / s;
      r = r / s;
    }
  } else {
    r = lanczos_sum(a) / std::exp(y);
    r = r + z * r;
    // Uses the same split power as the negative branch, for the same range of a.
    if (a < 140.0) {
      r = r * std::pow(y, a - 0.5);
    } else {
      double s = std::pow(y, a / 2.0 - 0.25);
      r = r * s;
      r = r * s;
    }
  }
  // Only an infinite result is an error here.
  if (std::isinf(r)) return PyError::overflow();
  return r;
}

Res<double> math_lgamma(double x) {
  // NaN passes through, and both infinities give +inf.
  if (std::isnan(x)) return x;
  if (std::isinf(x)) return HUGE_VAL;
  // lgamma is 0 at 1 and 2 and undefined at 0 and the negative integers; other integers go through
  // the formula.
  if (x == std::trunc(x) && x <= 2.0) {
    if (x <= 0.0) return domain_error();
    return 0.0;
  }
  double a = std::fabs(x);
  // Near zero, lgamma(x) ≈ -log|x|.
  if (a < 1e-20) return -std::log(a);
  // Takes the log of the Lanczos form, log L + (a - 1/2)·log y - y with y = a + g - 1/2, rewritten
  // as (a - 1/2)(log y - 1) - g.
  double r = std::log(lanczos_sum(a)) - kLanczosG + (a - 0.5) * (std::log(a + kLanczosG - 0.5) - 1.0);
  // Reflection for negative x: log pi - log|sin(pi a)| - log a - lgamma(a).
  if (x < 0.0) r = kLogPi - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  if (std::isinf(r)) return PyError::overflow();
  return r;
}

PyResult math_call(std::string_view name, const PyValue& x) {
  // The name is looked up first, but an unknown name is reported only after the value converts to
  // a double. A failed conversion is therefore reported ahead of an unknown name.
  std::optional<Fn> fn = find_by_name(kFunctions, name);
  // Exact paths come first. Rounding an integer returns it unchanged, a Fraction is rounded in
  // GMP, and a big int too large for a double gets its logarithm through MPFR. Only ValueKind::Int
  // is returned as is; other int-like kinds take the double path.
  if (x.is(ValueKind::BigInt)) {
    if (is_rounding(fn)) return x;
    if (is_log(fn) && std::isinf(bigint_to_double(x.bigint()))) return huge_log(*fn, x.bigint());
  } else if (x.is(ValueKind::Fraction) && is_rounding(fn)) {
    return round_fraction(*fn, x.frac());
  } else if (x.is(ValueKind::Int) && is_rounding(fn)) {
    return x;
  }
  QZ_TRY(double d, value_to_f64(x));
  if (!fn) return PyError::unsupported("math." + std::string(name));
  return call_on_double(*fn, d);
}

Status ExactSum::add(double x) {
  // A non-finite item is summed into special_sum_, where inf plus -inf gives NaN, and from then on
  // decides total. The partials are dropped because they no longer count.
  if (!std::isfinite(x)) {
    special_sum_ += x;
    special_ = true;
    partials_.clear();
    return ok_status();
  }
  // The partials stay non-overlapping and increasing in magnitude. x is two-summed with each one
  // in turn, nonzero errors are compacted at the front, and the carried sum goes last. For
  // example, [1e16] plus 1.0 gives hi = 1e16 and lo = 1, so the partials become [1, 1e16].
  size_t kept = 0;
  for (double y : partials_) {
    if (std::fabs(x) < std::fabs(y)) std::swap(x, y);
    double hi = x + y;
    double lo = y - (hi - x);
    if (lo != 0.0) partials_[kept++] = lo;  // a NaN is kept as well
    x = hi;
  }
  // Finite items whose running sum leaves the double range: no finite partial can hold it.
  if (!std::isfinite(x)) return PyError::overflow();
  partials_.resize(kept);
  partials_.push_back(x);
  return ok_status();
}

double ExactSum::total() const {
  if (special_) return special_sum_;
  if (partials_.empty()) return 0.0;
  // Adds from the largest partial downward while each addition stays exact; the first nonzero
  // rounding error stops the loop.
  size_t n = partials_.size();
  double hi = partials_[--n];
  double lo = 0.0;
  while (n > 0) {
    double x = hi;
    double y = partials_[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  // Half-way cases: the partials below decide the direction of rounding.
  if (n > 0 && ((lo < 0.0 && partials_[n - 1] < 0.0) || (lo > 0.0 && partials_[n - 1] > 0.0))) {
    // When lo and the next partial share a sign, the exact sum lies past the half-way point that
    // rounding chose against. hi then moves by 2·lo, provided that move is itself exact.
    double y = lo * 2.0;
    double x = hi + y;
    if (x - hi == y) hi = x;
  }
  return hi;
}

PyResult math_fsum(const PyValue& iterable) {
  // Each item is converted and then added; the first failed conversion or overflow ends the call.
  QZ_TRY(ValueVec items, value_to_vec(iterable));
  ExactSum sum;
  for (const PyValue& item : items) {
    QZ_TRY(double x, value_to_f64(item));
    QZ_CHECK(sum.add(x));
  }
  return PyValue::flt(sum.total());
}

PyResult math_comb(const PyValue& n, const PyValue& k) {
  QZ_TRY(CombPermArgs a, comb_perm_args(n, k));
  // k > n gives 0, and since comb(n, k) = comb(n, n-k), at most m ≤ n/2 steps are needed.
  if (a.n < a.k) return PyValue::integer(0);
  int64_t m = std::min(a.k, a.n - a.k);
  // Small binomials stay in machine integers: each step c * (n-i+1) / i is exact.
  using u128 = unsigned __int128;
  // Stopping once c exceeds INT64_MAX/(n+1) keeps c·(n - i + 1) below INT64_MAX, and the final c
  // fits an int64. Each step is exact because c is comb(n, i-1) before it and comb(n, i) after it:
  // comb(5, 2) runs c = 5, then 5·4/2 = 10.
  const uint64_t bound = static_cast<uint64_t>(INT64_MAX) / (static_cast<uint64_t>(a.n) + 1);
  u128 c = 1;
  bool fits = true;
  for (int64_t i = 1; i <= m; ++i) {
    c = c * static_cast<u128>(a.n - i + 1) / static_cast<u128>(i);
    if (c > bound) {
      fits = false;
      break;
    }
  }
  if (fits) return PyValue::integer(static_cast<int64_t>(c));
  // The limits are checked on the numerator n!/(n-m)! before GMP builds it; the later division by
  // m! is exact.
  if (auto e = product_limit(a.n, m)) return *e;
  mpz_class top = range_product(static_cast<uint64_t>(a.n - m + 1), static_cast<uint64_t>(a.n));
  mpz_class bottom = range_product(2, static_cast<uint64_t>(m));
  mpz_class r;
  mpz_divexact(r.get_mpz_t(), top.get_mpz_t(), bottom.get_mpz_t());
  return value_from_bigint_checked(r);
}

PyResult math_perm(const PyValue& n, const PyValue& k) {
  QZ_TRY(CombPermArgs a, comb_perm_args(n, k));
  // perm(n, 0) is range_product(n+1, n), the empty product 1.
  if (a.n < a.k) return PyValue::integer(0);
  if (auto e = product_limit(a.n, a.k)) return *e;
  return value_from_bigint_checked(
      range_product(static_cast<uint64_t>(a.n - a.k + 1), static_cast<uint64_t>(a.n)));
}

PyResult math_factorial(const PyValue& n) {
  // Only an int, on purpose: factorial(True) is refused here where Python gives 1.
  if (!n.is(ValueKind::Int)) return PyError::type("factorial() only accepts integral values");
  int64_t v = n.as_int();
  if (v < 0) return PyError::value("factorial() not defined for negative values");
  // Only the count of factors is capped here. factorial(0) and factorial(1) call range_product(2,
  // v) with v < 2, the empty product 1.
  if (v > kMaxProductTerms) return too_many_factors();
  return value_from_bigint_checked(range_product(2, static_cast<uint64_t>(v)));
}

PyResult math_gcd(const PyValue& a, const PyValue& b) {
  auto x = value_integer(a);
  auto y = value_integer(b);
  if (!x || !y) return PyError::type("an integer is required");
  mpz_class g;
  mpz_gcd(g.get_mpz_t(), x->get_mpz_t(), y->get_mpz_t());
  return value_from_bigint(g);
}

PyResult math_gcd_lcm(std::string_view name, std::span<const PyValue> args) {
  // No arguments gives gcd 0 and lcm 1. The gcd starts from 0 because gcd(0, x) = |x|.
  const bool gcd = name == "gcd";
  mpz_class acc = gcd ? 0 : 1;
  for (const PyValue& a : args) {
    auto x = value_integer(a);
    if (!x) {
      return PyError::type(std::string("'") + type_name(a.kind()) +
                           "' object cannot be interpreted as an integer");
    }
    if (gcd) {
      mpz_gcd(acc.get_mpz_t(), acc.get_mpz_t(), x->get_mpz_t());
    } else if (sgn(acc) == 0 || sgn(*x) == 0) {
      acc = 0;
    } else {
      mpz_lcm(acc.get_mpz_t(), acc.get_mpz_t(), x->get_mpz_t());
    }
    // The size limit is checked after each step, so a growing lcm stops as soon as it passes the
    // limit.
    if (mpz_sizeinbase(acc.get_mpz_t(), 2) > kMaxIntBits) return int_size_limit_error();
  }
  return value_from_bigint(acc);
}

PyResult math_isqrt(const PyValue& n) {
  auto x = value_integer(n);
  if (!x) return PyError::type("an integer is required");
  if (sgn(*x) < 0) return PyError::value("isqrt() argument must be nonnegative");
  mpz_class r;
  // mpz_sqrt gives the floor of the square root, so isqrt(10) is 3.
  mpz_sqrt(r.get_mpz_t(), x->get_mpz_t());
  return value_from_bigint(r);
}

double vector_norm(std::span<const double> magnitudes, double max, bool found_nan) {
  // Infinity wins over NaN. With fewer than two values, or all zeros, the norm is the largest
  // magnitude itself.
  if (std::isinf(max)) return max;
  if (found_nan) return std::nan("");
  if (magnitudes.size() < 2 || max == 0.0) return max;
  return vector_norm_scaled(magnitudes, 1.0, max);
}

double vector_norm(std::span<const double> values) {
  // A handful of values in practice; the kernel takes magnitudes.
  std::array<double, 8> small{};
  std::vector<double> large;
  std::span<double> mags;
  if (values.size() <= small.size()) {
    mags = std::span<double>(small.data(), values.size());
  } else {
    large.resize(values.size());
    mags = large;
  }
  double max = 0.0;
  bool found_nan = false;
  for (size_t i = 0; i < values.size(); ++i) {
    double m = std::fabs(values[i]);
    found_nan |= std::isnan(m);
    // A NaN compares false here and leaves max alone; found_nan records it instead.
    if (m > max) max = m;
    mags[i] = m;
  }
  return vector_norm(mags, max, found_nan);
}

PyResult math_hypot(const PyValue& x, const PyValue& y) {
  QZ_TRY(double a, value_to_f64(x));
  QZ_TRY(double b, value_to_f64(y));
  const double parts[2] = {a, b};
  return PyValue::flt(vector_norm(parts));
}

PyResult math_atan2(const PyValue& y, const PyValue& x) {
  QZ_TRY(double a, value_to_f64(y));
  QZ_TRY(double b, value_to_f64(x));
  return PyValue::flt(std::atan2(a, b));
}

PyResult math_copysign(const PyValue& x, const PyValue& y) {
  QZ_TRY(double a, value_to_f64(x));
  QZ_TRY(double b, value_to_f64(y));
  return PyValue::flt(std::copysign(a, b));
}

// ---- cmath ----

namespace {

constexpr double kLarge = 4.4942328371557893e307;  // DBL_MAX / 4
constexpr double kSqrtLarge = 6.703903964971298e153;
constexpr double kLogLarge = 708.3964185322641;
constexpr double kSqrtMin = 1.4916681462400413e-154;
constexpr double kTwoLn2 = 1.3862943611198906;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kMinus53Ln2 = -36.7368005696771;
constexpr double kLn10 = 2.302585092994046;
constexpr double kE = 2.718281828459045;
constexpr double kHalfPi = 1.5707963267948966;

struct Cx {
  double re, im;
};
using CxRes = Res<Cx>;

// Every kernel but the modulus refuses infinite and NaN parts.
std::optional<PyError> refuse_non_finite(const char* kernel, double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) return std::nullopt;
  return PyError::unsupported(std::string("cmath.") + kernel + " of an infinite or nan argument");
}

CxRes overflow_if_infinite(Cx r) {
  if (std::isinf(r.re) || std::isinf(r.im)) return PyError::overflow();
  return r;
}

CxRes complex_exp(double x, double y) {
  if (auto e = refuse_non_finite("exp", x, y)) return *e;
  // Above kLogLarge, exp(x) alone could overflow even though its product with cos y or sin y would
  // fit. So exp(x - 1) is taken and e multiplied in afterwards.
  if (x > kLogLarge) {
    double l = std::exp(x - 1.0);
    return overflow_if_infinite({l * std::cos(y) * kE, l * std::sin(y) * kE});
  }
  double l = std::exp(x);
  return overflow_if_infinite({l * std::cos(y), l * std::sin(y)});
}

CxRes complex_log(double x, double y) {
  if (auto e = refuse_non_finite("log", x, y)) return *e;
  double u = std::fabs(x), v = std::fabs(y);
  double re;
  // Three ranges for log|z|. Huge parts are halved and ln 2 added back. Parts both below DBL_MIN
  // are scaled by 2^53 and 53·ln 2 taken off, with zero a domain error.
  if (u > kLarge || v > kLarge) {
    re = std::log(std::hypot(u / 2.0, v / 2.0)) + kLn2;
  } else if (u < DBL_MIN && v < DBL_MIN) {
    if (x == 0.0 && y == 0.0) return domain_error();
    re = std::log(std::hypot(u * 0x1p53, v * 0x1p53)) + kMinus53Ln2;
  } else {
    double h = std::hypot(u, v);
    // Near |z| = 1, log|z| = log1p(|z|^2 - 1)/2, with |z|^2 - 1 written as an^2 + (am + 1)(am -
    // 1), where log(h) would be close to zero.
    if (0.71 <= h && h <= 1.73) {
      double am = std::max(u, v), an = std::min(u, v);
      re = std::log1p(an * an + (am + 1.0) * (am - 1.0)) / 2.0;
    } else {
      re = std::log(h);
    }
  }
  return Cx{re, std::atan2(y, x)};
}

CxRes complex_sqrt(double x, double y) {
  if (auto e = refuse_non_finite("sqrt", x, y)) return *e;
  // A zero result keeps the sign of the imaginary zero.
  if (x == 0.0 && y == 0.0) return Cx{0.0, y};
  double u = std::fabs(x), v = std::fabs(y);
  double s;
  // s = sqrt((|x| + |z|)/2). Scaling by 2^53 for tiny parts, or dividing by 8 otherwise, keeps
  // hypot in range, and the outer 2^-27 or 2 undoes the scaling.
  if (u < DBL_MIN && v < DBL_MIN) {
    s = std::sqrt(u * 0x1p53 + std::hypot(u * 0x1p53, v * 0x1p53)) * 0x1p-27;
  } else {
    s = 2.0 * std::sqrt(u / 8.0 + std::hypot(u / 8.0, v / 8.0));
  }
  // d = |y|/(2s) is the other part, and for x < 0 the two swap places. For sqrt(-4): s =
  // 2·sqrt(0.5 + 0.5) = 2 and d = 0, giving 0 + 2i.
  double d = v / (2.0 * s);
  if (x >= 0.0) return Cx{s, std::copysign(d, y)};
  return Cx{d, std::copysign(s, y)};
}

// cosh (sinh_real = false) and sinh share their shape.
CxRes complex_cosh_sinh(bool sinh_real, double x, double y) {
  if (auto e = refuse_non_finite(sinh_real ? "sinh" : "cosh", x, y)) return *e;
  // cosh(x + iy) = cosh x cos y + i sinh x sin y, and sinh(x + iy) = sinh x cos y + i cosh x sin
  // y. The two differ only in which real function goes to which part.
  auto re_fn = sinh_real ? static_cast<double (*)(double)>(std::sinh) : static_cast<double (*)(double)>(std::cosh);
  auto im_fn = sinh_real ? static_cast<double (*)(double)>(std::cosh) : static_cast<double (*)(double)>(std::sinh);
  // For |x| above kLogLarge, x moves one unit toward zero and e is multiplied in, so the
  // hyperbolic function alone does not overflow.
  if (std::fabs(x) > kLogLarge) {
    double x1 = x > 0.0 ? x - 1.0 : x + 1.0;
    return overflow_if_infinite({std::cos(y) * re_fn(x1) * kE, std::sin(y) * im_fn(x1) * kE});
  }
  return overflow_if_infinite({std::cos(y) * re_fn(x), std::sin(y) * im_fn(x)});
}

CxRes complex_tanh(double x, double y) {
  if (auto e = refuse_non_finite("tanh", x, y)) return *e;
  // For large |x|, the real part is ±1 and the imaginary part is 4·sin y·cos y·e^(-2|x|).
  if (std::fabs(x) > kLogLarge) {
    return Cx{std::copysign(1.0, x), 4.0 * std::sin(y) * std::cos(y) * std::exp(-2.0 * std::fabs(x))};
  }
  double tx = std::tanh(x), ty = std::tan(y), cx = 1.0 / std::cosh(x);
  double t = tx * ty;
  double denom = 1.0 + t * t;
  return Cx{tx * (1.0 + ty * ty) / denom, (ty / denom) * cx * cx};
}

CxRes complex_acos(double x, double y) {
  if (auto e = refuse_non_finite("acos", x, y)) return *e;
  // Huge parts take log(2|z|), computed as log(|z|/2) + 2 ln 2, as the magnitude of the imaginary
  // part, whose sign is opposite to y.
  if (std::fabs(x) > kLarge || std::fabs(y) > kLarge) {
    double im = std::fabs(std::log(std::hypot(x / 2.0, y / 2.0)) + kTwoLn2);
    return Cx{std::atan2(std::fabs(y), x), std::signbit(y) ? im : -im};
  }
  // Otherwise acos uses the square roots of 1 - z and 1 + z; QZ_TRY passes on any error from
  // either root.
  QZ_TRY(Cx s1, complex_sqrt(1.0 - x, -y));
  QZ_TRY(Cx s2, complex_sqrt(1.0 + x, y));
  return Cx{2.0 * std::atan2(s1.re, s2.re), std::asinh(s2.re * s1.im - s2.im * s1.re)};
}

CxRes complex_asinh(double x, double y) {
  if (auto e = refuse_non_finite("asinh", x, y)) return *e;
  if (std::fabs(x) > kLarge || std::fabs(y) > kLarge) {
    double re = std::fabs(std::log(std::hypot(x / 2.0, y / 2.0)) + kTwoLn2);
    return Cx{std::copysign(re, x), std::atan2(y, std::fabs(x))};
  }
  // Uses the square roots of 1 - iz and 1 + iz, where iz is (-y, x).
  QZ_TRY(Cx s1, complex_sqrt(1.0 + y, -x));
  QZ_TRY(Cx s2, complex_sqrt(1.0 - y, x));
  return Cx{std::asinh(s1.re * s2.im - s1.im * s2.re), std::atan2(y, s1.re * s2.re - s1.im * s2.im)};
}

CxRes complex_acosh(double x, double y) {
  if (auto e = refuse_non_finite("acosh", x, y)) return *e;
  if (std::fabs(x) > kLarge || std::fabs(y) > kLarge) {
    return Cx{std::log(std::hypot(x / 2.0, y / 2.0)) + kTwoLn2, std::atan2(y, x)};
  }
  QZ_TRY(Cx s1, complex_sqrt(x - 1.0, y));
  QZ_TRY(Cx s2, complex_sqrt(x + 1.0, y));
  return Cx{std::asinh(s1.re * s2.re + s1.im * s2.im), 2.0 * std::atan2(s1.im, s2.re)};
}

CxRes complex_atanh(double x, double y) {
  if (auto e = refuse_non_finite("atanh", x, y)) return *e;
  // atanh is odd, so a negative real part is reflected to x > 0 and the result negated; -0.0 does
  // not take this branch.
  if (x < 0.0) {
    QZ_TRY(Cx r, complex_atanh(-x, -y));
    return Cx{-r.re, -r.im};
  }
  double v = std::fabs(y);
  // With a part above kSqrtLarge, the real part is x/|z|^2, computed as x/4/h/h with h = |z|/2.
  // The imaginary part is pi/2 with the sign of y.
  if (x > kSqrtLarge || v > kSqrtLarge) {
    double h = std::hypot(x / 2.0, y / 2.0);
    return Cx{x / 4.0 / h / h, std::copysign(kHalfPi, y)};
  }
  // At x = 1 with |y| below kSqrtMin, a separate formula in the square root of |y| is used; y = 0
  // is the pole at 1 and a domain error.
  if (x == 1.0 && v < kSqrtMin) {
    if (y == 0.0) return domain_error();
    return Cx{-std::log(std::sqrt(v) / std::sqrt(std::hypot(v, 2.0))),
              std::copysign(std::fabs(std::atan2(2.0, -v) / 2.0), y)};
  }
  // In the general case, the real part is log1p of 4x over |1 - z|^2, divided by 4, and the
  // imaginary part is half an angle taken with atan2.
  return Cx{std::log1p(4.0 * x / ((1.0 - x) * (1.0 - x) + y * y)) / 4.0,
            -std::atan2(-2.0 * y, (1.0 - x) * (1.0 + x) - y * y) / 2.0};
}

// The modulus for polar: an infinite part wins over a NaN one.
Res<double> complex_abs(double re, double im) {
  const double parts[2] = {re, im};
  double r = vector_norm(parts);
  // Only finite parts turn an infinite modulus into an overflow. An infinite part gives inf even
  // next to a NaN, because vector_norm tests infinity first.
  if (std::isinf(r) && std::isfinite(re) && std::isfinite(im)) return PyError::overflow();
  return r;
}

// f(i z) turned back: the kernel of the hyperbolic twin at (-im, re), result (s.im, -s.re).
CxRes rotated(CxRes (*kernel)(double, double), double x, double y) {
  // sin, tan, asin and atan use f(z) = -i·g(iz), with g the hyperbolic twin. iz is (-y, x), and
  // -i·(a + bi) = b - ai.
  QZ_TRY(Cx s, kernel(-y, x));
  return Cx{s.im, -s.re};
}

CxRes complex_cosh(double x, double y) { return complex_cosh_sinh(false, x, y); }
CxRes complex_sinh(double x, double y) { return complex_cosh_sinh(true, x, y); }

PyResult complex_value(CxRes r) {
  if (!r) return std::move(r).error();
  return PyValue::complex(r->re, r->im);
}

enum class CFn : uint8_t {
  Acos, Acosh, Asin, Asinh, Atan, Atanh, Cos, Cosh, Exp, Isfinite, Isnan, Log, Log10, Phase,
  Polar, Sin, Sinh, Sqrt, Tan, Tanh
};
constexpr std::array<NamedFn<CFn>, 20> kComplexFunctions = {{
    {"acos", CFn::Acos}, {"acosh", CFn::Acosh}, {"asin", CFn::Asin},         {"asinh", CFn::Asinh},
    {"atan", CFn::Atan}, {"atanh", CFn::Atanh}, {"cos", CFn::Cos},           {"cosh", CFn::Cosh},
    {"exp", CFn::Exp},   {"isfinite", CFn::Isfinite}, {"isnan", CFn::Isnan}, {"log", CFn::Log},
    {"log10", CFn::Log10}, {"phase", CFn::Phase}, {"polar", CFn::Polar},     {"sin", CFn::Sin},
    {"sinh", CFn::Sinh}, {"sqrt", CFn::Sqrt},   {"tan", CFn::Tan},           {"tanh", CFn::Tanh},
}};
static_assert(sorted_by_name(kComplexFunctions));

}  // namespace

PyResult cmath_call(std::string_view name, const PyValue& arg) {
  std::optional<CFn> fn = find_by_name(kComplexFunctions, name);
  // An unknown name is refused before the argument is converted.
  if (!fn) return PyError::unsupported("cmath." + std::string(name));
  auto z = value_to_complex(arg);
  if (!z) return PyError::type("unsupported operand for " + std::string(name));
  const auto [x, y] = *z;
  switch (*fn) {
    case CFn::Exp: return complex_value(complex_exp(x, y));
    case CFn::Log: return complex_value(complex_log(x, y));
    case CFn::Log10: {
      // log10 z = log z / ln 10, applied to both parts.
      QZ_TRY(Cx r, complex_log(x, y));
      return PyValue::complex(r.re / kLn10, r.im / kLn10);
    }
    case CFn::Sqrt: return complex_value(complex_sqrt(x, y));
    // cos z = cosh(iz), with iz = (-y, x).
    case CFn::Cos: return complex_value(complex_cosh(-y, x));
    case CFn::Sin: return complex_value(rotated(complex_sinh, x, y));
    case CFn::Tan: return complex_value(rotated(complex_tanh, x, y));
    case CFn::Cosh: return complex_value(complex_cosh(x, y));
    case CFn::Sinh: return complex_value(complex_sinh(x, y));
    case CFn::Tanh: return complex_value(complex_tanh(x, y));
    case CFn::Acos: return complex_value(complex_acos(x, y));
    case CFn::Asin: return complex_value(rotated(complex_asinh, x, y));
    case CFn::Atan: return complex_value(rotated(complex_atanh, x, y));
    case CFn::Acosh: return complex_value(complex_acosh(x, y));
    case CFn::Asinh: return complex_value(complex_asinh(x, y));
    case CFn::Atanh: return complex_value(complex_atanh(x, y));
    // As math.atan2: CPython's cmath.phase raises OverflowError where the angle underflows.
    case CFn::Phase: return PyValue::flt(std::atan2(y, x));
    case CFn::Polar: {
      QZ_TRY(double r, complex_abs(x, y));
      return PyValue::tuple({PyValue::flt(r), PyValue::flt(std::atan2(y, x))});
    }
    // A NaN in either part makes the value NaN, while finite needs both parts finite.
    case CFn::Isnan: return PyValue::boolean(std::isnan(x) || std::isnan(y));
    case CFn::Isfinite: return PyValue::boolean(std::isfinite(x) && std::isfinite(y));
  }
  return PyError::unsupported("cmath." + std::string(name));  // not reached
}

}  // namespace qz
