// Fraction(...), the Fraction text reader, and Fractions in arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "op_testing.hpp"
#include "qz/runtime/float_text.hpp"

namespace qz {
namespace {

using namespace qz::testing;

// The expected error message for rejected text ends with the repr of the whole input.
PyError invalid(const std::string& repr) { return PyError::value("Invalid literal for Fraction: " + repr); }

// Accepted: surrounding whitespace (including non-ASCII spaces), an optional sign, and either n/d
// or a decimal with an optional exponent. Results come back reduced. The nineteen-digit rows sit
// near the 64-bit limits; 18446744073709551616 is 2^64.
TEST(FractionText, ReadsRatiosAndDecimals) {
  struct Case { const char* text; const char* want; } cases[] = {
      {" 3/4 ", "3/4"}, {"  +3/4", "3/4"}, {"-3/4  ", "-3/4"}, {"6/8", "3/4"}, {"0/5", "0"},
      {"-0/7", "0"}, {"007/014", "1/2"}, {"\t12\n", "12"},
      {"\xC2\xA0" "3/4" "\xE2\x80\x83", "3/4"},  // no-break space and em space
      {"1.25", "5/4"}, {".5", "1/2"}, {"5.", "5"}, {"1e3", "1000"}, {"1E-3", "1/1000"},
      {"2.5e-1", "1/4"}, {"-0.125", "-1/8"}, {"+.5e+1", "5"}, {"000.000", "0"},
      {"1.50", "3/2"}, {"0e-99999", "0"}, {"12345678901234567890.5", "24691357802469135781/2"},
      // Around nineteen digits and nineteen decimal places.
      {"9999999999999999999", "9999999999999999999"}, {"99999999.99999999999", "9999999999999999999/100000000000"},
      {"0.0000000000000000001", "1/10000000000000000000"}, {"0.00000000000000000025", "1/4000000000000000000"},
      {"-18446744073709551616.0", "-18446744073709551616"}, {"1.5e19", "15000000000000000000"},
  };
  for (const auto& c : cases) {
    auto got = fraction_from_str(c.text);
    ASSERT_TRUE(got) << c.text << ": " << got.error().debug();
    EXPECT_EQ(*got, mpq_class(c.want)) << c.text;
    // Each result must be canonical: a positive denominator, coprime with the numerator.
    EXPECT_EQ(got->get_den() > 0 && gcd(got->get_num(), got->get_den()) == 1, true) << c.text;
  }
}

// Refused: spaces inside the text, a signed denominator, a decimal inside a ratio, underscores,
// inf and nan, hex, non-ASCII bytes as digits, and exponents outside int64_t.
TEST(FractionText, RefusesEverythingOutsideTheGrammar) {
  const char* texts[] = {
      "3 / 4", "3/-4", "3/+4", "1.5/2", "/4", "4/", "1/2/3", "", "   ", "+", "-", ".", "+.",
      "1e", "1e+", "e5", ".e5", "1_000", "inf", "nan", "0x10", "1..2", "1.2.3", "1e5e5",
      "1e5.0", "--1", "+-1", "1 2", "\xD9\xA1", "1/\xD9\xA1", "1e9223372036854775808",
      "1e-9223372036854775809", "1e99999999999999999999",
  };
  for (const char* t : texts) {
    auto got = fraction_from_str(t);
    ASSERT_FALSE(got) << t;
    // The expected message is built with value_repr of the same text, so it quotes exactly as the
    // reader does.
    EXPECT_EQ(got.error(), invalid(value_repr(S(t)))) << t;
  }
  // The message quotes the whole argument, its surrounding spaces kept.
  EXPECT_EQ(fraction_from_str(" x ").error(), invalid("' x '"));
  // When the text holds a single quote, the repr switches to double quotes.
  EXPECT_EQ(fraction_from_str("it's").error(), invalid("\"it's\""));
}

TEST(FractionText, ZeroDenominatorAndScaleLimit) {
  // A zero denominator raises ZeroDivision even when the numerator is zero too.
  EXPECT_EQ(fraction_from_str("3/0").error(), PyError::zero_division());
  EXPECT_EQ(fraction_from_str("-0/000").error(), PyError::zero_division());
  const PyError beyond = PyError::unsupported("a decimal exponent beyond 100000");
  // The limit applies to the exponent after the decimal places are folded in. For example,
  // 1.5e100001 is 15e100000 and passes, while 0.1e-100000 is 1e-100001 and is refused. Bare
  // exponents one past ±100000 are refused.
  struct Case { const char* text; bool accepted; } cases[] = {
      {"1e100000", true}, {"1e100001", false}, {"1.5e100001", true}, {"1.55e100001", true},
      {"1e-100000", true}, {"1e-100001", false}, {"0.1e-99999", true}, {"0.1e-100000", false},
      {"1e-9223372036854775808", false}, {"0.5e-9223372036854775808", false},
      {"1e9223372036854775807", false},
  };
  for (const auto& c : cases) {
    auto got = fraction_from_str(c.text);
    if (c.accepted) {
      EXPECT_TRUE(got) << c.text;
    } else {
      ASSERT_FALSE(got) << c.text;
      EXPECT_EQ(got.error(), beyond) << c.text;
    }
  }
  // ten_5 holds 10^100000, so 1.5e100001 must equal exactly 15 × 10^100000.
  mpz_class ten_5;
  mpz_ui_pow_ui(ten_5.get_mpz_t(), 10, 100000);
  EXPECT_EQ(*fraction_from_str("1.5e100001"), mpq_class(15 * ten_5));
  EXPECT_EQ(*fraction_from_str("-1e-100000"), mpq_class(mpz_class(-1), ten_5));
}

// Integers, bools and Fractions are accepted on either side; floats and strings are not. The
// result is reduced with its sign on the numerator: 1/-2 gives -1/2. A zero denominator, integer
// or Fraction, gives ZeroDivision.
TEST(FractionConstructor, TwoArguments) {
  struct Case { PyValue n, d; PyResult want; } cases[] = {
      {I(2), I(4), Q("1/2")},
      {I(1), I(-2), Q("-1/2")},
      {Q("1/2"), Q("1/3"), Q("3/2")},
      {B(true), I(3), Q("1/3")},
      {Pow2(70), Pow2(68), Q("4")},
      {I(6), I(3), Q("2")},
      {I(0), I(-5), Q("0")},
      {I(1), I(0), PyError::zero_division()},
      {I(1), Q("0"), PyError::zero_division()},
      {F(1.5), I(2), PyError::type("unsupported operand for Fraction")},
      {I(2), F(1.0), PyError::type("unsupported operand for Fraction")},
      {S("1"), I(2), PyError::type("unsupported operand for Fraction")},
      // The numerator is looked at first.
      {PyValue::none(), I(0), PyError::type("unsupported operand for Fraction")},
  };
  for (const auto& c : cases) {
    PyValue args[] = {c.n, c.d};
    PyResult got = value_fraction(args);
    SCOPED_TRACE(value_repr(c.n) + ", " + value_repr(c.d));
    EXPECT_TRUE(matches(got, c.want));
  }
}

// A float becomes its exact binary ratio: 0.1 gives 3602879701896397/2^55, and -0.0 gives 0. NaN
// is a value error and an infinity overflows. Strings go through the text reader. Lists, complex
// values and None get the type error.
TEST(FractionConstructor, OneArgument) {
  const PyError not_rational = PyError::type("argument should be a string or a Rational instance");
  struct Case { PyValue x; PyResult want; } cases[] = {
      {F(0.1), Q("3602879701896397/36028797018963968")},
      {F(-2.5), Q("-5/2")},
      {F(-0.0), Q("0")},
      {F(std::ldexp(3.0, 1000)), PyValue::fraction(mpq_class(3 * pow2z(1000)))},
      {F(std::ldexp(1.0, -1074)), PyValue::fraction(mpq_class(mpz_class(1), pow2z(1074)))},
      {F(kNaN), PyError::value("cannot convert NaN to integer ratio")},
      {F(-kInf), PyError::overflow()},
      {S(" 6/8 "), Q("3/4")},
      {S("1/0"), PyError::zero_division()},
      {S("x"), PyError::value("Invalid literal for Fraction: 'x'")},
      {B(true), Q("1")},
      {I(-7), Q("-7")},
      {Pow2(70), PyValue::fraction(mpq_class(pow2z(70)))},
      {Q("2/3"), Q("2/3")},
      {L({I(1)}), not_rational},
      {C(1, 0), not_rational},
      {PyValue::none(), not_rational},
  };
  for (const auto& c : cases) {
    PyValue args[] = {c.x};
    PyResult got = value_fraction(args);
    SCOPED_TRACE(value_repr(c.x));
    EXPECT_TRUE(matches(got, c.want));
  }
  // Any count but two reads the first argument alone.
  PyValue three[] = {S("1/3"), I(5), I(7)};
  EXPECT_TRUE(gives(value_fraction(three), Q("1/3")));
  // A Fraction argument gives an equal but separate value.
  PyValue q = Q("2/3");
  PyValue one[] = {q};
  PyResult copy = value_fraction(one);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->same_object(q));
  // An empty argument list gives an error result.
  EXPECT_FALSE(value_fraction(std::span<const PyValue>()));
}

// With an int, the result stays a Fraction; with a float it becomes a float, and with a complex a
// complex. // gives an int while % stays a Fraction. A negative integer exponent inverts the base,
// and the sign follows the exponent's parity.
TEST(FractionArithmetic, KindsOfResults) {
  struct Case { PyResult got; PyResult want; } cases[] = {
      {value_add(Q("1/3"), Q("1/6")), Q("1/2")},
      {value_mul(Q("3/2"), I(2)), Q("3")},
      {value_sub(I(1), Q("1/2")), Q("1/2")},
      {value_add(Q("1/2"), F(0.25)), F(0.75)},
      {value_mul(Q("1/2"), C(0, 1)), C(0, 0.5)},
      {value_floordiv(Q("7/2"), I(2)), I(1)},
      {value_mod(Q("7/2"), I(2)), Q("3/2")},
      {value_floordiv(Pow2(70), Q("1/2")), Pow2(71)},
      {value_pow(Q("2/3"), I(-2)), Q("9/4")},
      {value_pow(Q("-2/3"), I(-3)), Q("-27/8")},
      {value_pow(Q("-2/3"), I(-2)), Q("9/4")},
      {value_pow(Q("-2/3"), I(3)), Q("-8/27")},
      {value_pow(Q("-1/2"), I(0)), Q("1")},
      {value_pow(Q("0"), I(-1)), PyError::zero_division()},
      {value_pow(Q("4"), F(0.5)), F(2.0)},
      {value_neg(Q("1/2")), Q("-1/2")},
      {value_abs(Q("-1/2")), Q("1/2")},
      {value_numerator(Q("-6/4")), I(-3)},
      {value_denominator(Q("-6/4")), I(2)},
      {value_floordiv(Q("1/2"), C(1, 0)), PyError::type("unsupported operand for //")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(c.got, c.want));
  // Fraction(3, 1) keeps the Fraction kind even though its str is "3".
  PyValue three[] = {I(3), I(1)};
  PyResult whole = value_fraction(three);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(whole->is(ValueKind::Fraction));
  EXPECT_EQ(value_str(*whole), "3");
}

// The ordering is exact across kinds, so the double 0.1 compares above 1/10. A NaN operand and a
// string on either side give errors.
TEST(FractionArithmetic, ComparisonsAndFloatsOfMixedKinds) {
  struct Order { PyValue a, b; Res<Ordering> want; } orders[] = {
      {Q("1/3"), I(1), Ordering::Less},
      {I(1), Q("1/3"), Ordering::Greater},
      {Q("2"), I(2), Ordering::Equal},
      {B(true), Q("1/2"), Ordering::Greater},
      {Q("1/3"), F(0.5), Ordering::Less},
      {F(0.1), Q("1/10"), Ordering::Greater},  // the float is a little above 1/10
      {Pow2(70), Q("1/2"), Ordering::Greater},
      {Q("-1/2"), Pow2(70), Ordering::Less},
      {Q("1/2"), F(-kInf), Ordering::Greater},
      {F(kNaN), Q("1/2"), PyError::unsupported("nan")},
      {Q("1/2"), S("a"), PyError::type("unsupported operand for <")},
      {S("a"), Q("1/2"), PyError::type("unsupported operand for <")},
  };
  for (const auto& c : orders) {
    SCOPED_TRACE(value_repr(c.a) + " vs " + value_repr(c.b));
    Res<Ordering> got = value_order(c.a, c.b);
    ASSERT_EQ(got.ok(), c.want.ok());
    if (got) EXPECT_EQ(*got, *c.want);
    else EXPECT_EQ(got.error(), c.want.error());
  }
  // Equality is exact: 1/2 equals 0.5, but 1/3 is not equal to the double nearest it.
  EXPECT_TRUE(value_eq(Q("1/2"), F(0.5)));
  EXPECT_FALSE(value_eq(Q("1/3"), F(1.0 / 3.0)));
  // Floats of Fractions, both parts near 53 bits: correctly rounded, ties to even.
  auto big = [](int bits, long plus) { return mpz_class(pow2z(bits) + plus); };
  struct ToFloat { PyValue q; double want; } floats[] = {
      {PyValue::fraction(mpq_class(big(53, -1), big(53, -3))), 1.0000000000000002},
      {PyValue::fraction(mpq_class(big(53, 1), 2)), 4503599627370496.0},
      {PyValue::fraction(mpq_class(-big(53, -1), 3)), -3002399751580330.5},
      {PyValue::fraction(mpq_class(mpz_class(1), big(53, -1))), 1.1102230246251568e-16},
      {PyValue::fraction(mpq_class(big(60, 1), big(53, -1))), 128.00000000000003},
  };
  for (const auto& c : floats) {
    SCOPED_TRACE(value_repr(c.q));
    EXPECT_EQ(value_to_f64(c.q).value(), c.want);
  }
}

// Every pair from the list goes through +, -, * and / and is compared with GMP's own result. The
// parts must match exactly, not just the value.
TEST(FractionArithmetic, ExactAroundSixtyFourBits) {
  // Parts and intermediate products on both sides of 64 bits: each result is the
  // rational GMP computes, in lowest terms.
  const mpz_class big = pow2z(62) + 1, max64("9223372036854775807"), min64("-9223372036854775808");
  const mpq_class values[] = {
      mpq_class(0), mpq_class(1, 3), mpq_class(-7, 6), mpq_class(big, 3), mpq_class(-big, 5),
      mpq_class(max64), mpq_class(min64), mpq_class(1, max64), mpq_class(max64 - 1, max64),
      mpq_class(pow2z(70) + 1, 3), mpq_class(6, 4) /* canonicalised below */};
  // The same value and the same two integers of its lowest terms.
  auto same = [](const PyResult& got, const mpq_class& want) -> ::testing::AssertionResult {
    PyValue w = PyValue::fraction(want);
    if (!gives(got, w)) return gives(got, w);
    if (got->frac().get_num() != want.get_num() || got->frac().get_den() != want.get_den())
      return ::testing::AssertionFailure() << "not in lowest terms: " << describe(got);
    return ::testing::AssertionSuccess();
  };
  // Values are copied and canonicalized because mpq_class(6, 4) is not reduced until then.
  for (mpq_class a : values) {
    a.canonicalize();
    for (mpq_class b : values) {
      b.canonicalize();
      PyValue x = PyValue::fraction(a), y = PyValue::fraction(b);
      SCOPED_TRACE(a.get_str() + " and " + b.get_str());
      EXPECT_TRUE(same(value_add(x, y), a + b));
      EXPECT_TRUE(same(value_sub(x, y), a - b));
      EXPECT_TRUE(same(value_mul(x, y), a * b));
      // A zero divisor must give ZeroDivision, and the rest of the checks for that pair are
      // skipped.
      if (sgn(b) == 0) {
        EXPECT_TRUE(matches(value_truediv(x, y), PyError::zero_division()));
        continue;
      }
      EXPECT_TRUE(same(value_truediv(x, y), a / b));
      // The two-integer constructor is checked only when both values are integers that fit a long,
      // so get_si gives them exactly.
      if (a.get_den() == 1 && b.get_den() == 1 && mpz_fits_slong_p(a.get_num_mpz_t()) && mpz_fits_slong_p(b.get_num_mpz_t())) {
        PyValue parts[] = {PyValue::integer(a.get_num().get_si()), PyValue::integer(b.get_num().get_si())};
        EXPECT_TRUE(same(value_fraction(parts), a / b));
      }
    }
  }
}

// Bases include 0, ±1 and a part past 2^62, and exponents sit on both sides of ±64. Zero to a
// negative power must give ZeroDivision.
TEST(FractionArithmetic, IntegerPowersAroundSixtyFourBits) {
  const mpq_class bases[] = {mpq_class(-2), mpq_class(2), mpq_class(-3, 2), mpq_class(7, 3), mpq_class(1),
                             mpq_class(-1), mpq_class(0), mpq_class(pow2z(62) + 1, 3), mpq_class(-1, 5)};
  const long exponents[] = {-65, -64, -63, -40, -1, 0, 1, 2, 39, 40, 62, 63, 64, 65};
  for (const mpq_class& b : bases) {
    for (long e : exponents) {
      SCOPED_TRACE(b.get_str() + " ** " + std::to_string(e));
      PyResult got = value_pow(PyValue::fraction(b), PyValue::integer(e));
      if (sgn(b) == 0 && e < 0) {
        EXPECT_TRUE(matches(got, PyError::zero_division()));
        continue;
      }
      unsigned long k = static_cast<unsigned long>(e < 0 ? -e : e);
      mpq_class want;
      // Coprime parts stay coprime under a power, so raising each part separately gives lowest
      // terms. 1/want then inverts and moves any sign to the numerator.
      mpz_pow_ui(want.get_num_mpz_t(), b.get_num_mpz_t(), k);
      mpz_pow_ui(want.get_den_mpz_t(), b.get_den_mpz_t(), k);
      if (e < 0) want = 1 / want;
      ASSERT_TRUE(got && got->is(ValueKind::Fraction)) << describe(got);
      EXPECT_EQ(got->frac().get_num(), want.get_num());
      EXPECT_EQ(got->frac().get_den(), want.get_den());
    }
  }
}

// fraction_of_float_repr must equal parsing the shortest text of x, not its binary value. For
// example, 0.1 gives 1/10 rather than its exact ratio, and -0.0 gives 0.
TEST(FractionOfFloatRepr, IsTheFractionOfTheShortestText) {
  const double xs[] = {0.1,     -0.0,     0.0,   1e-5,   1.5e16,  1e300, 5e-324, -123456.789, 0.30000000000000004,
                       1e22,    1e23,     2.5,   -7.0,   1e-19,   1.2345e-15, 1e-20, 1.7976931348623157e308,
                       4.56e-3, 99999.99, 1e15,  1e16,   -2.2250738585072014e-308};
  for (double x : xs) {
    SCOPED_TRACE(float_repr(x));
    auto want = fraction_from_str(float_repr(x));
    ASSERT_TRUE(want);
    PyValue got = fraction_of_float_repr(x);
    ASSERT_TRUE(got.is(ValueKind::Fraction));
    EXPECT_EQ(got.frac().get_num(), want->get_num());
    EXPECT_EQ(got.frac().get_den(), want->get_den());
  }
}

}  // namespace
}  // namespace qz
