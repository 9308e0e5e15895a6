// Multiprecision floats: precision, conversions, rounding, operators, kernels,
// the function table, special functions, polynomial roots and sums.
// Reference values marked "mpmath" come from mpmath 1.3.0 at mp.dps = 30.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qz/multiprecision/mpf.hpp"

namespace qz {
namespace {

// Positive double infinity, for the cases that feed infinite arguments.
const double kInf = std::numeric_limits<double>::infinity();

// Short builders for the runtime values the cases pass around: integer, float, string and list.
PyValue I(int64_t i) { return PyValue::integer(i); }
PyValue F(double d) { return PyValue::flt(d); }
PyValue S(const char* s) { return PyValue::str(s); }
PyValue L(ValueVec v) { return value_new_list(std::move(v)); }

// A number read exactly enough to serve as a reference.
MpNum Ref(const char* text, uint64_t bits = 320) { return mpf_from_decimal(text, bits); }

// Builds an exact sum of powers of two, starting from +0, so bit-level cases can be written as
// exponents: {0, -100} is 1 + 2^-100. Each term is exact, and a sum stays exact while it spans at
// most 256 bits, as every sum in this file does.
MpNum Pow2Sum(std::initializer_list<long> exps, uint64_t bits = 256) {
  MpNum r(bits), t(bits);
  mpfr_set_zero(r.get(), 1);
  for (long e : exps) {
    mpfr_set_ui_2exp(t.get(), 1, e, MPFR_RNDN);
    mpfr_add(r.get(), r.get(), t.get(), MPFR_RNDN);
  }
  return r;
}

// x rounded to exactly `bits` bits.
MpNum Rounded(mpfr_srcptr x, uint64_t bits) {
  // Round-to-nearest with ties to even, the rule that mpf_round is also checked against below.
  MpNum r(bits);
  mpfr_set(r.get(), x, MPFR_RNDN);
  return r;
}

// NaN matches only NaN. Otherwise value and sign must both agree, so +0 and -0 differ. The
// precisions of the two numbers are not compared.
bool SameNumber(const MpNum& a, const MpNum& b) {
  if (mpfr_nan_p(a.get()) || mpfr_nan_p(b.get())) return mpfr_nan_p(a.get()) && mpfr_nan_p(b.get());
  return mpfr_equal_p(a.get(), b.get()) && mpfr_signbit(a.get()) == mpfr_signbit(b.get());
}

// |got - want| <= ulps units in the last place of a p-bit number near want.
::testing::AssertionResult WithinUlps(const MpNum& got, const MpNum& want, uint64_t p, double ulps) {
  MpNum diff(1024);
  mpfr_sub(diff.get(), got.get(), want.get(), MPFR_RNDN);
  mpfr_abs(diff.get(), diff.get(), MPFR_RNDN);
  MpNum bound(64);
  mpfr_set_d(bound.get(), ulps, MPFR_RNDN);
  // One unit in the last place of a p-bit number with MPFR exponent e is 2^(e - p). For want = 1
  // (exponent 1) at p = 103, the bound is ulps · 2^-102.
  mpfr_mul_2si(bound.get(), bound.get(), mpfr_get_exp(want.get()) - static_cast<long>(p), MPFR_RNDN);
  // A NaN difference fails the comparison, so a NaN result never passes.
  if (mpfr_lessequal_p(diff.get(), bound.get())) return ::testing::AssertionSuccess();
  char buf[256];
  mpfr_snprintf(buf, sizeof buf, "got %.45Rg want %.45Rg", got.get(), want.get());
  return ::testing::AssertionFailure() << buf;
}

// The reference points into v, so it must not outlive the value.
const MpNum& AsMpf(const PyValue& v) { return mpf_payload(v); }

// ASSERT_FALSE returns only from this helper, so the test goes on; kind and message are checked
// only when r is an error. The message must match exactly, so "" demands an empty message.
void ExpectError(const PyResult& r, ErrorKind kind, const std::string& message) {
  ASSERT_FALSE(r) << "expected an error, got " << value_repr(*r);
  EXPECT_EQ(r.error().kind, kind) << r.error().debug();
  EXPECT_EQ(r.error().message, message);
}

// Sets a working precision for one test and restores it.
class AtBits {
 public:
  // guard_ is built before this body runs. It therefore captures the precision before the change
  // and puts it back when the AtBits goes out of scope.
  explicit AtBits(uint64_t bits) { mp_set_prec(bits); }

