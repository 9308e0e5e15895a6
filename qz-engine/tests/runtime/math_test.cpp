// The math and cmath modules.
#include "qz/runtime/math.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace qz {
namespace {

// Short builders keep each table row on one line; the case values below are made through these or
// through the value constructors they wrap.
PyValue I(int64_t i) { return PyValue::integer(i); }
PyValue F(double d) { return PyValue::flt(d); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue S(const char* s) { return PyValue::str(s); }
// Computes base**exp exactly in GMP before converting, so arguments far beyond the double range
// can be built, for example Pow(2, 1024), whose conversion to a double would overflow.
PyValue Pow(unsigned long base, unsigned long exp) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), base, exp);
  return value_from_bigint(z);
}
// Negates through the big integer view of the value; used here only on Pow results such as
// -(10**400).
PyValue Neg(const PyValue& v) { return value_from_bigint(-v.bigint()); }
// An mpq_class built from two integers is not reduced on its own, so canonicalize brings it to
// lowest terms with a positive denominator before the fraction value is made; 4/2 would become
// 2/1.
PyValue Frac(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return PyValue::fraction(q);
}
// An empty braces list gives an empty float list, which the fsum edge cases use.
PyValue FloatList(std::initializer_list<double> xs) { return value_new_float_list(std::vector<double>(xs)); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Stricter than ==: two NaNs count as equal whatever their bits, and 0.0 against -0.0 fails
// because == holds but the sign bits differ. The sign of a NaN is not compared.
bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Results are compared with these by ==, so the error kind and its text must both match.
const PyError kDomain = PyError::value("math domain error");
const PyError kBeyond64 = PyError::unsupported("an integer beyond 64 bits");
// The limits a result passes, named: its size in bits, or the number of factors of a product.
const PyError kIntLimit = PyError::unsupported("an integer beyond the limit of 4194304 bits");
// factorial(200000) passes and factorial(200001) gets this error, so the limit admits exactly
// 200000 factors.
const PyError kFactorLimit = PyError::unsupported("a product beyond the limit of 200000 factors");

// What a grid row expects: a float, the math domain error, or the overflow error.
enum class Outcome { Ok, Domain, Range };

// A float result, or the error kind the outcome names.
::testing::AssertionResult float_outcome(const PyResult& r, Outcome o, double expected) {
  // For Domain and Range the expected double is ignored; callers pass 0.0 there.
  switch (o) {
    case Outcome::Ok:
      // The error check comes before any dereference, and the kind check below rejects an integer
      // result even when it equals the expected number.
      if (!r) return ::testing::AssertionFailure() << "error " << r.error().debug();
      if (!r->is(ValueKind::Float)) return ::testing::AssertionFailure() << "not a float: " << value_repr(*r);
      if (!same_double(r->as_float(), expected)) {
        return ::testing::AssertionFailure() << value_repr(*r) << " instead of " << value_repr(F(expected));
      }
      return ::testing::AssertionSuccess();
    case Outcome::Domain:
      // A successful result fails this case, and so does an error of another kind or text.
      if (r || r.error() != kDomain) return ::testing::AssertionFailure() << "no domain error";
      return ::testing::AssertionSuccess();
    case Outcome::Range:
      if (r || r.error() != PyError::overflow()) return ::testing::AssertionFailure() << "no overflow";
      return ::testing::AssertionSuccess();
  }
  // Reached only if o holds a value outside the three enumerators, which counts as a failure.
  return ::testing::AssertionFailure();
}

// The repr of a value, or "error " with the error's debug text, so one expected string can name
// either.
std::string repr_or_error(const PyResult& r) { return r ? value_repr(*r) : "error " + r.error().debug(); }

// Each row of the included table names a function, a float argument, the expected outcome, and the
// expected double when the outcome is Ok.
TEST(MathCall, AgreesWithPythonOverAGrid) {
  struct Case {
    const char* name;
    double x;
    Outcome outcome;
    double expected;
  } cases[] = {
#include "math_cases.inc"
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(float_outcome(math_call(c.name, F(c.x)), c.outcome, c.expected)) << c.name << "(" << c.x << ")";
  }
}

// Rows compare reprs, so the int "2" differs from the float "2.0". Rounding functions return
// integers and round fractions exactly: floor(-7/2) is -4, ceil(-7/2) is -3, and trunc(-7/2) is
// -3, toward zero. ceil(-0.0) gives the integer 0 without a sign, while sqrt(-0.0) keeps -0.0.
// log2 and log10 of integers past the double range still give exact values such as 2000.0.
TEST(MathCall, ExactPathsAndRounding) {
  struct Case {
    const char* name;
    PyValue x;
    std::string repr;
  } cases[] = {
      {"floor", F(2.5), "2"}, {"ceil", F(-2.5), "-2"}, {"trunc", F(-2.7), "-2"}, {"floor", F(-0.5), "-1"},
      {"floor", Frac(-7, 2), "-4"}, {"ceil", Frac(-7, 2), "-3"}, {"trunc", Frac(-7, 2), "-3"},
      {"ceil", Frac(7, 2), "4"}, {"floor", Frac(4, 1), "4"},
      {"floor", Pow(10, 30), "1000000000000000000000000000000"},
      {"ceil", Neg(Pow(2, 3000)), value_repr(Neg(Pow(2, 3000)))},
      {"floor", F(1e300), mpz_class(1e300).get_str()},
      {"trunc", I(INT64_MIN), "-9223372036854775808"}, {"floor", B(true), "1"},
      {"ceil", F(-0.0), "0"},
      {"isnan", F(kNaN), "True"}, {"isinf", F(-kInf), "True"}, {"isfinite", F(kInf), "False"},
      {"isfinite", I(3), "True"}, {"isnan", Frac(1, 3), "False"},
      {"sqrt", F(-0.0), "-0.0"}, {"sqrt", Frac(1, 4), "0.5"}, {"sqrt", I(16), "4.0"},
      {"log", F(kNaN), "nan"}, {"log", F(kInf), "inf"}, {"exp", F(-kInf), "0.0"}, {"exp", F(kInf), "inf"},
      {"exp", F(kNaN), "nan"}, {"acosh", F(kNaN), "nan"}, {"atanh", F(kNaN), "nan"},
      {"gamma", I(5), "24.0"}, {"lgamma", I(1), "0.0"}, {"lgamma", I(2), "0.0"},
      {"fabs", B(true), "1.0"}, {"radians", I(180), "3.141592653589793"}, {"degrees", F(1.0), "57.29577951308232"},
      {"log2", Pow(2, 2000), "2000.0"}, {"log10", Pow(10, 300), "300.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repr_or_error(math_call(c.name, c.x)), c.repr) << c.name << "(" << value_repr(c.x) << ")";
  }
  // The digits above do not fix the kind; this checks that floor(1e300) yields a big integer
  // value.
  EXPECT_TRUE(math_call("floor", F(1e300))->is(ValueKind::BigInt));
  PyValue big = Pow(10, 30);
  // trunc of an integer hands back the same object rather than a new big integer.
  EXPECT_TRUE(math_call("trunc", big)->same_object(big));
  // Gamma at this negative half-integer is tiny: the result must be nonzero and below 1e-250 in
  // magnitude, so it has not underflowed to zero.
  double g = math_call("gamma", F(-150.5))->as_float();
  EXPECT_NE(g, 0.0);
  EXPECT_LT(std::fabs(g), 1e-250);
  // Further out the magnitude underflows, and the result keeps its negative sign as -0.0, which
  // same_double tells apart from 0.0.
  EXPECT_TRUE(same_double(math_call("gamma", F(-300.5))->as_float(), -0.0));
}

// Each included row gives a function name, a base and an exponent for the integer base**exp, and
// the expected double, so arguments past the double range go through the integer logarithm path.
TEST(MathCall, HugeIntegerLogarithms) {
  struct Case {
    const char* name;
    unsigned long base, exp;
    double expected;
  } cases[] = {
#include "math_huge_log_cases.inc"
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(float_outcome(math_call(c.name, Pow(c.base, c.exp)), Outcome::Ok, c.expected))
        << c.name << "(" << c.base << "**" << c.exp << ")";
  }
  // 2^1024 - 1 rounds to no finite double: the integer path gives 1024 bits.
  PyValue just_below = value_from_bigint(Pow(2, 1024).bigint() - 1);
  // float_outcome with Ok demands a Float, so an overflow error from converting the argument fails
  // this check.
  EXPECT_TRUE(float_outcome(math_call("log2", just_below), Outcome::Ok, 1024.0));
}

// Each row must fail with exactly the listed error. log and log10 of -(10**400) report the domain
// error rather than an overflow from converting it. Names are matched case by case, and an empty
// name gives "math.". pow, cbrt and fsum are refused through math_call, and a complex argument
// counts as no number.
TEST(MathCall, Errors) {
  struct Case {
    const char* name;
    PyValue x;
    PyError error;
  } cases[] = {
      {"floor", F(kNaN), PyError::value("cannot convert float NaN to integer")},
      {"trunc", F(kNaN), PyError::value("cannot convert float NaN to integer")},
      {"floor", F(kInf), PyError::overflow()}, {"ceil", F(-kInf), PyError::overflow()},
      {"log", I(0), kDomain}, {"log", I(-1), kDomain}, {"log2", F(-0.0), kDomain},
      {"log", Neg(Pow(10, 400)), kDomain}, {"log10", Neg(Pow(10, 400)), kDomain},
      {"log", Neg(Pow(10, 30)), kDomain}, {"log1p", I(-1), kDomain}, {"sqrt", F(-1e-300), kDomain},
      {"asin", F(kNaN), kDomain}, {"acos", F(1.0000000000000002), kDomain}, {"atanh", I(1), kDomain},
      {"atanh", I(-1), kDomain}, {"acosh", F(0.5), kDomain},
      {"sin", F(kInf), kDomain}, {"cos", F(-kInf), kDomain}, {"tan", F(kInf), kDomain},
      {"exp", I(1000), PyError::overflow()}, {"expm1", I(710), PyError::overflow()},
      {"sinh", I(-1000), PyError::overflow()}, {"cosh", I(1000), PyError::overflow()},
      {"gamma", I(0), kDomain}, {"gamma", I(-2), kDomain}, {"gamma", F(-kInf), kDomain},
      {"gamma", I(172), PyError::overflow()}, {"lgamma", I(0), kDomain}, {"lgamma", I(-3), kDomain},
      {"pow", F(2.0), PyError::unsupported("math.pow")}, {"cbrt", I(8), PyError::unsupported("math.cbrt")},
      {"fsum", F(1.0), PyError::unsupported("math.fsum")}, {"", F(1.0), PyError::unsupported("math.")},
      {"Sqrt", F(1.0), PyError::unsupported("math.Sqrt")},
      {"sqrt", S("4"), PyError::type("a number is required")},
      {"floor", PyValue::complex(1, 0), PyError::type("a number is required")},
      {"exp", Pow(2, 1024), PyError::overflow()},  // the conversion of the argument overflows
  };
  for (const auto& c : cases) {
    PyResult r = math_call(c.name, c.x);
    // The value is dereferenced for the message only when the assertion fails, which is when the
    // call succeeded.
    ASSERT_FALSE(r.ok()) << c.name << "(" << value_repr(c.x) << ") gave " << value_repr(*r);
    EXPECT_EQ(r.error(), c.error) << c.name << "(" << value_repr(c.x) << ")";
  }
}

// The direct entries take and return doubles. Infinity maps to itself and NaN to NaN, while -inf
// and -0.0 both give the domain error.
TEST(Gamma, DirectEntries) {
  EXPECT_EQ(*math_gamma(kInf), kInf);
  EXPECT_TRUE(std::isnan(*math_gamma(kNaN)));
  EXPECT_EQ(math_gamma(-kInf).error(), kDomain);
  EXPECT_EQ(math_gamma(-0.0).error(), kDomain);
  for (int n = 1; n <= 23; ++n) {  // the table holds the nearest doubles of (n-1)!
    mpz_class f;
    mpz_fac_ui(f.get_mpz_t(), static_cast<unsigned long>(n - 1));
    // bigint_to_double of the exact factorial gives the double the entry must equal, for 0!
    // through 22!.
    EXPECT_EQ(*math_gamma(n), bigint_to_double(f)) << n;
  }
  // Near zero, gamma(x) is about 1/x, and for 1e-300 the test demands exactly the double 1.0 /
  // 1e-300.
  EXPECT_EQ(*math_gamma(1e-300), 1.0 / 1e-300);
  // For the smallest subnormal double, 1/x exceeds the largest finite double, so the result is an
  // overflow error rather than infinity.
  EXPECT_EQ(math_gamma(5e-324).error(), PyError::overflow());
  EXPECT_EQ(*math_lgamma(-kInf), kInf);
  // For a tiny x, lgamma(x) equals -log(x) to double precision, about 690.8 for 1e-300.
  EXPECT_EQ(*math_lgamma(1e-300), -std::log(1e-300));
  EXPECT_EQ(math_lgamma(-1.0).error(), kDomain);
  // lgamma(1e308) is roughly 1e308 times 709, past the double range, so it reports overflow.
  EXPECT_EQ(math_lgamma(1e308).error(), PyError::overflow());
}

// Doubles and what a function of all of them gives.
struct DoublesCase {
  // Fed to the function as a float list for fsum, or as a span for vector_norm.
  std::vector<double> values;
  // Compared through same_double, so signed zeros and NaN count.
  double expected;
};

// Each included row is a list of doubles with Python's correctly rounded sum.
TEST(Fsum, AgreesWithPython) {
  const DoublesCase cases[] = {
#include "math_fsum_cases.inc"
  };
  for (const auto& c : cases) {
    PyResult r = math_fsum(value_new_float_list(c.values));
    EXPECT_TRUE(float_outcome(r, Outcome::Ok, c.expected)) << c.values.size() << " items";
  }
}

// The empty sum is 0.0, a lone -0.0 stays -0.0, and inf with -inf gives NaN. For 1e-16, 1.0 and
// 1e16, the exact total lies just above the midpoint of the neighbouring doubles 1e16 and 1e16+2,
// so it rounds to 1e16+2. Any iterable of numbers counts: a tuple with a fraction and True sums to
// 2.5, and a dict contributes its keys.
TEST(Fsum, EdgeCases) {
  struct Case {
    PyValue items;
    double expected;
  } cases[] = {
      {FloatList({}), 0.0}, {FloatList({-0.0}), -0.0}, {FloatList({kInf, 1.0}), kInf},
      {FloatList({kInf}), kInf}, {FloatList({kNaN, 1.0}), kNaN}, {FloatList({kInf, -kInf}), kNaN},
      {FloatList({1e-16, 1.0, 1e16}), 1e16 + 2.0},
      {PyValue::tuple({I(1), Frac(1, 2), B(true)}), 2.5}, {PyValue::set({I(3), I(4)}), 7.0},
      {PyValue::dict({{I(2), S("a")}}), 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(float_outcome(math_fsum(c.items), Outcome::Ok, c.expected)) << value_repr(c.items);
  }
  // A non-number item ends the sum with a type error, even after a valid item.
  EXPECT_EQ(math_fsum(PyValue::list({I(1), S("x")})).error(), PyError::type("a number is required"));
  EXPECT_EQ(math_fsum(I(5)).error(), PyError::type("object is not iterable"));
  // Two finite items whose sum exceeds the double range give an overflow error rather than inf.
  EXPECT_EQ(math_fsum(FloatList({1e308, 1e308})).error(), PyError::overflow());
}

// Each included row gives x, y and Python's hypot of the two floats.
TEST(Hypot, AgreesWithPython) {
  struct Case {
    double x, y, expected;
  } cases[] = {
#include "math_hypot_cases.inc"
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(float_outcome(math_hypot(F(c.x), F(c.y)), Outcome::Ok, c.expected)) << c.x << ", " << c.y;
  }
  // Integer and fraction arguments are converted first: 3 and 4/1 give exactly 5.0.
  EXPECT_EQ(math_hypot(I(3), Frac(4, 1))->as_float(), 5.0);
  EXPECT_EQ(math_hypot(I(3), S("4")).error(), PyError::type("a number is required"));
  // With an argument too large for a double and a string, the overflow is reported, so the first
  // argument is converted before the second is checked.
  EXPECT_EQ(math_hypot(Pow(2, 1024), S("4")).error(), PyError::overflow());
}

// Each included row holds the values and the expected norm, compared through same_double.
TEST(VectorNorm, AgreesWithPythonForSeveralValues) {
  const DoublesCase cases[] = {
#include "math_norm_cases.inc"
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(same_double(vector_norm(c.values), c.expected)) << c.values.size() << " values";
  }
  // The kernel on magnitudes: the maximum and the NaN flag come from the caller.
  const double mags[] = {3.0, 4.0};
  // With the caller's maximum of 4, the kernel gives sqrt(3*3 + 4*4) = 5.
  EXPECT_EQ(vector_norm(mags, 4.0, false), 5.0);
  EXPECT_TRUE(std::isnan(vector_norm(mags, 4.0, true)));
  // An infinite maximum gives inf even with the NaN flag set, so infinity wins over NaN.
  EXPECT_EQ(vector_norm(mags, kInf, true), kInf);
  // A one-element span returns that magnitude, 3.0.
  EXPECT_EQ(vector_norm(std::span<const double>(mags, 1), 3.0, false), 3.0);
}

// atan2(0.0, -0.0) picks pi from the sign of the zero. copysign reads the sign bit of its second
// argument: the integer 0 counts as positive, -0.0 as negative, and a NaN takes the sign it is
// given.
TEST(TwoArguments, Atan2AndCopysign) {
  EXPECT_EQ(math_atan2(F(0.0), F(-0.0))->as_float(), 3.141592653589793);
  EXPECT_EQ(math_atan2(I(1), I(1))->as_float(), 0.7853981633974483);
  EXPECT_EQ(math_atan2(S("1"), I(1)).error(), PyError::type("a number is required"));
  EXPECT_TRUE(same_double(math_copysign(I(3), F(-0.0))->as_float(), -3.0));
  EXPECT_TRUE(same_double(math_copysign(F(-2.0), I(0))->as_float(), 2.0));
  EXPECT_TRUE(std::signbit(math_copysign(F(kNaN), I(-1))->as_float()));
  EXPECT_FALSE(std::signbit(math_copysign(F(-kNaN), I(1))->as_float()));
  EXPECT_EQ(math_copysign(I(1), PyValue::none()).error(), PyError::type("a number is required"));
}

// Checks comb and perm against GMP for every n up to 70 and every k up to n+1; k = n+1 covers the
// zero results when k exceeds n.
TEST(Integers, CombAndPermAgreeWithExactArithmetic) {
  for (int64_t n = 0; n <= 70; ++n) {
    for (int64_t k = 0; k <= n + 1; ++k) {
      // perm stays 0 when k > n, since the factorial quotient below is skipped.
      mpz_class comb, perm = 0;
      mpz_bin_uiui(comb.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(k));
      if (k <= n) {
        mpz_class a, b;
        mpz_fac_ui(a.get_mpz_t(), static_cast<unsigned long>(n));
        mpz_fac_ui(b.get_mpz_t(), static_cast<unsigned long>(n - k));
        // n! / (n-k)! counts the ordered picks; the division is exact.
        perm = a / b;
      }
      EXPECT_EQ(value_repr(*math_comb(I(n), I(k))), comb.get_str()) << n << " " << k;
      EXPECT_EQ(value_repr(*math_perm(I(n), I(k))), perm.get_str()) << n << " " << k;
    }
  }
  // 3037000499 is isqrt(INT64_MAX), as tested below, so 3037000499 and 3037000500 straddle the
  // square root of INT64_MAX. For {INT64_MAX - 1, INT64_MAX - 3}, n-k is 2, so the expected value
  // is taken with k = 2.
  struct Big {
    int64_t n, k;
  } bigs[] = {{100, 50}, {1000, 3}, {INT64_MAX, 1}, {INT64_MAX, 2}, {INT64_MAX - 1, INT64_MAX - 3},
              {4611686018427387904, 3}, {3037000499, 2}, {3037000500, 2}, {67, 33}, {68, 34}, {10000, 5000}};
  for (const auto& c : bigs) {
    mpz_class expected;
    // n reaches GMP through its decimal text, so the whole 64-bit value arrives whatever the width
    // of unsigned long. k is replaced by min(k, n-k), which gives the same binomial in fewer
    // steps.
    mpz_bin_ui(expected.get_mpz_t(), mpz_class(std::to_string(c.n)).get_mpz_t(), static_cast<unsigned long>(std::min(c.k, c.n - c.k)));
    PyResult r = math_comb(I(c.n), I(c.k));
    ASSERT_TRUE(r.ok()) << c.n << " " << c.k;
    EXPECT_EQ(value_repr(*r), expected.get_str()) << c.n << " " << c.k;
  }
  // INT64_MAX * (INT64_MAX - 1), well past 64 bits.
  EXPECT_EQ(value_repr(*math_perm(I(INT64_MAX), I(2))), "85070591730234615838173535747377725442");
  // Bools are taken as the integers 0 and 1.
  EXPECT_EQ(value_repr(*math_comb(B(true), B(true))), "1");
}

TEST(Integers, Factorial) {
  // 20! fits in int64 and 21! does not, which the kind checks below rely on.
  for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 20ul, 21ul, 170ul, 1000ul}) {
    mpz_class f;
    mpz_fac_ui(f.get_mpz_t(), n);
    EXPECT_EQ(value_repr(*math_factorial(I(static_cast<int64_t>(n)))), f.get_str()) << n;
  }
  EXPECT_TRUE(math_factorial(I(20))->is(ValueKind::Int));
  EXPECT_TRUE(math_factorial(I(21))->is(ValueKind::BigInt));
  // 200000 is the largest count of factors kFactorLimit admits, so this must succeed and match GMP
  // exactly.
  PyResult largest = math_factorial(I(200000));
  ASSERT_TRUE(largest.ok());
  mpz_class f;
  mpz_fac_ui(f.get_mpz_t(), 200000);
  EXPECT_EQ(largest->bigint(), f);
}

// Every call runs while the table is built, before any check. gcd(INT64_MIN, 0) is 2**63, which
// does not fit in int64, and gcd(2**100, 6**50) is 2**50. With no arguments gcd gives 0 and lcm
// gives 1, and any 0 makes lcm 0. A name other than "gcd" computes lcm: 3, True and 2**64 give 3 *
// 2**64. isqrt rounds down, so 10 and 15 give 3.
TEST(Integers, GcdLcmIsqrt) {
  struct Case {
    PyResult r;
    const char* repr;
  } cases[] = {
      {math_gcd(I(-4), I(6)), "2"}, {math_gcd(I(0), I(0)), "0"}, {math_gcd(I(0), I(-7)), "7"},
      {math_gcd(B(true), I(10)), "1"}, {math_gcd(I(INT64_MIN), I(0)), "9223372036854775808"},
      {math_gcd(Pow(2, 100), Pow(6, 50)), "1125899906842624"},
      {math_gcd_lcm("gcd", {}), "0"}, {math_gcd_lcm("lcm", {}), "1"},
      {math_gcd_lcm("lcm", std::vector<PyValue>{I(4), I(0), I(6)}), "0"},
      {math_gcd_lcm("lcm", std::vector<PyValue>{I(4), I(-6)}), "12"},
      {math_gcd_lcm("gcd", std::vector<PyValue>{I(-4), I(6)}), "2"},
      {math_gcd_lcm("gcd", std::vector<PyValue>{I(-5)}), "5"},
      {math_gcd_lcm("anything", std::vector<PyValue>{I(3), B(true), Pow(2, 64)}), "55340232221128654848"},
      {math_isqrt(I(10)), "3"}, {math_isqrt(I(0)), "0"}, {math_isqrt(B(true)), "1"},
      {math_isqrt(I(INT64_MAX)), "3037000499"}, {math_isqrt(I(15)), "3"}, {math_isqrt(I(16)), "4"},
      {math_isqrt(Pow(10, 41)), "316227766016837933199"},
  };
  for (const auto& c : cases) EXPECT_EQ(repr_or_error(c.r), c.repr);
}

// For perm(300000, 200001) the product has 200001 factors, one over the factor limit. comb and
// perm of 4611686018427387904 with k = 100000 hit the bit limit instead. factorial refuses bools,
// floats and integers beyond 64 bits with one type error.
TEST(Integers, Errors) {
  const PyError required = PyError::type("an integer is required");
  PyValue huge_power = Pow(2, 4194303);  // 4194304 bits: at the limit
  struct Case {
    PyResult r;
    PyError error;
  } cases[] = {
      {math_comb(I(-1), I(2)), PyError::value("n must be a non-negative integer")},
      {math_comb(I(5), I(-1)), PyError::value("k must be a non-negative integer")},
      {math_perm(I(-1), I(-1)), PyError::value("n must be a non-negative integer")},
      {math_comb(Pow(2, 70), I(2)), kBeyond64}, {math_perm(I(2), Pow(2, 70)), kBeyond64},
      {math_comb(F(5.0), I(2)), required}, {math_perm(I(5), Frac(1, 1)), required},
      {math_comb(S("5"), Pow(2, 70)), required},  // n is read before k
      {math_comb(I(-1), F(1.0)), required},        // the kinds before the signs
      {math_comb(I(1000000), I(500000)), kFactorLimit},
      {math_comb(I(4611686018427387904), I(100000)), kIntLimit},
      {math_perm(I(300000), I(200001)), kFactorLimit},
      {math_perm(I(4611686018427387904), I(100000)), kIntLimit},
      {math_factorial(I(200001)), kFactorLimit},
      {math_factorial(I(-1)), PyError::value("factorial() not defined for negative values")},
      {math_factorial(B(true)), PyError::type("factorial() only accepts integral values")},
      {math_factorial(F(5.0)), PyError::type("factorial() only accepts integral values")},
      {math_factorial(Pow(2, 70)), PyError::type("factorial() only accepts integral values")},
      {math_gcd(F(2.0), I(4)), required}, {math_gcd(I(4), S("2")), required},
      {math_gcd_lcm("gcd", std::vector<PyValue>{I(2), F(2.0)}),
       PyError::type("'float' object cannot be interpreted as an integer")},
      {math_gcd_lcm("lcm", std::vector<PyValue>{PyValue::none()}),
       PyError::type("'NoneType' object cannot be interpreted as an integer")},
      {math_gcd_lcm("lcm", std::vector<PyValue>{huge_power, I(3)}), kIntLimit},
      {math_gcd_lcm("lcm", std::vector<PyValue>{huge_power, I(3), I(0)}), kIntLimit},  // refused at once
      {math_isqrt(I(-1)), PyError::value("isqrt() argument must be nonnegative")},
      {math_isqrt(Neg(Pow(2, 70))), PyError::value("isqrt() argument must be nonnegative")},
      {math_isqrt(F(2.0)), required},
  };
  for (const auto& c : cases) {
    // The result is dereferenced for the message only when it succeeded where an error was
    // expected.
    ASSERT_FALSE(c.r.ok()) << value_repr(*c.r);
    EXPECT_EQ(c.r.error(), c.error) << c.error.debug();
  }
  // 2 already divides 2**4194303, so this lcm equals huge_power and stays at 4194304 bits, within
  // the limit; with 3 the product grows past it.
  EXPECT_TRUE(math_gcd_lcm("lcm", std::vector<PyValue>{huge_power, I(2)}).ok());
}

// ---- cmath ----

TEST(Cmath, AgreesWithPythonOverAGrid) {
  // For an Ok row, a and b are the real and imaginary parts of a complex result, the two items of
  // a tuple result, or the float and 0 for a float result.
  struct Case {
    const char* name;
    double re, im;
    Outcome outcome;
    double a, b;
  } cases[] = {
#include "cmath_cases.inc"
  };
  for (const auto& c : cases) {
    PyResult r = cmath_call(c.name, PyValue::complex(c.re, c.im));
    std::string where = std::string(c.name) + "(" + value_repr(PyValue::complex(c.re, c.im)) + ")";
    // Error rows reuse float_outcome, whose Domain and Range branches ignore the expected double.
    if (c.outcome != Outcome::Ok) {
      EXPECT_TRUE(float_outcome(r, c.outcome, 0.0)) << where;
      continue;
    }
    ASSERT_TRUE(r.ok()) << where << " " << r.error().debug();
    double a = 0, b = 0;
    // phase returns a float and polar a tuple; any other result is read as a complex number.
    if (r->is(ValueKind::Float)) {
      // b stays 0 here, so a row for a float result must give its second value as +0.0 for
      // same_double to pass.
      a = r->as_float();
    } else if (r->is(ValueKind::Tuple)) {
      a = r->items()[0].as_float();
      b = r->items()[1].as_float();
    } else {
      a = r->re();
      b = r->im();
    }
    EXPECT_TRUE(same_double(a, c.a) && same_double(b, c.b))
        << where << " gave " << value_repr(*r) << " instead of " << c.a << ", " << c.b;
  }
}

// Signed zeros matter: cos(0) has imaginary part -0, sqrt(-4 - 0j) gives -2j on the lower side of
// the cut, and sqrt of zeros keeps the sign of the imaginary zero. Integers, fractions and bools
// are taken as complex arguments. tanh(1000) settles at 1+0j without overflow, and polar of
// (1e308, 1e308) keeps a finite magnitude of about 1.414e308.
TEST(Cmath, EdgeCases) {
  struct Case {
    const char* name;
    PyValue z;
    const char* repr;
  } cases[] = {
      {"exp", I(0), "(1+0j)"}, {"log", I(-1), "3.141592653589793j"}, {"log10", I(100), "(2+0j)"},
      {"sqrt", I(-4), "2j"}, {"sqrt", PyValue::complex(-4, -0.0), "-2j"}, {"sqrt", PyValue::complex(0, 0), "0j"},
      {"sqrt", PyValue::complex(0, -0.0), "-0j"}, {"sqrt", PyValue::complex(-0.0, -0.0), "-0j"},
      {"cos", I(0), "(1-0j)"}, {"tanh", I(1000), "(1+0j)"}, {"atan", PyValue::complex(0, 2), "(1.5707963267948966+0.5493061443340549j)"},
      {"phase", I(-1), "3.141592653589793"}, {"phase", PyValue::complex(kNaN, 1), "nan"},
      {"phase", PyValue::complex(-kInf, 0), "3.141592653589793"},
      {"polar", PyValue::complex(3, 4), "(5.0, 0.9272952180016122)"},
      {"polar", PyValue::complex(1e308, 1e308), "(1.4142135623730951e+308, 0.7853981633974483)"},
      {"polar", PyValue::complex(kInf, kNaN), "(inf, nan)"}, {"polar", PyValue::complex(kNaN, -kInf), "(inf, nan)"},
      {"polar", PyValue::complex(kNaN, 1), "(nan, nan)"}, {"polar", I(-2), "(2.0, 3.141592653589793)"},
      {"isnan", PyValue::complex(kNaN, 0), "True"}, {"isnan", PyValue::complex(1, kInf), "False"},
      {"isfinite", PyValue::complex(1, 1), "True"}, {"isfinite", PyValue::complex(1, kInf), "False"},
      {"isfinite", F(kNaN), "False"}, {"sqrt", Frac(1, 4), "(0.5+0j)"}, {"exp", B(false), "(1+0j)"},
      {"atanh", PyValue::complex(1, 1e-300), "(345.73433753938684+0.7853981633974483j)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(repr_or_error(cmath_call(c.name, c.z)), c.repr) << c.name << "(" << value_repr(c.z) << ")";
  }
}

// The name in a refused message is the kernel the call reaches: cos, sin and tan report cosh, sinh
// and tanh, asin and atan report asinh and atanh, and log10 reports log. Unknown names are refused
// before the argument is read, as floor with a string shows. An integer past the double range
// gives a type error here, not overflow. atan at 1j and -1j is a domain error.
TEST(Cmath, Errors) {
  auto refused = [](const char* kernel) {
    return PyError::unsupported(std::string("cmath.") + kernel + " of an infinite or nan argument");
  };
  struct Case {
    const char* name;
    PyValue z;
    PyError error;
  } cases[] = {
      {"isinf", I(1), PyError::unsupported("cmath.isinf")}, {"expm1", I(1), PyError::unsupported("cmath.expm1")},
      {"floor", S("x"), PyError::unsupported("cmath.floor")},
      {"sqrt", S("x"), PyError::type("unsupported operand for sqrt")},
      {"sin", PyValue::none(), PyError::type("unsupported operand for sin")},
      {"log", Pow(2, 1024), PyError::type("unsupported operand for log")},
      {"exp", PyValue::complex(kInf, 0), refused("exp")}, {"exp", F(kNaN), refused("exp")},
      {"log", PyValue::complex(1, -kInf), refused("log")}, {"log10", F(kInf), refused("log")},
      {"sqrt", F(-kInf), refused("sqrt")}, {"cos", PyValue::complex(kInf, 0), refused("cosh")},
      {"sin", PyValue::complex(0, kNaN), refused("sinh")}, {"tan", F(kInf), refused("tanh")},
      {"cosh", F(kInf), refused("cosh")}, {"sinh", F(kInf), refused("sinh")}, {"tanh", F(kNaN), refused("tanh")},
      {"acos", F(kInf), refused("acos")}, {"asin", F(kInf), refused("asinh")},
      {"atan", F(kInf), refused("atanh")}, {"acosh", F(kNaN), refused("acosh")},
      {"asinh", F(kInf), refused("asinh")}, {"atanh", F(-kInf), refused("atanh")},
      {"log", I(0), kDomain}, {"log", PyValue::complex(-0.0, -0.0), kDomain}, {"log10", F(-0.0), kDomain},
      {"atanh", I(1), kDomain}, {"atanh", PyValue::complex(-1, -0.0), kDomain},
      {"atan", PyValue::complex(0, 1), kDomain}, {"atan", PyValue::complex(0, -1), kDomain},
      {"exp", PyValue::complex(1000, 0), PyError::overflow()}, {"cosh", I(1000), PyError::overflow()},
      {"sin", PyValue::complex(0, 1000), PyError::overflow()}, {"cos", PyValue::complex(0, -1000), PyError::overflow()},
      {"polar", PyValue::complex(1.5e308, 1.5e308), PyError::overflow()},
  };
  for (const auto& c : cases) {
    PyResult r = cmath_call(c.name, c.z);
    // The value is dereferenced for the message only when the call succeeded where an error was
    // expected.
    ASSERT_FALSE(r.ok()) << c.name << "(" << value_repr(c.z) << ") gave " << value_repr(*r);
    EXPECT_EQ(r.error(), c.error) << c.name << "(" << value_repr(c.z) << ")";
  }
}

}  // namespace
}  // namespace qz