 private:
  MpPrecGuard guard_;
};

// Reads the text through the runtime's mpf constructor at the current working precision; a failed
// call is a non-fatal failure.
PyValue MpfText(const char* text) {
  PyResult r = mpmath_call("mpf", S(text));
  EXPECT_TRUE(r) << text;
  return *r;
}

// ---------------- working precision ----------------

TEST(MpPrecision, DigitsToBits) {
  // The expected bit counts pin the mapping at its edges. Negative and NaN counts clamp to 1 bit,
  // a huge count saturates at UINT64_MAX, and true is taken as a count of its own, giving 7 bits.
  struct Case { PyValue digits; uint64_t bits; } cases[] = {
      {I(30), 103}, {I(15), 53}, {I(0), 3}, {I(-5), 1}, {F(29.9), 100}, {F(1e30), UINT64_MAX},
      {F(std::nan("")), 1}, {PyValue::boolean(true), 7},
  };
  MpPrecGuard guard;
  for (const auto& c : cases) {
    // Reset before each case, so the previous precision that mp_set_dps returns is always 77.
    mp_set_prec(77);
    auto previous = mp_set_dps(c.digits);
    ASSERT_TRUE(previous);
    EXPECT_EQ(*previous, 77u);
    EXPECT_EQ(mp_prec(), c.bits) << value_repr(c.digits);
  }
}

TEST(MpPrecision, RefusedDigitCountLeavesPrecision) {
  MpPrecGuard guard;
  mp_set_prec(90);
  // A digit count given as text is a type error and leaves the precision at 90.
  auto r = mp_set_dps(S("30"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), PyError::type("a number is required"));
  EXPECT_EQ(mp_prec(), 90u);
}

TEST(MpPrecision, EveryThreadStartsAtFiftyThreeAndTheGuardRestores) {
  MpPrecGuard outer;
  auto previous = mp_set_dps(I(30));
  ASSERT_TRUE(previous);
  EXPECT_EQ(*previous, 53u);
  EXPECT_EQ(mp_prec(), 103u);
  uint64_t seen = 0;
  // The new thread reads 53 although this thread is at 103, so the working precision is kept per
  // thread.
  std::thread([&] { seen = mp_prec(); }).join();
  EXPECT_EQ(seen, 53u);
  // The guard inside the lambda must restore 103 even though the call returns an error.
  auto early_exit = [] {
    MpPrecGuard guard;
    mp_set_prec(400);
    return mpmath_call("sqrt", I(-2));  // an error path
  };
  EXPECT_FALSE(early_exit());
  EXPECT_EQ(mp_prec(), 103u);
  // Set back by hand here; outer also restores it when the test ends.
  mp_set_prec(53);
  EXPECT_EQ(mp_prec(), 53u);
}

// ---------------- conversions ----------------

TEST(MpConvert, FloatAtFiftyThreeBitsMpfAbove) {
  // The third is computed at 192 bits, so each conversion below rounds once from a much wider
  // value.
  MpNum third(192);
  mpfr_set_ui(third.get(), 1, MPFR_RNDN);
  mpfr_div_ui(third.get(), third.get(), 3, MPFR_RNDN);
  {
    AtBits bits(53);
    // At exactly 53 bits, the value comes back as a plain float.
    PyValue v = value_from_mpf(third);
    ASSERT_TRUE(v.is(ValueKind::Float));
    EXPECT_EQ(v.as_float(), 0.3333333333333333);
  }
  AtBits bits(54);
  // One bit more and the result stays an mpf, rounded to 54 bits.
  PyValue v = value_from_mpf(third);
  ASSERT_TRUE(v.is(ValueKind::Mpf));
  EXPECT_TRUE(SameNumber(AsMpf(v), Rounded(third.get(), 54)));
}

TEST(MpConvert, MpfConstructor) {
  AtBits bits(103);
  // The mpf constructor accepts blanks around the text; the bare decimal reader refuses them (see
  // the "1 " case below).
  PyValue v = MpfText(" 2.5\n");
  ASSERT_TRUE(v.is(ValueKind::Mpf));
  EXPECT_EQ(mpfr_cmp_d(AsMpf(v).get(), 2.5), 0);
  PyResult inf = mpmath_call("mpf", S("-inf"));
  ASSERT_TRUE(inf && inf->is(ValueKind::Mpf));
  EXPECT_TRUE(mpfr_inf_p(AsMpf(*inf).get()) && mpfr_signbit(AsMpf(*inf).get()));
  // "nan" is refused here, although mpf_from_decimal returns NaN for it, and a rational text is
  // refused outright.
  ExpectError(value_mpf(S("3/4")), ErrorKind::Value, "cannot create mpf from '3/4'");
  ExpectError(value_mpf(S("nan")), ErrorKind::Value, "cannot create mpf from 'nan'");
  ExpectError(value_mpf(PyValue::none()), ErrorKind::Type, "cannot create mpf from this value");
  ExpectError(value_mpf(PyValue::complex(1, 2)), ErrorKind::Type, "cannot create mpf from this value");
  // 0.1 read at 103 bits, not through a double
  PyValue tenth = MpfText("0.1");
  // Read at 103 bits straight from the decimal, not through a double.
  EXPECT_TRUE(SameNumber(AsMpf(tenth), Rounded(Ref("0.1").get(), 103)));
}

TEST(MpConvert, ValueToMpfByKind) {
  AtBits bits(60);
  // A boolean converts as 1.
  auto t = value_to_mpf(PyValue::boolean(true));
  ASSERT_TRUE(t);
  EXPECT_EQ(mpfr_cmp_ui(t->get(), 1), 0);
  // INT64_MAX needs 63 bits, yet it comes back exact at a 60-bit working precision: the conversion
  // keeps 64 bits, as the 10^40 case below shows.
  auto big = value_to_mpf(I(INT64_MAX));
  ASSERT_TRUE(big);
  EXPECT_EQ(mpfr_cmp_si(big->get(), INT64_MAX), 0);
  mpz_class ten40;
  mpz_ui_pow_ui(ten40.get_mpz_t(), 10, 40);
  auto b40 = value_to_mpf(value_from_bigint(ten40));
  ASSERT_TRUE(b40);
  // 10^40 needs more than 64 bits, so it is rounded to 64 and no longer equals the integer.
  EXPECT_TRUE(SameNumber(*b40, Rounded(Ref("1e40").get(), 64)));
  EXPECT_NE(mpfr_cmp_z(b40->get(), ten40.get_mpz_t()), 0);
  mpq_class third(1, 3);
  auto q = value_to_mpf(PyValue::fraction(third));
  ASSERT_TRUE(q);
  // 1/3 is likewise rounded to 64 bits.
  EXPECT_TRUE(SameNumber(*q, Rounded(Ref("0.33333333333333333333333333333333333333333333").get(), 64)));
  auto d = value_to_mpf(F(0.1));
  ASSERT_TRUE(d);
  // A double converts exactly.
  EXPECT_EQ(mpfr_cmp_d(d->get(), 0.1), 0);
  // None, complex, string and list values have no mpf conversion.
  for (const PyValue& v : {PyValue::none(), PyValue::complex(1, 0), S("1"), L({})}) {
    EXPECT_FALSE(value_to_mpf(v)) << value_repr(v);
  }
}

TEST(MpConvert, MpfKeepsItsBitsWhenPrecisionIsLowered) {
  MpPrecGuard guard;
  mp_set_prec(163);
  PyValue v = MpfText("0.1");
  mp_set_prec(103);
  // Converting an existing mpf keeps its 163 bits; it is not rounded to the 103-bit working
  // precision set after it was made.
  auto copy = value_to_mpf(v);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(SameNumber(*copy, Rounded(Ref("0.1").get(), 163)));
  EXPECT_FALSE(SameNumber(*copy, Rounded(Ref("0.1").get(), 103)));
}

TEST(MpConvert, DecimalReader) {
  // The reader never reports an error: text it cannot read comes back as NaN, and no blank is
  // allowed anywhere. Infinities are read in any case, and exponents beyond the range saturate to
  // an infinity or a signed zero.
  struct Case { const char* text; const char* want; } cases[] = {
      {"1.5e3", "1500"},     {".5", "0.5"},       {"5.", "5"},        {"+7", "7"},
      {"-0.25E-2", "-0.0025"}, {"007", "7"},     {"INF", "inf"},     {"-Infinity", "-inf"},
      {"1e999999999999", "inf"}, {"-1e-999999999999", "-0"}, {"0e5", "0"},
      {"", "nan"}, {"e5", "nan"}, {"1e", "nan"}, {"1.2.3", "nan"}, {"3/4", "nan"}, {".", "nan"},
      {"NaN", "nan"}, {"- 1", "nan"}, {"1 ", "nan"},
  };
  for (const auto& c : cases) {
    MpNum got = mpf_from_decimal(c.text, 103);
    std::string want = c.want;
    if (want == "nan") {
      EXPECT_TRUE(mpfr_nan_p(got.get())) << c.text;
    } else if (want == "inf" || want == "-inf") {
      EXPECT_TRUE(mpfr_inf_p(got.get()) && (mpfr_signbit(got.get()) != 0) == (want[0] == '-')) << c.text;
    } else {
      MpNum w(128);
      // want is read at 128 bits, and SameNumber also checks the sign of the "-0" case.
      mpfr_set_str(w.get(), c.want, 10, MPFR_RNDN);
      EXPECT_TRUE(SameNumber(got, w)) << c.text;
    }
  }
}

TEST(MpConvert, ReaderRoundsAtWholeWords) {
  // 1 + 2^-100 survives a 103-bit request (kept at 128 bits) but not a 64-bit one.
  const char* text = "1.0000000000000000000000000000007888609052210118054117285652827862296732064351090230047702789306640625";
  // 1 + 2^-100 needs 101 bits. A 103-bit request rounds up to 128 bits and keeps it; a 64-bit
  // request drops the tail.
  EXPECT_TRUE(SameNumber(mpf_from_decimal(text, 103), Pow2Sum({0, -100})));
  EXPECT_TRUE(SameNumber(mpf_from_decimal(text, 64), Pow2Sum({0})));
}

TEST(MpConvert, RoundToBits) {
  // At 53 bits the last place of 1 is 2^-52, so 2^-53 is exactly half and 2^-60 is below half.
  // 0.1111 in binary at 3 bits is 0.111 plus an exact half with an odd last bit, so it rounds up
  // to 1.
  struct Case { MpNum x; uint64_t bits; MpNum want; } cases[] = {
      {Pow2Sum({0, -60}), 53, Pow2Sum({0})},
      {Pow2Sum({0, -53}), 53, Pow2Sum({0})},              // a tie goes to even
      {Pow2Sum({0, -52, -53}), 53, Pow2Sum({0, -51})},      // a tie with an odd last bit goes up
      {Pow2Sum({0, -53, -54}), 53, Pow2Sum({0, -52})},      // 1 + 3·2^-54
      {Pow2Sum({0, -53, -200}), 53, Pow2Sum({0, -52})},     // sticky bit far below
      {Pow2Sum({-1, -2, -3, -4}), 3, Pow2Sum({0})},         // all ones: next power of two
      {Pow2Sum({0, -60}), 256, Pow2Sum({0, -60})},          // wider than the number: unchanged
  };
  for (auto& c : cases) EXPECT_TRUE(SameNumber(mpf_round(c.x, c.bits), c.want)) << c.bits;
  MpNum nan(64);
  // A fresh MpNum serves as NaN here, and rounding keeps it NaN.
  EXPECT_TRUE(mpfr_nan_p(mpf_round(nan, 10).get()));
  // Rounding up past the largest exponent gives an infinity of the number's sign.
  MpNum top(64);
  {
    mpfr_exp_t emax = mpfr_get_emax();
    // The exponent range is widened only to build the value, and it is put back before mpf_round
    // runs.
    mpfr_set_emax(std::numeric_limits<int32_t>::max());
    mpfr_set_inf(top.get(), 1);
    mpfr_nextbelow(top.get());  // all ones at the largest exponent
    mpfr_neg(top.get(), top.get(), MPFR_RNDN);
    mpfr_set_emax(emax);
  }
  // Ten bits of all ones round up to the next power of two, whose exponent is past the largest, so
  // the result is -inf.
  MpNum r = mpf_round(top, 10);
  EXPECT_TRUE(mpfr_inf_p(r.get()) && mpfr_signbit(r.get()));
}

TEST(MpConvert, NearestDouble) {
  auto f64 = [](const MpNum& x) { return mpf_to_f64(x); };
  // 2^-90 lifts the value just above the tie, so it rounds up to the next double.
  EXPECT_EQ(f64(Pow2Sum({0, -53, -90})), 1.0 + 0x1p-52);  // above the tie
  // An exact tie goes to the even double, 1.
  EXPECT_EQ(f64(Pow2Sum({0, -53})), 1.0);
  MpNum below_two = Pow2Sum({1});
  mpfr_nextbelow(below_two.get());
  // 2 - 2^-255 rounds up across the binade edge to 2.
  EXPECT_EQ(f64(below_two), 2.0);  // into the next binade
  // 2^1024 is past the largest double. Below, 2^-1074 is the smallest subnormal and is kept
  // exactly, while 2^-1076, a quarter of it, rounds to zero.
  EXPECT_EQ(f64(Pow2Sum({1024})), kInf);
  EXPECT_EQ(f64(Pow2Sum({-1074})), 0x1p-1074);
  EXPECT_EQ(f64(Pow2Sum({-1076})), 0.0);
  EXPECT_EQ(f64(Pow2Sum({-1022, -1074})), 0x1p-1022 + 0x1p-1074);
  MpNum negzero(64);
  mpfr_set_zero(negzero.get(), -1);
  // Negative zero converts to +0.0.
  EXPECT_FALSE(std::signbit(f64(negzero)));
  MpNum neg = Pow2Sum({3, -20});
  mpfr_neg(neg.get(), neg.get(), MPFR_RNDN);
  EXPECT_EQ(f64(neg), -(8.0 + 0x1p-20));
  MpNum nan(64);
  EXPECT_TRUE(std::isnan(f64(nan)));
}

// ---------------- operators ----------------

TEST(MpOperators, ApplicabilityAndTypeErrors) {
  AtBits bits(103);
  PyValue x = MpfText("1.5");
  // An empty result means the operation is not handled here: neither operand is an mpf, or a
  // complex takes part, so other rules must answer. A str or None operand instead gives a result
  // that holds a TypeError.
  EXPECT_FALSE(mpf_binary_op(I(1), F(2), "+"));
  EXPECT_FALSE(mpf_binary_op(x, PyValue::complex(1, 1), "+"));
  EXPECT_FALSE(mpf_binary_op(PyValue::complex(1, 1), x, "*"));
  auto r = mpf_binary_op(S("a"), x, "+");
  ASSERT_TRUE(r);
  ExpectError(*r, ErrorKind::Type, "unsupported operand type(s) for +");
  r = mpf_binary_op(x, PyValue::none(), "**");
  ASSERT_TRUE(r);
  ExpectError(*r, ErrorKind::Type, "unsupported operand type(s) for **");
}

TEST(MpOperators, ArithmeticAt103Bits) {
  AtBits bits(103);
  PyValue one = MpfText("1");
  // 1/3 must equal a 192-bit quotient rounded once to 103 bits.
  auto third = mpf_binary_op(one, I(3), "/");
  ASSERT_TRUE(third && *third && (*third)->is(ValueKind::Mpf));
  MpNum q(192);
  mpfr_set_ui(q.get(), 1, MPFR_RNDN);
  mpfr_div_ui(q.get(), q.get(), 3, MPFR_RNDN);
  EXPECT_TRUE(SameNumber(AsMpf(**third), Rounded(q.get(), 103)));

  mpq_class quarter(1, 4);
  // Mixed int, float and fraction operands all give an mpf. A negative base with an integer
  // exponent is allowed, 0 ** 0 is 1 and inf ** -1 is 0; each wanted value is exact at 64 bits.
  struct Case { PyValue a; PyValue b; const char* op; const char* want; } cases[] = {
      {MpfText("1.5"), I(2), "+", "3.5"},
      {F(0.5), MpfText("2"), "-", "-1.5"},
      {MpfText("-1.5"), PyValue::fraction(quarter), "*", "-0.375"},
      {MpfText("-2"), I(3), "**", "-8"},
      {MpfText("2"), I(-2), "**", "0.25"},
      {MpfText("0"), I(0), "**", "1"},
      {MpfText("0"), F(0.5), "**", "0"},
      {MpfText("4"), F(0.5), "**", "2"},
      {MpfText("inf"), I(-1), "**", "0"},
  };
  for (const auto& c : cases) {
    auto r = mpf_binary_op(c.a, c.b, c.op);
    ASSERT_TRUE(r && *r) << c.op;
    ASSERT_TRUE((*r)->is(ValueKind::Mpf));
    MpNum want(64);
    mpfr_set_str(want.get(), c.want, 10, MPFR_RNDN);
    EXPECT_TRUE(SameNumber(AsMpf(**r), want)) << value_repr(c.a) << c.op << value_repr(c.b);
  }
  // An int base with an mpf exponent: √2 must be within half an ulp, that is, correctly rounded.
  auto root2 = mpf_binary_op(I(2), MpfText("0.5"), "**");
  ASSERT_TRUE(root2 && *root2);
  EXPECT_TRUE(WithinUlps(AsMpf(**root2), Ref("1.4142135623730950488016887242096980785696718753769"), 103, 0.5));
}

TEST(MpOperators, Errors) {
  AtBits bits(103);
  // A -0 divisor counts as zero. A float exponent on a base whose sign bit is set is refused, even
  // when the exponent is whole (1e9) or the base is -0. A zero base with any negative exponent,
  // -inf included, divides by zero.
  struct Case { PyValue a; PyValue b; const char* op; ErrorKind kind; const char* message; } cases[] = {
      {MpfText("1"), I(0), "/", ErrorKind::ZeroDivision, ""},
      {MpfText("1"), MpfText("-0"), "/", ErrorKind::ZeroDivision, ""},
      {MpfText("-8"), F(0.5), "**", ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf"},
      {MpfText("-2"), F(1e9), "**", ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf"},
      {MpfText("-0"), F(0.5), "**", ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf"},
      {MpfText("0"), I(-1), "**", ErrorKind::ZeroDivision, ""},
      {MpfText("0"), F(-0.5), "**", ErrorKind::ZeroDivision, ""},
      {MpfText("0"), F(-kInf), "**", ErrorKind::ZeroDivision, ""},
  };
  for (const auto& c : cases) {
    auto r = mpf_binary_op(c.a, c.b, c.op);
    ASSERT_TRUE(r);
    ExpectError(*r, c.kind, c.message);
  }
  // 0 ** inf is 0; 1 / inf follows the library
  auto z = mpf_binary_op(MpfText("0"), F(kInf), "**");
  ASSERT_TRUE(z && *z);
  EXPECT_TRUE(mpfr_zero_p(AsMpf(**z).get()));
  auto small = mpf_binary_op(MpfText("1"), F(kInf), "/");
  ASSERT_TRUE(small && *small);
  EXPECT_TRUE(mpfr_zero_p(AsMpf(**small).get()));
}

TEST(MpOperators, AtFiftyThreeBitsTheResultIsRoundedOnce) {
  MpPrecGuard guard;
  mp_set_prec(128);
  // At 128 bits, a keeps both 2^-53 and 2^-106.
  PyValue a = value_from_mpf(Pow2Sum({-53, -106}));
  mp_set_prec(53);
  // exact 1 + 2^-53 + 2^-106 rounds up; through doubles it would be 1.0
  auto r = mpf_binary_op(I(1), a, "+");
  ASSERT_TRUE(r && *r);
  ASSERT_TRUE((*r)->is(ValueKind::Float));
  // Through doubles, a would first lose 2^-106, an exact half of its last place that ties to even,
  // leaving 2^-53. Then 1 + 2^-53 would be a tie going to 1.0.
  EXPECT_EQ((*r)->as_float(), 1.0 + 0x1p-52);
}

TEST(MpOperators, UnaryCompareTruthAndDouble) {
  AtBits bits(103);
  PyValue x = MpfText("-2.5");
  PyResult n = mpf_neg(x);
  ASSERT_TRUE(n && n->is(ValueKind::Mpf));
  EXPECT_EQ(mpfr_cmp_d(AsMpf(*n).get(), 2.5), 0);
  PyResult a = mpf_abs(x);
  ASSERT_TRUE(a);
  EXPECT_EQ(mpfr_cmp_d(AsMpf(*a).get(), 2.5), 0);
  // Comparisons accept ints and floats; -2.5 is above -3 and equal to the double -2.5.
  EXPECT_EQ(mpf_compare(x, I(-3)), Ordering::Greater);
  EXPECT_EQ(mpf_compare(x, F(-2.5)), Ordering::Equal);
  EXPECT_EQ(mpf_compare(MpfText("0.1"), F(0.1)), Ordering::Less);  // 0.1 at 103 bits is below the double
  PyValue nan = value_from_mpf(MpNum(64));
  // A NaN or a string operand gives no ordering.
  EXPECT_EQ(mpf_compare(x, nan), std::nullopt);
  EXPECT_EQ(mpf_compare(x, S("x")), std::nullopt);
  // -0 is false, while NaN is true.
  EXPECT_FALSE(mpf_truth(MpfText("-0")));
  EXPECT_TRUE(mpf_truth(nan));
  EXPECT_EQ(mpf_value_to_f64(x), -2.5);
  // unary operators at 53 bits give floats
  mp_set_prec(53);
  PyResult nf = mpf_neg(x);
  ASSERT_TRUE(nf && nf->is(ValueKind::Float));
  EXPECT_EQ(nf->as_float(), 2.5);
}

// The runtime's operators, comparisons and text forms hand mpf operands here.
TEST(MpOperators, ThroughTheRuntime) {
  AtBits bits(103);
  PyValue x = MpfText("1.5");
  PyResult sum = value_add(x, I(2));
  ASSERT_TRUE(sum && sum->is(ValueKind::Mpf));
  // repr shows the mpf form, even for a short exact value.
  EXPECT_EQ(value_repr(*sum), "mpf('3.5')");
  PyResult q = value_truediv(I(1), MpfText("3"));
  ASSERT_TRUE(q && q->is(ValueKind::Mpf));
  // str of 1/3 shows 16 significant digits inside the mpf form.
  EXPECT_EQ(value_str(*q), "mpf('0.3333333333333333')");
  ExpectError(value_pow(MpfText("-8"), F(0.5)), ErrorKind::Unsupported, "a complex power (mpc) of a negative mpf");
  ExpectError(value_truediv(x, I(0)), ErrorKind::ZeroDivision, "");
  PyResult n = value_neg(x);
  ASSERT_TRUE(n && n->is(ValueKind::Mpf));
  EXPECT_EQ(value_repr(*n), "mpf('-1.5')");
  PyResult a = value_abs(*n);
  ASSERT_TRUE(a && a->is(ValueKind::Mpf));
  EXPECT_TRUE(value_eq(*a, F(1.5)));
  // Equality is exact, so 0.1 at 103 bits differs from the double 0.1, though converting it back
  // gives exactly 0.1.
  EXPECT_FALSE(value_eq(MpfText("0.1"), F(0.1)));
  auto lt = value_lt(MpfText("0.1"), F(0.1));
  ASSERT_TRUE(lt);
  EXPECT_TRUE(*lt);
  EXPECT_EQ(*value_to_f64(MpfText("0.1")), 0.1);
  EXPECT_FALSE(value_truth(MpfText("0")));
  PyResult mixed = value_add(x, PyValue::complex(1, 1));  // the complex rule answers
  ASSERT_TRUE(mixed && mixed->is(ValueKind::Complex));
  EXPECT_EQ(mixed->re(), 2.5);
}

// ---------------- kernels ----------------

TEST(MpKernels, ExpEdgeCases) {
  MpNum zero(128);
  mpfr_set_zero(zero.get(), 1);
  // exp(0) is exactly 1, and exp(2^-200) at 103 bits also rounds to exactly 1, because the tail
  // lies far below half an ulp.
  EXPECT_EQ(mpfr_cmp_ui(mpf_exp(zero, 103).get(), 1), 0);
  MpNum tiny = Pow2Sum({-200});
  EXPECT_EQ(mpfr_cmp_ui(mpf_exp(tiny, 103).get(), 1), 0);
  MpNum one = Pow2Sum({0});
  EXPECT_TRUE(WithinUlps(mpf_exp(one, 103), Ref("2.7182818284590452353602874713526624977572470937"), 103, 1));
  MpNum m700(128);
  mpfr_set_si(m700.get(), -700, MPFR_RNDN);
  EXPECT_TRUE(WithinUlps(mpf_exp(m700, 103), Ref("9.85967654375977085670537294784946510511560018e-305"), 103, 1));
  // Outside the fast path the library answers at whole words.
  for (double d : {1e6, -2e6, kInf, -kInf}) {
    MpNum x(64);
    mpfr_set_d(x.get(), d, MPFR_RNDN);
    MpNum want(128);
    mpfr_exp(want.get(), x.get(), MPFR_RNDN);
    // At 103 bits, the library's result at 128 bits, the next whole number of words, must match
    // exactly.
    EXPECT_TRUE(SameNumber(mpf_exp(x, 103), want)) << d;
  }
  MpNum x(64);
  mpfr_set_d(x.get(), 0.75, MPFR_RNDN);
  MpNum want(2048);
  mpfr_exp(want.get(), x.get(), MPFR_RNDN);
  // A 2000-bit request must equal MPFR's value at 2048 bits.
  EXPECT_TRUE(SameNumber(mpf_exp(x, 2000), Rounded(want.get(), 2048)));
  MpNum nan(64);
  EXPECT_TRUE(mpfr_nan_p(mpf_exp(nan, 103).get()));
}

// exp, sin and cos against MPFR at a much higher precision, across the fast
// path's representations (256-bit below 203/251 bits, big integers above).
TEST(MpKernels, AccurateToOneUlpAcrossPrecisions) {
  // Fixed seeds make the random arguments the same on every run.
  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  const double scales[] = {1e-12, 1e-3, 0.7, 3.0, 40.0, 700.0, 1e5, 3e9, 1e14};
  // 202 and 203 sit on either side of the representation switch, so both representations are tried
  // at the boundary.
  for (uint64_t p : {64u, 103u, 150u, 187u, 202u, 203u, 300u, 640u, 1024u}) {
    for (double scale : scales) {
      for (int k = 0; k < 4; ++k) {
        MpNum x(p);
        mpfr_set_d(x.get(), mant(rng) * scale, MPFR_RNDN);
        MpNum low(p);  // extra low bits so the argument is a genuine p-bit number
        mpfr_set_d(low.get(), mant(rng), MPFR_RNDN);
        // The extra part is scaled to about 2^(e - 60) for exponent e, so it lands below the 53
        // bits the double already set.
        mpfr_mul_2si(low.get(), low.get(), mpfr_get_exp(x.get()) - 60, MPFR_RNDN);
        mpfr_add(x.get(), x.get(), low.get(), MPFR_RNDN);
        // The reference is computed 200 bits wider than the result.
        MpNum want(p + 200);
        // exp is checked only for |x| below 1e6; sine and cosine are checked at every scale, up to
        // 1e14.
        if (std::fabs(mpf_to_f64(x)) < 1e6) {
          mpfr_exp(want.get(), x.get(), MPFR_RNDN);
          EXPECT_TRUE(WithinUlps(mpf_exp(x, p), want, p, 1)) << "exp p=" << p << " x=" << mpf_to_f64(x);
        }
        mpfr_sin(want.get(), x.get(), MPFR_RNDN);
        EXPECT_TRUE(WithinUlps(mpf_sin(x, p), want, p, 1)) << "sin p=" << p << " x=" << mpf_to_f64(x);
        mpfr_cos(want.get(), x.get(), MPFR_RNDN);
        EXPECT_TRUE(WithinUlps(mpf_cos(x, p), want, p, 1)) << "cos p=" << p << " x=" << mpf_to_f64(x);
      }
    }
  }
}

TEST(MpKernels, SineAndCosineNearMultiplesOfHalfPi) {
  for (uint64_t p : {103u, 300u}) {
    // π rounded to p bits serves as the argument.
    MpNum pi(p);
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    // π rounded to p bits: the answer is the small π - x, not zero
    MpNum exact_pi(p + 400), want(p + 400);
    mpfr_const_pi(exact_pi.get(), MPFR_RNDN);
    mpfr_sub(want.get(), exact_pi.get(), pi.get(), MPFR_RNDN);
    // sin(π - δ) is about δ, so a correct answer is tiny but not zero.
    MpNum s = mpf_sin(pi, p);
    EXPECT_FALSE(mpfr_zero_p(s.get()));
    EXPECT_TRUE(WithinUlps(s, want, p, 1)) << p;
    // The third argument is 0 for the sine and 1 for the cosine; an empty result means the fast
    // path declined.
    ASSERT_TRUE(mpf_sin_cos(pi, p, 0)) << "fast path taken after widening";
  }
  // quadrants: sin near 3π/2 and cos near π are -cos r
  struct Case { double multiple; double offset; bool cosine; } cases[] = {
      {1.5, 0.01, false}, {1.5, -0.01, false}, {1.0, 0.02, true}, {0.5, 0.3, true},
      {-0.5, 0.1, false}, {2.0, -0.2, true}, {7.5, 0.05, false}, {1e6, 0.25, true},
  };
  for (const auto& c : cases) {
    // x = multiple·π + offset at 200 bits, checked against MPFR at 600 bits.
    MpNum x(200), t(200);
    mpfr_const_pi(x.get(), MPFR_RNDN);
    mpfr_mul_d(x.get(), x.get(), c.multiple, MPFR_RNDN);
    mpfr_set_d(t.get(), c.offset, MPFR_RNDN);
    mpfr_add(x.get(), x.get(), t.get(), MPFR_RNDN);
    MpNum want(600);
    if (c.cosine) {
      mpfr_cos(want.get(), x.get(), MPFR_RNDN);
    } else {
      mpfr_sin(want.get(), x.get(), MPFR_RNDN);
    }
    auto fast = mpf_sin_cos(x, 200, c.cosine ? 1 : 0);
    ASSERT_TRUE(fast) << c.multiple;
    EXPECT_TRUE(WithinUlps(*fast, want, 200, 1)) << c.multiple << " " << c.offset;
  }
  MpNum zero(64);
  mpfr_set_zero(zero.get(), 1);
  // The fast path declines a zero argument for the cosine, yet mpf_cos still answers exactly 1; it
  // also declines 1e15.
  EXPECT_FALSE(mpf_sin_cos(zero, 103, 1));
  EXPECT_EQ(mpfr_cmp_ui(mpf_cos(zero, 103).get(), 1), 0);
  MpNum huge(64);
  mpfr_set_d(huge.get(), 1e15, MPFR_RNDN);
  EXPECT_FALSE(mpf_sin_cos(huge, 103, 0));
}

TEST(MpKernels, FixedConstantsAreCachedAndTheCacheIsBounded) {
  // Runs in a new thread so the constant cache starts empty and the counts below are exact.
  std::thread([] {
    // A 100-bit request for ln 2 is answered as an integer holding ln 2 scaled by 2^132,
    // truncated.
    auto ln2 = fixed_const(FixedConstKind::Ln2, 100);
    ASSERT_TRUE(ln2);
    // ln 2 with 132 fraction bits
    MpNum want(400);
    mpfr_const_log2(want.get(), MPFR_RNDN);
    mpfr_mul_2ui(want.get(), want.get(), 132, MPFR_RNDN);
    mpz_class z;
    mpfr_get_z(z.get_mpz_t(), want.get(), MPFR_RNDZ);
    EXPECT_EQ(*ln2, z);
    auto half_pi = fixed_const(FixedConstKind::HalfPiWide, 100);
    ASSERT_TRUE(half_pi);
    // π/2 lies between 1 and 2, so its one integer bit plus the fraction bits make a 197-bit
    // integer.
    EXPECT_EQ(mpz_sizeinbase(half_pi->get_mpz_t(), 2), 197u);  // π/2 with 196 fraction bits
    EXPECT_EQ(fixed_consts_count(), 2u);
    // Asking again returns the same value without adding an entry.
    EXPECT_EQ(*fixed_const(FixedConstKind::Ln2, 100), *ln2);
    EXPECT_EQ(fixed_consts_count(), 2u);
    // 62 more entries bring the count to 64.
    for (uint64_t b = 1; b <= 62; ++b) ASSERT_TRUE(fixed_const(FixedConstKind::HalfPi, b));
    EXPECT_EQ(fixed_consts_count(), 64u);
    ASSERT_TRUE(fixed_const(FixedConstKind::HalfPi, 63));
    // The 65th entry clears the cache first, leaving only itself.
    EXPECT_EQ(fixed_consts_count(), 1u);
  }).join();
}

TEST(MpKernels, FixedConversions) {
  MpNum x = Pow2Sum({1, -1, -70});  // 2.5 + 2^-70
  // 2.5 · 2^10 = 2560; the 2^-70 part falls below the 10 fraction bits.
  auto f = to_fixed(x, 10);
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, 2560);
  mpfr_neg(x.get(), x.get(), MPFR_RNDN);
  EXPECT_EQ(*to_fixed(x, 10), -2560);  // toward zero
  MpNum inf(64);
  mpfr_set_inf(inf.get(), 1);
  EXPECT_FALSE(to_fixed(inf, 10));
  // -2561/1024 · 2^3 = -20.0078125. The last place of an 8-bit number near 20 is 1/8, so it rounds
  // to -20.
  auto back = from_fixed(mpz_class(-2561), 10, 3, 8);  // -2561/1024 · 8, rounded to 8 bits
  ASSERT_TRUE(back);
  EXPECT_EQ(mpfr_cmp_d(back->get(), -20.0), 0);
  // An exponent of 2^29 gives no result.
  EXPECT_FALSE(from_fixed(mpz_class(1), 0, int64_t{1} << 29, 64));
}

// The 256-bit operations agree with big-integer arithmetic.
TEST(MpKernels, Fixed256MatchesBigIntegers) {
  // The 64-bit generator picks signs, sizes, shifts and divisors; GMP's generator picks magnitudes
  // of up to 256 bits.
  std::mt19937_64 rng(99);
  gmp_randclass gr(gmp_randinit_default);
  gr.seed(7);
  auto random_signed = [&](unsigned bits) {
    mpz_class z = gr.get_z_bits(bits);
    return (rng() & 1) ? mpz_class(-z) : z;
  };
  for (int i = 0; i < 2000; ++i) {
    // Shifts stay below 251 bits.
    unsigned f = static_cast<unsigned>(rng() % 251);
    mpz_class a = random_signed(static_cast<unsigned>(rng() % 257));
    mpz_class b = random_signed(static_cast<unsigned>(rng() % 257));
    auto fa = fixed256_from_big(a), fb = fixed256_from_big(b);
    ASSERT_TRUE(fa && fb);
    EXPECT_EQ(fixed256_to_big(*fa), a);
    mpz_class prod = a * b;
    // A floor shift, rounding toward minus infinity, the same rule checked with -1 at the end.
    mpz_fdiv_q_2exp(prod.get_mpz_t(), prod.get_mpz_t(), f);
    auto fp = fixed256_mul_shift(*fa, *fb, f);
    // Where the exact result needs more than 256 bits, the operation must report failure instead
    // of giving a wrong value.
    if (mpz_sizeinbase(prod.get_mpz_t(), 2) <= 256) {
      ASSERT_TRUE(fp) << a << " * " << b << " >> " << f;
      EXPECT_EQ(fixed256_to_big(*fp), prod) << a << " * " << b << " >> " << f;
    } else {
      EXPECT_FALSE(fp);
    }
    mpz_class sum = a + b;
    auto fs = fixed256_add(*fa, *fb);
    if (mpz_sizeinbase(sum.get_mpz_t(), 2) <= 256) {
      ASSERT_TRUE(fs);
      EXPECT_EQ(fixed256_to_big(*fs), sum);
    } else {
      EXPECT_FALSE(fs);
    }
    uint64_t d = rng() % 1000000 + 1;
    mpz_class q;
    // Division by a small positive divisor truncates toward zero.
    mpz_tdiv_q_ui(q.get_mpz_t(), a.get_mpz_t(), d);
    EXPECT_EQ(fixed256_to_big(fixed256_div_small(*fa, d)), q);
  }
  mpz_class too_big = mpz_class(1) << 256;
  // 2^256 needs 257 bits.
  EXPECT_FALSE(fixed256_from_big(too_big));
  // -1 >> 5 is -1 (toward minus infinity); a zero result is never negative
  auto m1 = fixed256_from_big(mpz_class(-1));
  auto one = fixed256_from_big(mpz_class(1));
  EXPECT_EQ(fixed256_to_big(*fixed256_mul_shift(*m1, *one, 5)), -1);
  // -1 / 2 truncates to 0, which must not keep a negative sign.
  Fixed256 z = fixed256_div_small(*m1, 2);
  EXPECT_FALSE(z.neg);
  // -1 + 1 must equal a default Fixed256, the one form of zero.
  EXPECT_EQ(*fixed256_add(*m1, *one), Fixed256{});
}

// ---------------- the function table ----------------

struct FnCase {
  const char* name;
  const char* arg;
  const char* want;
};

// mpmath: f(mpf(arg)) at 30 digits
const FnCase kFunctionTable[] = {
    {"exp", "0.5", "1.648721270700128146848650787814202865368"},
    {"exp", "-0.375", "0.6872892787909721985452023391465007895741"},
    {"exp", "1.25", "3.490342957461841376130546029672423578795"},
    {"exp", "10", "22026.46579480671651695790064528327001554"},
    {"exp", "-7.25", "0.0007101743888425490635846003705775271038934"},
    {"exp", "1e-20", "1.000000000000000000009999999999974524514"},
    {"exp", "100.5", "4.431955909845895416010706197956551507549e+43"},
    {"exp", "-30", "9.357622968840174604915832223378844793391e-14"},
    {"exp", "700", "1.014232054735004509455329595231219146592e+304"},
    {"log", "0.5", "-0.6931471805599453094172321214581790787926"},
    {"log", "3.5", "1.252762968495367995688120621985093889721"},
    {"log", "0.001", "-6.907755278982137052053974364052999316074"},
    {"ln", "1e-20", "-46.05170185988091368035982909368876573624"},
    {"sqrt", "2", "1.414213562373095048801688724209767895604"},
    {"sqrt", "0.001", "0.03162277660168379331998893544432387275807"},
    {"sqrt", "100.5", "10.02496882788171067537936925122548261754"},
    {"sin", "0.5", "0.4794255386042030002732879352155687056226"},
    {"sin", "-7.25", "-0.8230808790115054584216711834120389142004"},
    {"sin", "100.5", "-0.03095996678327134474297531253373854998659"},
    {"sin", "700", "0.5439705233633756380984096909807270247242"},
    {"sin", "1e-20", "9.999999999999999999999999999999506793875e-21"},
    {"cos", "1.25", "0.3153223623952686654475385524380209720472"},
    {"cos", "10", "-0.8390715290764524522588639478240990587215"},
    {"cos", "-30", "0.1542514498875840507186621466142160433642"},
    {"tan", "0.5", "0.5463024898437905132551794657803281100595"},
    {"tan", "3.5", "0.3745856401585946663305125799891625232412"},
    {"sec", "1.25", "3.171357693770103360847929954655597314423"},
    {"sec", "10", "-1.191793506687895810879693898427403446986"},
    {"csc", "0.5", "2.085829642933488185772501675459487094387"},
    {"csc", "-7.25", "-1.214947431655767419231431782793883484669"},
    {"cot", "3.5", "2.669616484968866036444768247182875541175"},
    {"cot", "0.001", "999.9996666666444444423280421164568967866"},
    {"asin", "0.5", "0.5235987755982988730771072305466212910161"},
    {"asin", "-0.375", "-0.3843967744956390830381948729670258868988"},
    {"asin", "0.99", "1.429256853470469400485532334664780456944"},
    {"acos", "0.5", "1.047197551196597746154214461093242582032"},
    {"acos", "-0.375", "1.955193101290535702269516564606889759947"},
    {"atan", "10", "1.471127674303734591852875571761795882358"},
    {"atan", "-30", "-1.537475330916649422075173902618324641667"},
    {"sinh", "0.5", "0.5210953054937473616224256264115310277716"},
    {"sinh", "-7.25", "-704.0520690151533662355113712066212616437"},
    {"cosh", "1.25", "1.888423877161015738227715728160043028985"},
    {"tanh", "0.5", "0.462117157260009758502318483643684449688"},
    {"tanh", "-0.375", "-0.3583573983507859463193602315531778110338"},
    {"expm1", "0.001", "0.001000500166708341668055753993058250593358"},
    {"expm1", "1e-20", "1.000000000000000000004999999999994631038e-20"},
    {"expm1", "-0.375", "-0.3127107212090278014547976608534992104259"},
    {"expm1", "10", "22025.46579480671651695790064528327001554"},
    {"log1p", "0.001", "0.0009995003330835331668093989205350868685968"},
    {"log1p", "1e-20", "9.999999999999999999949999999999067277371e-21"},
    {"log1p", "-0.375", "-0.4700036292457355536509370311483174714034"},
    {"log1p", "100.5", "4.620058798481842022871392654347271700238"},
    {"fabs", "-7.25", "7.25"},
};

TEST(MpFunctions, ExtendedRoadMatchesMpmath) {
  // At 103 bits, every function in the table takes an mpf and returns an mpf within one ulp of the
  // reference.
  AtBits bits(103);
  for (const FnCase& c : kFunctionTable) {
    PyResult r = mpmath_call(c.name, MpfText(c.arg));
    ASSERT_TRUE(r) << c.name << "(" << c.arg << "): " << r.error().debug();
    ASSERT_TRUE(r->is(ValueKind::Mpf)) << c.name;
    EXPECT_TRUE(WithinUlps(AsMpf(*r), Ref(c.want), 103, 1)) << c.name << "(" << c.arg << ")";
  }
  // a plain int or float argument is converted, a complex one takes the double road
  PyResult r = mpmath_call("sqrt", I(2));
  ASSERT_TRUE(r && r->is(ValueKind::Mpf));
  EXPECT_TRUE(WithinUlps(AsMpf(*r), Ref("1.4142135623730950488016887242096980785696718753769"), 103, 1));
}

TEST(MpFunctions, DoubleRoadAgreesWithTheTableToDoublePrecision) {
  // At 53 bits, a float argument gives a float within 4e-16 relative, about two ulps, of the same
  // references.
  AtBits bits(53);
  for (const FnCase& c : kFunctionTable) {
    PyResult r = mpmath_call(c.name, F(std::stod(c.arg)));
    ASSERT_TRUE(r) << c.name << "(" << c.arg << "): " << r.error().debug();
    ASSERT_TRUE(r->is(ValueKind::Float)) << c.name;
    double want = std::stod(c.want);
    EXPECT_NEAR(r->as_float(), want, 4e-16 * std::fabs(want)) << c.name << "(" << c.arg << ")";
  }
}

TEST(MpFunctions, ExtendedRoadSpecialCases) {
  AtBits bits(103);
  // log(0) is -inf, not an error.
  PyResult z = mpmath_call("log", MpfText("0"));
  ASSERT_TRUE(z && z->is(ValueKind::Mpf));
  EXPECT_TRUE(mpfr_inf_p(AsMpf(*z).get()) && mpfr_signbit(AsMpf(*z).get()));
  // Arguments that would need a complex result are refused, including sqrt of -0, whose sign bit
  // is set.
  for (const char* name : {"sqrt", "log", "ln"}) ExpectError(mpmath_call(name, I(-2)), ErrorKind::Unsupported, "mpc");
  ExpectError(mpmath_call("sqrt", MpfText("-0")), ErrorKind::Unsupported, "mpc");
  ExpectError(mpmath_call("log", MpfText("-inf")), ErrorKind::Unsupported, "mpc");
  ExpectError(mpmath_call("asin", MpfText("1.5")), ErrorKind::Unsupported, "mpc");
  ExpectError(mpmath_call("acos", I(-2)), ErrorKind::Unsupported, "mpc");
  ExpectError(mpmath_call("log1p", I(-2)), ErrorKind::Unsupported, "mpc");
  // log1p(-1) is an infinity.
  PyResult lm1 = mpmath_call("log1p", I(-1));
  ASSERT_TRUE(lm1 && lm1->is(ValueKind::Mpf));
  EXPECT_TRUE(mpfr_inf_p(AsMpf(*lm1).get()));
  PyResult sec0 = mpmath_call("sec", I(0));
  ASSERT_TRUE(sec0 && sec0->is(ValueKind::Mpf));
  EXPECT_EQ(mpfr_cmp_ui(AsMpf(*sec0).get(), 1), 0);
  // cot and csc of zero divide by zero, while sec(0) is 1.
  ExpectError(mpmath_call("cot", I(0)), ErrorKind::ZeroDivision, "");
  ExpectError(mpmath_call("csc", MpfText("0")), ErrorKind::ZeroDivision, "");
  PyResult e0 = mpmath_call("expm1", MpfText("-0"));
  ASSERT_TRUE(e0 && e0->is(ValueKind::Mpf));
  // expm1 keeps the sign of -0.
  EXPECT_TRUE(mpfr_zero_p(AsMpf(*e0).get()) && mpfr_signbit(AsMpf(*e0).get()));
  // an argument far below the double range still gets its relative accuracy
  mp_set_prec(128);
  // 2^-5000 + 2^-5100 is made at 128 bits, far below the double range; both expm1 and log1p must
  // give it back within one ulp.
  PyValue tiny = value_from_mpf(Pow2Sum({-5000, -5100}));
  mp_set_prec(103);
  PyResult em = mpmath_call("expm1", tiny);
  ASSERT_TRUE(em && em->is(ValueKind::Mpf));
  EXPECT_TRUE(WithinUlps(AsMpf(*em), Pow2Sum({-5000, -5100}), 103, 1));
  PyResult lp = mpmath_call("log1p", tiny);
  ASSERT_TRUE(lp);
  EXPECT_TRUE(WithinUlps(AsMpf(*lp), Pow2Sum({-5000, -5100}), 103, 1));
  // names outside the extended set take the double road
  PyResult l10 = mpmath_call("log10", I(100));
  ASSERT_TRUE(l10 && l10->is(ValueKind::Float));
  EXPECT_EQ(l10->as_float(), 2.0);
  // A complex argument takes the double road and gives a complex result.
  PyResult ce = mpmath_call("exp", PyValue::complex(0, 0));
  ASSERT_TRUE(ce && ce->is(ValueKind::Complex));
  EXPECT_EQ(ce->re(), 1.0);
}

TEST(MpFunctions, DoubleRoadSpecialCases) {
  AtBits bits(53);
  // Compared through repr, so float and complex results are told apart. sqrt(-4) and log(-1) go
  // complex, and mpf of a string gives a plain float at 53 bits.
  struct Case { const char* name; PyValue x; PyValue want; } cases[] = {
      {"sqrt", I(-4), PyValue::complex(0, 2)},
      {"sqrt", I(4), F(2.0)},
      {"log", I(0), F(-kInf)},
      {"ln", F(-0.0), F(-kInf)},
      {"log", I(-1), PyValue::complex(0, M_PI)},
      {"floor", F(2.5), F(2.0)},
      {"ceil", F(-2.5), F(-2.0)},
      {"fabs", I(-3), F(3.0)},
      {"sec", I(0), F(1.0)},
      {"erf", F(0.5), F(std::erf(0.5))},
      {"erfc", F(0.5), F(std::erfc(0.5))},
      {"gamma", I(5), F(24.0)},
      {"factorial", I(5), F(120.0)},
      {"mpf", S("0.1"), F(0.1)},
      {"mpf", I(3), F(3.0)},
      {"re", F(2.5), F(2.5)},
      {"im", PyValue::complex(1, -2), F(-2.0)},
      {"mpc", I(3), PyValue::complex(3, 0)},
  };
  for (const auto& c : cases) {
    PyResult r = mpmath_call(c.name, c.x);
    ASSERT_TRUE(r) << c.name << " " << r.error().debug();
    EXPECT_EQ(value_repr(*r), value_repr(c.want)) << c.name << "(" << value_repr(c.x) << ")";
  }
  PyResult asin2 = mpmath_call("asin", I(2));
  ASSERT_TRUE(asin2 && asin2->is(ValueKind::Complex));
  EXPECT_NEAR(asin2->re(), M_PI / 2, 1e-15);
}

TEST(MpFunctions, Errors) {
  // The same errors are expected at 53 and at 103 bits.
  for (uint64_t prec : {53u, 103u}) {
    AtBits bits(prec);
    struct Case { const char* name; PyValue x; ErrorKind kind; const char* message; } cases[] = {
        {"cot", I(0), ErrorKind::ZeroDivision, ""},
        {"atanh", F(0.5), ErrorKind::Unsupported, "mpmath.atanh"},
        {"fabs", PyValue::complex(1, 1), ErrorKind::Unsupported, "cmath.fabs"},
        {"expm1", PyValue::complex(1, 1), ErrorKind::Unsupported, "cmath.expm1"},
        {"sec", PyValue::complex(1, 1), ErrorKind::Type, "a number is required"},
        {"legendre", I(3), ErrorKind::Type, "legendre() missing an argument"},
        {"chebyt", F(3.5), ErrorKind::Unsupported, "mpmath.orthogonal polynomial of this degree"},
        {"legendre", I(5001), ErrorKind::Unsupported, "mpmath.orthogonal polynomial of this degree"},
        {"legendre", I(-1), ErrorKind::Unsupported, "mpmath.orthogonal polynomial of this degree"},
        {"power", S("2"), ErrorKind::Type, "a number is required"},
        {"power", I(2), ErrorKind::Type, "power() missing an argument"},
        {"besselj", I(2), ErrorKind::Type, "besselj() missing an argument"},
        {"atan2", S("x"), ErrorKind::Type, "atan2() missing an argument"},
        {"findroot", I(1), ErrorKind::Type, "findroot() missing an argument"},
        {"taylor", I(1), ErrorKind::Type, "taylor() needs a point"},
        {"diff", I(1), ErrorKind::Type, "diff() needs a point"},
        {"gamma", I(0), ErrorKind::Value, "gamma"},
        {"factorial", I(-1), ErrorKind::Value, "factorial"},
        {"re", PyValue::fraction(mpq_class(1, 2)), ErrorKind::Type, "object has no attribute 'real'"},
        {"Exp", I(1), ErrorKind::Unsupported, "mpmath.Exp"},
        {"mpc", S("1"), ErrorKind::Type, "unsupported operand for complex"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(prec));
      ExpectError(mpmath_call(c.name, c.x), c.kind, c.message);
    }
    // At 53 bits, value_from_mpf gives a float, which has a real part, so the error is expected
    // only above 53 bits.
    PyResult re_mpf = mpmath_call("re", value_from_mpf(Pow2Sum({0})));
    if (prec > 53) ExpectError(re_mpf, ErrorKind::Type, "object has no attribute 'real'");
  }
}

TEST(MpFunctions, ComplexConstructor) {
  // The second argument is multiplied by j and added to the first: (1+2j) + 3j·j = -2+2j, and 2 +
  // (1+1j)·j = 1+1j. A -0.0 imaginary part keeps its sign.
  struct Case { ValueVec args; double re, im; } cases[] = {
      {{F(1.0), F(-0.0)}, 1.0, -0.0},
      {{PyValue::complex(1, 2), PyValue::complex(0, 3)}, -2.0, 2.0},
      {{I(2), PyValue::complex(1, 1)}, 1.0, 1.0},
      {{PyValue::complex(1, 2), I(5)}, 1.0, 7.0},
      {{PyValue::boolean(true)}, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    PyResult r = value_complex(c.args);
    ASSERT_TRUE(r && r->is(ValueKind::Complex));
    EXPECT_EQ(r->re(), c.re);
    EXPECT_EQ(r->im(), c.im);
    EXPECT_EQ(std::signbit(r->im()), std::signbit(c.im));
  }
  ExpectError(value_complex(ValueVec{S("1")}), ErrorKind::Type, "unsupported operand for complex");
  ExpectError(value_complex(ValueVec{I(1), PyValue::none()}), ErrorKind::Type, "unsupported operand for complex");
}

// ---------------- special functions ----------------

TEST(MpSpecial, Zeta) {
  // mpmath: float(zeta(s))
  struct Case { double s, want; } cases[] = {
      {1.0000001, 10000000.571377}, {1.5, 2.612375348685488}, {2, 1.6449340668482264},
      {2.5, 1.341487257250917},     {3, 1.2020569031595942},  {4.25, 1.0669541907112146},
      {10, 1.000994575127818},      {30, 1.0000000009313275}, {59.9, 1.0},
      {61, 1.0},                    {100, 1.0},
  };
  // Both precisions give plain floats within 3e-16 relative.
  for (uint64_t prec : {53u, 103u}) {
    AtBits bits(prec);
    for (const auto& c : cases) {
      PyResult r = mpmath_call("zeta", F(c.s));
      ASSERT_TRUE(r && r->is(ValueKind::Float)) << c.s;
      EXPECT_NEAR(r->as_float(), c.want, 3e-16 * c.want) << c.s;
    }
  }
  // Far out, the value is exactly 1.0.
  EXPECT_EQ(*zeta_f64(100), 1.0);
  // s = 1 is a pole, s below 1 is unsupported, and a NaN argument gives NaN.
  ExpectError(mpmath_call("zeta", F(1.0)), ErrorKind::Value, "zeta(1) is a pole");
  ExpectError(mpmath_call("zeta", F(0.5)), ErrorKind::Unsupported, "mpmath.zeta for s <= 1");
  ExpectError(mpmath_call("zeta", S("2")), ErrorKind::Type, "a number is required");
  EXPECT_TRUE(std::isnan(*zeta_f64(std::nan(""))));
}

TEST(MpSpecial, ExponentialIntegral) {
  // mpmath: e1(mpf(x)) at 30 digits, and float(e1(x)) at 30 digits for the double x;
  // from 20 on the continued fraction answers
  struct Case { const char* x; const char* want; double want_f64; } cases[] = {
      {"0.5", "0.5597735947761608117467959393150721458066", 0.5597735947761608},
      {"1", "0.2193839343955202736771637754601321746207", 0.21938393439552029},
      {"2.75", "0.01797893821545440659344439154546257832042", 0.017978938215454408},
      {"5", "0.001148295591275325797330561969819736138737", 0.0011482955912753257},
      {"19.999", "0.00000000009845836471188813028552365423498845319282", 9.845836471188826e-11},
      {"20", "0.00000000009835525290649881690396987108895146114462", 9.835525290649882e-11},
      {"25.5", "3.182899598082895219010264080129362054078e-13", 3.1828995980828954e-13},
      {"100", "3.683597761682032180235192620508413980708e-46", 3.683597761682032e-46},
      {"1e-10", "22.44863526513892397957090245676117813905", 22.448635265138925},
  };
  for (const auto& c : cases) {
    {
      AtBits bits(103);
      PyResult r = mpmath_call("e1", MpfText(c.x));
      ASSERT_TRUE(r && r->is(ValueKind::Mpf)) << c.x;
      // mpf results must be within two ulps at 103 bits, while float results at 53 bits must match
      // exactly.
      EXPECT_TRUE(WithinUlps(AsMpf(*r), Ref(c.want), 103, 2)) << c.x;
    }
    AtBits bits(53);
    PyResult r = mpmath_call("e1", F(std::stod(c.x)));
    ASSERT_TRUE(r && r->is(ValueKind::Float)) << c.x;
    EXPECT_EQ(r->as_float(), c.want_f64) << c.x;
  }
  AtBits bits(53);
  // e1(0) is inf and e1(inf) is 0.0.
  EXPECT_EQ(value_repr(*mpmath_call("e1", I(0))), "inf");
  EXPECT_EQ(value_repr(*mpmath_call("e1", F(kInf))), "0.0");
  EXPECT_EQ(value_repr(*mpmath_call("e1", F(std::nan("")))), "nan");
  ExpectError(mpmath_call("e1", I(-1)), ErrorKind::Unsupported, "mpmath.e1 of a negative argument (complex)");
  ExpectError(mpmath_call("e1", F(-kInf)), ErrorKind::Unsupported, "mpmath.e1 of a negative argument (complex)");
  ExpectError(mpmath_call("e1", S("1")), ErrorKind::Type, "e1 of a non-number");
  // Above 300 bits e1 is refused, yet e1(0) still answers with an mpf infinity.
  mp_set_prec(400);
  ExpectError(mpmath_call("e1", I(1)), ErrorKind::Unsupported, "mpmath.e1 above 300 bits");
  PyResult inf = mpmath_call("e1", I(0));
  ASSERT_TRUE(inf && inf->is(ValueKind::Mpf));
  EXPECT_TRUE(mpfr_inf_p(AsMpf(*inf).get()));
}

TEST(MpSpecial, IncompleteGamma) {
  AtBits bits(53);
  // With one argument the result is Γ(5) = 24; regularized, it is 1.
  EXPECT_EQ(value_repr(*mpmath_call("gammainc", I(5))), "24.0");
  std::vector<Keyword> reg{{"regularized", PyValue::boolean(true)}};
  EXPECT_EQ(value_repr(*mpmath_call("gammainc", I(5), reg)), "1.0");
  for (double z : {0.0, -1.0, std::nan("")}) {
    ExpectError(mpmath_call("gammainc", F(z)), ErrorKind::Unsupported, "mpmath.gammainc of an order <= 0");
  }
  // Γ(200) is about 3.9e372, beyond the double range.
  ExpectError(mpmath_call("gammainc", I(200)), ErrorKind::Overflow, "");
}

// ---------------- polynomial roots ----------------

struct RootWant {
  // Selects which fields count: text for a real root, re and im for a complex one.
  bool real;
  const char* text;  // a real root
  double re, im;     // a complex root
};
// R marks a real root given as text, and C a complex root given as two doubles.
RootWant R(const char* t) { return {true, t, 0, 0}; }
RootWant C(double re, double im) { return {false, nullptr, re, im}; }

struct PolyCase {
  // Highest power first: {"1", "-3", "2"} is x² - 3x + 2, with roots 1 and 2.
  std::vector<const char*> coeffs;
  std::vector<RootWant> roots;
};

// mpmath: polyroots([mpf(c) ...], maxsteps=200, extraprec=60) at 30 digits
const PolyCase kPolyTable[] = {
    {{"1", "-3", "2"}, {R("1"), R("2")}},
    {{"1", "0", "1"}, {C(0.0, -1.0), C(0.0, 1.0)}},
    {{"1", "-6", "11", "-6"}, {R("1"), R("2"), R("3")}},
    {{"2", "-3", "-11", "6"}, {R("-2"), R("0.5"), R("3")}},
    {{"1", "0", "0", "-1"}, {R("1"), C(-0.5, -0.8660254037844386), C(-0.5, 0.8660254037844386)}},
    {{"1", "1", "1", "1"}, {R("-1"), C(0.0, -1.0), C(0.0, 1.0)}},
    {{"3", "-1.5", "0.25", "-7"},
     {R("1.492141271290820625979631025228878969411"), C(-0.4960706356454103, -1.1478946796756522),
      C(-0.4960706356454103, 1.1478946796756522)}},
    {{"1", "-2", "0", "0.5"},
     {R("-0.4516059629557766437426081120285410491909"), R("0.5969682832373152241280422784665931145112"),
      R("1.854637679718461419614565833561898630873")}},
    {{"0.1", "0.2", "-0.3", "0.4"},
     {R("-3.284277537306952248423087071013919007817"), C(0.6421387686534761, -0.89754201530475),
      C(0.6421387686534761, 0.89754201530475)}},
    {{"1", "0", "-2"},
     {R("-1.414213562373095048801688724209767895604"), R("1.414213562373095048801688724209767895604")}},
    {{"1", "-10", "35", "-50", "24"}, {R("1"), R("2"), R("3"), R("4")}},
    {{"1", "0", "-5", "0", "4"}, {R("-2"), R("-1"), R("1"), R("2")}},
    {{"1", "0", "0", "0", "1"},
     {C(-0.7071067811865476, 0.7071067811865476), C(-0.7071067811865476, -0.7071067811865476),
      C(0.7071067811865476, -0.7071067811865476), C(0.7071067811865476, 0.7071067811865476)}},
    {{"1", "2", "3", "4", "5"},
     {C(-1.287815479557648, 0.8578967583284903), C(-1.287815479557648, -0.8578967583284903),
      C(0.28781547955764797, 1.416093080171908), C(0.28781547955764797, -1.416093080171908)}},
    {{"2.5", "-1", "0", "3", "-4.75"},
     {R("-1.270358264946451806174696836449124361662"), R("1.024279630977121537064985140067796641303"),
      C(0.32303931698466515, 1.16440278348779), C(0.32303931698466515, -1.16440278348779)}},
    {{"1", "-4", "6", "-4", "0.5"},
     {R("0.1591035847462854569688745237667938196934"), R("1.840896415253714543031125476233206180307"),
      C(1.0, 0.8408964152537145), C(1.0, -0.8408964152537145)}},
    {{"-1", "0", "7", "0", "-2"},
     {R("-2.588737553078029643014573330161291948948"), R("-0.5462946835578538345802372214679232344711"),
      R("0.5462946835578538345802372214679232344711"), R("2.588737553078029643014573330161291948948")}},
    {{"1", "0", "0", "0", "-16"}, {R("-2"), R("2"), C(0.0, 2.0), C(0.0, -2.0)}},
    {{"1", "-4", "5", "-2"}, {R("0.9999999999999999999999999999996055695474"), R("1"), R("2")}},
};

// 200 steps and 60 extra bits, the same arguments as the reference calls.
const std::vector<Keyword> kRootsKeywords{{"maxsteps", I(200)}, {"extraprec", I(60)}};

// The way the cubic and quartic root procedures call it.
PyResult RootsAt30Digits(const std::vector<const char*>& coeffs, const std::vector<Keyword>& kw = kRootsKeywords) {
  // The guard restores the caller's precision after the 30-digit (103-bit) call.
  MpPrecGuard guard;
  auto previous = mp_set_dps(I(30));
  if (!previous) return previous.error();
  // Each coefficient is read as an mpf text at 103 bits before the call.
  ValueVec cs;
  for (const char* c : coeffs) {
    QZ_TRY(PyValue v, mpmath_call("mpf", S(c)));
    cs.push_back(v);
  }
  PyValue list = L(cs);
  return mpmath_call("polyroots", list, kw);
}

TEST(MpRoots, MatchMpmathAt30Digits) {
  for (const PolyCase& c : kPolyTable) {
    std::string label = c.coeffs.front();
    for (size_t i = 1; i < c.coeffs.size(); ++i) label += std::string(", ") + c.coeffs[i];
    SCOPED_TRACE(label);
    PyResult r = RootsAt30Digits(c.coeffs);
    ASSERT_TRUE(r) << r.error().debug();
    ASSERT_TRUE(r->is(ValueKind::List));
    const ValueVec& got = r->items();
    ASSERT_EQ(got.size(), c.roots.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const RootWant& w = c.roots[i];
      // A real root must come back as an mpf of exactly 103 bits within four ulps; for a complex
      // root, the real part must match the double exactly.
      if (w.real) {
        ASSERT_TRUE(got[i].is(ValueKind::Mpf)) << i << ": " << value_repr(got[i]);
        EXPECT_EQ(AsMpf(got[i]).prec(), 103u);
        EXPECT_TRUE(WithinUlps(AsMpf(got[i]), Ref(w.text), 103, 4)) << i;
      } else {
        ASSERT_TRUE(got[i].is(ValueKind::Complex)) << i << ": " << value_repr(got[i]);
        EXPECT_EQ(got[i].re(), w.re) << i;
        // The two members of a conjugate pair differ in |im| only in the last bits of the
        // iteration, which decide their order: either order of an adjacent pair is right.
        bool pair_swapped = got[i].im() == -w.im &&
                            ((i > 0 && !c.roots[i - 1].real && c.roots[i - 1].im == -w.im) ||
                             (i + 1 < got.size() && !c.roots[i + 1].real && c.roots[i + 1].im == -w.im));
        EXPECT_TRUE(got[i].im() == w.im || pair_swapped) << i << ": " << value_repr(got[i]);
      }
    }
    // A second identical call must give identical text, so the iteration is deterministic.
    PyResult again = RootsAt30Digits(c.coeffs);
    ASSERT_TRUE(again);
    EXPECT_EQ(value_repr(*again), value_repr(*r)) << "a second call gives the same roots";
  }
  // The guard has put back the thread's starting precision.
  EXPECT_EQ(mp_prec(), 53u);
}

TEST(MpRoots, ExtendedRoadEdgeCases) {
  AtBits bits(103);
  auto call = [](ValueVec cs, std::vector<Keyword> kw) { return mpmath_call("polyroots", L(std::move(cs)), kw); };
  ExpectError(call({}, kRootsKeywords), ErrorKind::Value, "Input to polyroots must not be the zero polynomial");
  ExpectError(call({I(0)}, kRootsKeywords), ErrorKind::Value, "Input to polyroots must not be the zero polynomial");
  // On this road, a zero leading coefficient divides by zero and maxsteps 0 fails to converge,
  // unlike on the double road below.
  ExpectError(call({I(0), I(1), I(2)}, kRootsKeywords), ErrorKind::ZeroDivision, "");
  ExpectError(call({PyValue::complex(0, 0), I(1), I(2)}, kRootsKeywords), ErrorKind::ZeroDivision, "");
  ExpectError(call({I(1), I(-3), I(2)}, {{"maxsteps", I(0)}}), ErrorKind::Other, "NoConvergence");
  // A constant has no roots, and asking for the error still gives a bare empty list.
  for (bool error : {false, true}) {
    PyResult five = call({I(5)}, {{"error", PyValue::boolean(error)}});
    ASSERT_TRUE(five);
    EXPECT_EQ(value_repr(*five), "[]");
  }
  // with the error estimate: a tuple whose second item is at least the tolerance
  PyResult with_error = call({I(1), I(-3), I(2)}, {{"error", PyValue::boolean(true)}, {"maxsteps", I(200)}});
  ASSERT_TRUE(with_error && with_error->is(ValueKind::Tuple));
  const PyValue& e = with_error->items()[1];
  ASSERT_TRUE(e.is(ValueKind::Mpf));
  // The error estimate is at least 2^-102.
  EXPECT_GE(mpfr_cmp_d(AsMpf(e).get(), std::ldexp(1.0, -102)), 0);
  // complex coefficients: (x - i)(x + 2)
  PyResult cx = call({I(1), PyValue::complex(2, -1), PyValue::complex(0, -2)}, kRootsKeywords);
  ASSERT_TRUE(cx);
  EXPECT_EQ(value_repr(*cx), "[mpf('-2.0'), 1j]");
  // a complex leading coefficient is divided out: 2j(x - 1)(x - 3)
  PyResult lead = call({PyValue::complex(0, 2), PyValue::complex(0, -8), PyValue::complex(0, 6)}, kRootsKeywords);
  ASSERT_TRUE(lead);
  EXPECT_EQ(value_repr(*lead), "[mpf('1.0'), mpf('3.0')]");
  // a real root whose iterate keeps a tiny imaginary part is returned as an mpf
  PyResult cubic = call({I(1), I(0), I(0), I(-1)}, kRootsKeywords);
  ASSERT_TRUE(cubic);
  EXPECT_TRUE(cubic->items()[0].is(ValueKind::Mpf));
}

TEST(MpRoots, RoadChoice) {
  AtBits bits(103);
  // too many steps or a str coefficient: the double road answers
  PyResult many = mpmath_call("polyroots", L({I(1), I(-3), I(2)}), std::vector<Keyword>{{"maxsteps", I(100001)}});
  ASSERT_TRUE(many);
  EXPECT_EQ(value_repr(*many), "[1.0, 2.0]");
  ExpectError(mpmath_call("polyroots", L({I(1), S("2")})), ErrorKind::Type, "a number is required");
  // 5000 extra bits send the call to the double road as well.
  PyResult wide = mpmath_call("polyroots", L({I(1), I(-3), I(2)}), std::vector<Keyword>{{"extraprec", I(5000)}});
  ASSERT_TRUE(wide);
  EXPECT_EQ(value_repr(*wide), "[1.0, 2.0]");
  // an unknown keyword sends it to the double road as well
  PyResult other = mpmath_call("polyroots", L({I(1), I(-3), I(2)}), std::vector<Keyword>{{"cleanup", I(1)}});
  ASSERT_TRUE(other);
  EXPECT_EQ(value_repr(*other), "[1.0, 2.0]");
  // The arguments are still checked: a non-list is not iterable, a float maxsteps needs an
  // integer, and a str extraprec needs a number.
  ExpectError(mpmath_call("polyroots", I(3)), ErrorKind::Type, "object is not iterable");
  ExpectError(mpmath_call("polyroots", L({I(1)}), std::vector<Keyword>{{"maxsteps", F(2.0)}}), ErrorKind::Type,
              "an integer is required");
  ExpectError(mpmath_call("polyroots", L({I(1)}), std::vector<Keyword>{{"extraprec", S("9")}}), ErrorKind::Type,
              "a number is required");
  // A 1001-bit working precision also leads to the double road.
  mp_set_prec(1001);
  PyResult high = mpmath_call("polyroots", L({I(1), I(-3), I(2)}));
  ASSERT_TRUE(high);
  EXPECT_EQ(value_repr(*high), "[1.0, 2.0]");
}

TEST(MpRoots, DoubleRoad) {
  AtBits bits(53);
  auto call = [](ValueVec cs, std::vector<Keyword> kw = {}) { return mpmath_call("polyroots", L(std::move(cs)), kw); };
  // Empty, zero and constant inputs all give [] here.
  struct Case { ValueVec coeffs; const char* want; } cases[] = {
      {{}, "[]"},
      {{I(0)}, "[]"},
      {{I(5)}, "[]"},
      {{I(1), I(-3), I(2)}, "[1.0, 2.0]"},
      {{I(1), I(0), I(1)}, "[-1j, 1j]"},
      {{I(1), I(0), F(1e16)}, "[1.0, (0.4+0.9j)]"},  // the tolerance exceeds 1: no sweep at all
      {{I(2), I(-3), I(-11), I(6)}, "[-2.0, 0.5, 3.0]"},
      {{PyValue::complex(0, 2), PyValue::complex(0, -8), PyValue::complex(0, 6)}, "[1.0, 3.0]"},
  };
  for (const auto& c : cases) {
    PyResult r = call(c.coeffs);
    ASSERT_TRUE(r) << c.want << " " << r.error().debug();
    EXPECT_EQ(value_repr(*r), c.want);
  }
  // On this road, a zero leading coefficient is a value error.
  ExpectError(call({I(0), I(1), I(2)}), ErrorKind::Value, "Input to polyroots must not be the zero polynomial");
  ExpectError(call({I(1), PyValue::none()}), ErrorKind::Type, "a number is required");
  // maxsteps 0 still allows 200 sweeps here
  PyResult zero_steps = call({I(1), I(-6), I(11), I(-6)}, {{"maxsteps", I(0)}, {"extraprec", S("ignored")}});
  ASSERT_TRUE(zero_steps);
  EXPECT_EQ(value_repr(*zero_steps), "[1.0, 2.0, 3.0]");
  PyResult with_error = call({I(1), I(-3), I(2)}, {{"error", PyValue::boolean(true)}});
  ASSERT_TRUE(with_error && with_error->is(ValueKind::Tuple));
  // The error estimate is at least 2^-52, the double epsilon.
  EXPECT_GE(with_error->items()[1].as_float(), 2.220446049250313e-16);
  // A NaN coefficient never converges.
  ExpectError(call({I(1), F(std::nan("")), I(1)}), ErrorKind::Unsupported, "polyroots did not converge");
  // quartic with complex roots, against mpmath
  PyResult quartic = call({I(1), I(2), I(3), I(4), I(5)});
  ASSERT_TRUE(quartic);
  // kPolyTable[13] is x⁴ + 2x³ + 3x² + 4x + 5; both roads must give the same root order.
  const PolyCase& ref = kPolyTable[13];
  ASSERT_EQ(quartic->items().size(), ref.roots.size());
  for (size_t i = 0; i < ref.roots.size(); ++i) {
    EXPECT_NEAR(quartic->items()[i].re(), ref.roots[i].re, 1e-14);
    EXPECT_NEAR(quartic->items()[i].im(), ref.roots[i].im, 1e-14);
  }
}

// ---------------- sums ----------------

TEST(MpSums, ExtendedSum) {
  AtBits bits(103);
  // An empty sum is an mpf zero.
  PyResult empty = mpmath_call("fsum", L({}));
  ASSERT_TRUE(empty && empty->is(ValueKind::Mpf));
  EXPECT_TRUE(mpfr_zero_p(AsMpf(*empty).get()));
  PyResult mixed = mpmath_call("fsum", L({I(1), PyValue::fraction(mpq_class(1, 3)), F(0.1)}));
  ASSERT_TRUE(mixed && mixed->is(ValueKind::Mpf));
  MpNum want(400), t(400);
  mpfr_set_ui(want.get(), 1, MPFR_RNDN);
  mpfr_set_ui(t.get(), 1, MPFR_RNDN);
  mpfr_div_ui(t.get(), t.get(), 3, MPFR_RNDN);
  mpfr_add(want.get(), want.get(), t.get(), MPFR_RNDN);
  mpfr_add_d(want.get(), want.get(), 0.1, MPFR_RNDN);
  // 1 + 1/3 + 0.1 must be within one ulp of the 400-bit sum.
  EXPECT_TRUE(WithinUlps(AsMpf(*mixed), want, 103, 1));
  PyResult big = mpmath_call("fsum", L({F(1e308), F(1e308)}));
  ASSERT_TRUE(big && big->is(ValueKind::Mpf));
  // 2e308 stays finite as an mpf, beyond the double range.
  EXPECT_EQ(mpfr_cmp_d(AsMpf(*big).get(), 1e308), 1);
  EXPECT_TRUE(mpfr_number_p(AsMpf(*big).get()));
  // String and complex items share one message.
  ExpectError(mpmath_call("fsum", L({I(1), S("2")})), ErrorKind::Type, "fsum of a non-number");
  ExpectError(mpmath_call("fsum", L({I(1), PyValue::complex(0, 2)})), ErrorKind::Type, "fsum of a non-number");
  ExpectError(mpmath_call("fsum", I(1)), ErrorKind::Type, "object is not iterable");
}

TEST(MpSums, DoublePrecisionSum) {
  AtBits bits(53);
  PyResult r = mpmath_call("fsum", L({F(0.1), F(0.2), F(0.3)}));
  ASSERT_TRUE(r && r->is(ValueKind::Float));
  // Plain left-to-right double addition gives 0.6000000000000001; this sum rounds once and gives
  // 0.6.
  EXPECT_EQ(r->as_float(), 0.6);
  EXPECT_FALSE(mp_fsum(ValueVec{I(1)}));
}

}  // namespace
}  // namespace qz
