// Operators of the runtime: results, kinds, errors and the work they charge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numbers>
#include <string>
#include <string_view>
#include <thread>

#include "op_testing.hpp"

namespace qz {
namespace {

using namespace qz::testing;

// Maps an operator's spelling in a case table to its runtime function. An unknown spelling records
// a test failure and returns an error, so that row cannot match either.
PyResult apply(std::string_view op, const PyValue& a, const PyValue& b) {
  if (op == "+") return value_add(a, b);
  if (op == "-") return value_sub(a, b);
  if (op == "*") return value_mul(a, b);
  if (op == "/") return value_truediv(a, b);
  if (op == "//") return value_floordiv(a, b);
  if (op == "%") return value_mod(a, b);
  if (op == "**") return value_pow(a, b);
  ADD_FAILURE() << "no operator " << op;
  return PyError::other("no operator");
}

// One table row: the left operand, the operator text, the right operand, and the expected value or
// error.
struct OpCase {
  PyValue a;
  const char* op;
  PyValue b;
  PyResult want;
};

void check_cases(const std::vector<OpCase>& cases) {
  for (const auto& c : cases) {
    // Names the failing row in the gtest output, because one test checks many rows.
    SCOPED_TRACE(value_repr(c.a) + " " + c.op + " " + value_repr(c.b));
    EXPECT_TRUE(matches(apply(c.op, c.a, c.b), c.want));
  }
}

// Errors shared by many tables. They are compared with ==, so both the kind and the text must
// agree.
const PyError kZeroDiv = PyError::zero_division();
const PyError kOverflow = PyError::overflow();
// Expected when an exponent, a whole-Fraction exponent or a list index needs more than 64 bits.
const PyError kBeyond64 = PyError::unsupported("an integer beyond 64 bits");
// A result over the integer size limit names that limit, not 64 bits.
const PyError kIntLimit = PyError::unsupported("an integer beyond the limit of 4194304 bits");
// The TypeError that an operator gives for operand kinds it does not accept. The unary tables pass
// "unary -", "abs", ">>" and "&" as names.
PyError unsupported_op(const char* op) { return PyError::type(std::string("unsupported operand for ") + op); }

// ---- + - * / ----

TEST(Arithmetic, IntegersWidenAndNarrow) {
  // Results past the int64 range become BigInt, and big results back inside the range narrow to
  // Int. Bools act as 0 and 1 and give Int, never Bool. For example, INT64_MIN * -1 is 2^63, one
  // past INT64_MAX, so the result is a BigInt.
  check_cases({
      {I(INT64_MAX), "+", I(1), Big("9223372036854775808")},
      {I(INT64_MIN), "-", I(1), Big("-9223372036854775809")},
      {Pow2(32), "*", Pow2(32), Big("18446744073709551616")},
      {I(INT64_MIN), "*", I(-1), Big("9223372036854775808")},
      {Pow2(64), "-", Big("9223372036854775809"), I(INT64_MAX)},
      {Big("-9223372036854775809"), "+", I(1), I(INT64_MIN)},
      {Big("-18446744073709551616"), "+", Pow2(64), I(0)},
      {Pow2(64), "+", Pow2(64), Big("36893488147419103232")},
      {Big("-9223372036854775809"), "-", Big("-18446744073709551617"), Big("9223372036854775808")},
      {Pow2(64), "-", Pow2(65), Big("-18446744073709551616")},
      {Big("-9223372036854775809"), "-", Pow2(63), Big("-18446744073709551617")},
      {I(5), "-", I(7), I(-2)},
      {I(-4), "*", I(6), I(-24)},
      {B(true), "+", B(true), I(2)},
      {B(true), "-", B(true), I(0)},
      {B(true), "+", F(2.5), F(3.5)},
      {Pow2(70), "*", B(false), I(0)},
  });
}

TEST(Arithmetic, TrueDivisionConvertsIntsToFloatsFirst) {
  // Every zero divisor, including -0.0 and a zero divisor under a NaN dividend, raises
  // ZeroDivision instead of giving inf or NaN. A result too large for a double, -1e308 / 1e-308,
  // becomes -inf rather than an error.
  check_cases({
      {I(7), "/", I(2), F(3.5)},
      // 9007199254740993 becomes 9007199254740992.0 before dividing.
      {I(9007199254740993), "/", I(3), F(3002399751580330.5)},
      {B(true), "/", I(4), F(0.25)},
      {I(1), "/", I(0), kZeroDiv},
      {F(1.0), "/", F(0.0), kZeroDiv},
      {I(1), "/", F(-0.0), kZeroDiv},
      {F(0.0), "/", F(0.0), kZeroDiv},
      {F(kNaN), "/", I(0), kZeroDiv},
      {F(1.0), "/", F(kInf), F(0.0)},
      {F(-1e308), "/", F(1e-308), F(-kInf)},
  });
}

TEST(Arithmetic, BigIntegerDivisionRoundsTheExactQuotient) {
  // Big integers are divided exactly and only then rounded. So 10^400 / 10^399 gives 10.0 although
  // neither operand fits in a double, a quotient too large for a double (10^400 / 3) is Overflow,
  // and a tiny one becomes a signed zero.
  check_cases({
      {Pow10(400), "/", I(3), kOverflow},
      {I(1), "/", Pow10(400), F(0.0)},
      {I(-1), "/", Pow10(400), F(-0.0)},
      // A zero quotient takes the sign of the operands, as CPython's 0 / -10**23 does.
      {I(0), "/", Big("-100000000000000000000000"), F(-0.0)},
      {I(0), "/", Big("100000000000000000000000"), F(0.0)},
      {Pow10(400), "/", Pow10(399), F(10.0)},
      // 2^64 + 1 over 2 is 2^63 + 0.5, which the nearest double rounds to 2^63.
      {Big("18446744073709551617"), "/", I(2), F(9223372036854775808.0)},
      {Pow2(70), "/", I(0), kZeroDiv},
      {Pow2(70), "/", B(false), kZeroDiv},
  });
}

TEST(Arithmetic, BigIntegersBeyondTheFloatRange) {
  // A BigInt outside the double range meeting a float is converted first and overflows, even when
  // the float is 0.0 and the exact product would be 0.
  check_cases({
      {Pow10(400), "+", F(1.5), kOverflow},
      {F(1.5), "-", Pow10(400), kOverflow},
      {Pow10(400), "*", F(0.0), kOverflow},
      {Pow10(400), "/", F(2.0), kOverflow},
      // The divisor is looked at first, so its zero wins.
      {Pow10(400), "/", F(0.0), kZeroDiv},
      // A complex that cannot take the big int leaves no step that applies.
      {C(1, 2), "+", Pow10(400), unsupported_op("+")},
      {Pow10(400), "*", C(1, 2), unsupported_op("*")},
      {Pow10(400), "-", Pow10(400), I(0)},
  });
}

TEST(Arithmetic, BigProductsAreBoundedButSumsAreNot) {
  // 2^2100000 has 2100001 bits. Its square would need about 4200001 bits, over the 4194304-bit
  // limit, while the doubled sum has 2100002 bits and is allowed because sums are not checked.
  PyValue huge = Pow2(2100000);
  EXPECT_TRUE(fails(value_mul(huge, huge), kIntLimit));
  PyResult sum = value_add(huge, huge);
  ASSERT_TRUE(sum);
  EXPECT_EQ(sum->bigint(), pow2z(2100001));
  // 2^4194303 has 4194304 bits, the most a product may have.
  PyResult within = value_mul(Pow2(4194302), I(2));
  ASSERT_TRUE(within);
  EXPECT_EQ(within->bigint(), pow2z(4194303));
  // 2^4194303 * 2 = 2^4194304 needs 4194305 bits, one over the limit. The sign of a factor does
  // not change the check.
  EXPECT_TRUE(fails(value_mul(Pow2(4194303), I(2)), kIntLimit));
  EXPECT_TRUE(fails(value_mul(I(-2), Pow2(4194303)), kIntLimit));
}

TEST(Arithmetic, Complex) {
  // Ints, Bools and Fractions promote to complex. (1+2j)/(3+4j) = (1+2j)(3-4j)/25 = (11+2j)/25 =
  // 0.44+0.08j. A zero divisor is ZeroDivision whatever the signs of its zero parts.
  check_cases({
      {C(1, 2), "+", I(3), C(4, 2)},
      {C(1, 2), "-", C(0.5, -1), C(0.5, 3)},
      {C(1, 2), "*", C(3, 4), C(-5, 10)},
      {C(1, 2), "/", C(3, 4), C(0.44, 0.08)},
      {C(1, 2), "/", I(0), kZeroDiv},
      {I(1), "/", C(0, 0), kZeroDiv},
      {C(1, 2), "/", C(0, -0.0), kZeroDiv},
      {Q("1/2"), "*", C(0, 1), C(0, 0.5)},
      {Q("1/2"), "+", C(0, 1), C(0.5, 1)},
      {B(true), "*", C(2, 3), C(2, 3)},
      {S("a"), "+", C(0, 1), unsupported_op("+")},
  });
}

TEST(Arithmetic, ComplexDivisionScalesByTheLargerPart) {
  // Each row holds the dividend parts, the divisor parts and the expected parts, which are
  // compared bit for bit.
  struct Case { double ar, ai, br, bi, re, im; } cases[] = {
      // A naive |b|^2 would overflow and give 0 here.
      {1e300, 1e300, 1e300, 1e300, 1.0, 0.0},
      {1e300, -1e300, 1e300, 1e300, 0.0, -1.0},
      {1, 2, 3, 4, 0.44, 0.08},
      {1, 0, 0, 2, 0.0, -0.5},
      {1, 0, kNaN, 0, kNaN, kNaN},
      {1, 0, 1, kNaN, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    // zero starts true, so the test sees complex_div_raw clear it for a non-zero divisor. The flag
    // reports a zero divisor in place of an error.
    bool zero = true;
    auto [re, im] = complex_div_raw(c.ar, c.ai, c.br, c.bi, &zero);
    EXPECT_FALSE(zero);
    EXPECT_TRUE(same_double(re, c.re) && same_double(im, c.im))
        << "(" << c.ar << "," << c.ai << ")/(" << c.br << "," << c.bi << ") gave (" << re << "," << im << ")";
  }
  // Here the flag starts false and must be set for a divisor of 0.0 and -0.0. The returned parts
  // are ignored.
  bool zero = false;
  (void)complex_div_raw(1, 1, 0.0, -0.0, &zero);
  EXPECT_TRUE(zero);
}

TEST(Arithmetic, Fractions) {
  // Fractions stay exact with Ints, Bools and other Fractions and are kept reduced: 1/3 + 1/6 =
  // 1/2, and 1/3 + 2/3 stays the Fraction 1. 1/2 - 2^70 = (1 - 2^71)/2 gives the numerator shown.
  // A float operand makes the result a float.
  check_cases({
      {Q("1/3"), "+", Q("2/3"), Q("1")},
      {Q("1/3"), "+", Q("1/6"), Q("1/2")},
      {I(1), "/", Q("2"), Q("1/2")},
      {Q("3/4"), "/", I(3), Q("1/4")},
      {Q("1/2"), "-", Pow2(70), Q("-2361183241434822606847/2")},
      {B(true), "*", Q("2/3"), Q("2/3")},
      {Q("1/2"), "/", Q("0"), kZeroDiv},
      {Q("1/2"), "/", I(0), kZeroDiv},
      {Q("1/2"), "+", F(0.25), F(0.75)},
      {F(1.0), "-", Q("1/3"), F(1.0 - 1.0 / 3.0)},
      {Q("1/2"), "/", F(0.0), kZeroDiv},
      {Q("1/2"), "+", S("a"), unsupported_op("+")},
  });
}

TEST(Arithmetic, FractionBeyondTheFloatRangeMeetsAFloatAsInfinity) {
  // 10^400 / 3 is a Fraction too large for a double. Against a float it becomes ±infinity rather
  // than raising Overflow as a BigInt would.
  PyValue q = PyValue::fraction(mpq_class(mpz_class(Pow10(400).bigint()), mpz_class(3)));
  EXPECT_TRUE(gives(value_add(q, F(1.0)), F(kInf)));
  EXPECT_TRUE(gives(value_sub(F(1.0), q), F(-kInf)));
}

TEST(Arithmetic, SequencesJoinOnlyWithTheirOwnKind) {
  // Concatenation needs two operands of the same sequence kind. A list with a tuple, or any
  // sequence with a number, is refused.
  check_cases({
      {S("ab"), "+", S("\xC3\xA9"), S("ab\xC3\xA9")},
      {L({I(1)}), "+", L({I(2), S("x")}), L({I(1), I(2), S("x")})},
      {T({I(1)}), "+", T({}), T({I(1)})},
      {S("a"), "+", I(1), unsupported_op("+")},
      {L({I(1)}), "+", T({I(2)}), unsupported_op("+")},
      {T({I(1)}), "-", T({I(1)}), unsupported_op("-")},
      {PyValue::none(), "+", I(1), unsupported_op("+")},
      {S("a"), "/", S("b"), unsupported_op("/")},
  });
  PyValue a = L({I(1)});
  PyResult joined = value_add(a, a);
  ASSERT_TRUE(joined);
  // The result is a new object and the operand keeps its single item, so + does not append in
  // place.
  EXPECT_FALSE(joined->same_object(a));
  EXPECT_EQ(a.items().size(), 1u);
}

TEST(Arithmetic, Repetition) {
  // Only str and list repeat, and only by an Int on either side. A count of zero or below gives an
  // empty result. Bool, float and BigInt counts are refused. An empty sequence times INT64_MAX
  // stays empty without reaching the size limit.
  check_cases({
      {S("ab"), "*", I(3), S("ababab")},
      {I(3), "*", S("ab"), S("ababab")},
      {S("ab"), "*", I(-1), S("")},
      {S("\xC3\xA9"), "*", I(2), S("\xC3\xA9\xC3\xA9")},
      {L({I(1), I(2)}), "*", I(2), L({I(1), I(2), I(1), I(2)})},
      {I(2), "*", L({I(7)}), L({I(7), I(7)})},
      {L({I(1)}), "*", I(0), L({})},
      {L({I(1)}), "*", I(INT64_MIN), L({})},
      {S(""), "*", I(INT64_MAX), S("")},
      {L({}), "*", I(INT64_MAX), L({})},
      {T({I(1)}), "*", I(2), unsupported_op("*")},
      {S("ab"), "*", B(true), unsupported_op("*")},
      {S("ab"), "*", F(2.0), unsupported_op("*")},
      {S("ab"), "*", Pow2(70), unsupported_op("*")},
      {S("ab"), "*", S("c"), unsupported_op("*")},
  });
  PyValue inner = L({I(1)});
  PyResult rep = value_mul(L({inner}), I(2));
  ASSERT_TRUE(rep);
  // Repetition copies references: both items of the result are the same inner list object.
  EXPECT_TRUE(rep->items()[0].same_object(inner));
  EXPECT_TRUE(rep->items()[1].same_object(inner));
}

TEST(Arithmetic, RepetitionTooLargeIsRefused) {
  // The limit counts result items, which are characters for a str. 2 × 25000001 = 50000002 is one
  // pair over it, and 3 × 16666667 = 50000001 is over it for the list.
  const PyError refused = PyError::unsupported("a repetition beyond 50000000 items");
  EXPECT_TRUE(fails(value_mul(S("ab"), I(25000001)), refused));
  EXPECT_TRUE(fails(value_mul(I(INT64_MAX), S("x")), refused));
  EXPECT_TRUE(fails(value_mul(L({I(1), I(2), I(3)}), I(16666667)), refused));
  EXPECT_TRUE(fails(value_mul(L({I(1)}), I(INT64_MAX)), refused));
  // 2 × 25000000 = 50000000 items, exactly the limit, is allowed.
  PyResult largest = value_mul(S("ab"), I(25000000));
  ASSERT_TRUE(largest);
  EXPECT_EQ(largest->text_chars(), 50000000u);
}

TEST(Arithmetic, SetDifference) {
  // Subtracting lists or sets gives a Set in the left operand's first-seen order. It drops
  // duplicates and every element equal to one on the right. A non-sequence right operand, or two
  // dicts, is refused.
  check_cases({
      {L({I(1), I(2), I(2), I(3)}), "-", L({I(2)}), Set({I(1), I(3)})},
      {Set({I(1), I(2), I(3)}), "-", L({I(2)}), Set({I(1), I(3)})},
      {L({I(3), I(1)}), "-", Set({}), Set({I(3), I(1)})},
      // Equal values are one element; the first occurrence stays.
      {L({I(1), B(true), F(1.0), I(2)}), "-", L({}), Set({I(1), I(2)})},
      {L({I(1), I(2)}), "-", L({F(2.0)}), Set({I(1)})},
      {L({I(1)}), "-", I(1), unsupported_op("-")},
      {PyValue::dict({}), "-", PyValue::dict({}), unsupported_op("-")},
  });
  PyValue a = L({I(1), I(2)});
  PyResult self = value_sub(a, a);
  ASSERT_TRUE(self);
  // a - a gives an empty Set, even when both operands are one object.
  EXPECT_TRUE(same_value(*self, Set({})));
}

TEST(Arithmetic, ToSetKeepsFirstOccurrences) {
  // A string gives its characters and a dict gives its keys. The keys 2 and 2.0 are one element,
  // and the earlier Int stays.
  PyResult s = value_to_set(S("abca"));
  ASSERT_TRUE(s);
  EXPECT_TRUE(same_value(*s, Set({S("a"), S("b"), S("c")})));
  PyResult keys = value_to_set(PyValue::dict({{I(2), I(0)}, {F(2.0), I(1)}, {I(3), I(2)}}));
  ASSERT_TRUE(keys);
  EXPECT_TRUE(same_value(*keys, Set({I(2), I(3)})));
  EXPECT_TRUE(fails(value_to_set(I(5)), PyError::type("object is not iterable")));
  // 0, False and -0.0 are equal under value_eq and collapse into the first 0. The string "0" stays
  // distinct.
  ValueVec unique = unique_values({I(0), B(false), F(-0.0), S("0"), I(0)});
  ASSERT_EQ(unique.size(), 2u);
  EXPECT_TRUE(same_value(unique[0], I(0)));
  EXPECT_TRUE(same_value(unique[1], S("0")));
}

TEST(Arithmetic, IntSubWide) {
  // Subtracts two int64 values without wrapping, widening only when needed: INT64_MAX - INT64_MIN
  // = 2^64 - 1. -1 - INT64_MIN fits, so it stays an Int.
  EXPECT_TRUE(gives(int_sub_wide(INT64_MIN, 1), Big("-9223372036854775809")));
  EXPECT_TRUE(gives(int_sub_wide(INT64_MAX, INT64_MIN), Big("18446744073709551615")));
  EXPECT_TRUE(gives(int_sub_wide(-1, INT64_MIN), I(INT64_MAX)));
}

// ---- big ints around the payload's own limbs (12 limbs of 64 bits) ----

// A sum of terms "2^n" and decimal integers, each signed: "2^768-2^385+1".
mpz_class powers(std::string_view text) {
  // Reads signed terms from left to right. Each term is either 2^n, built by pow2z, or a decimal
  // literal. A first term without a sign is positive.
  mpz_class sum;
  size_t i = 0;
  while (i < text.size()) {
    bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') ++i;
    // A term ends at the next sign or at the end of the text, so a term cannot hold a sign of its
    // own.
    size_t end = text.find_first_of("+-", i);
    std::string term(text.substr(i, end == std::string_view::npos ? text.size() - i : end - i));
    mpz_class t = term.rfind("2^", 0) == 0 ? pow2z(std::stoul(term.substr(2))) : mpz_class(term);
    sum += negative ? mpz_class(-t) : t;
    // i has already passed the sign, so only the term's length is added.
    i += term.size();
  }
  return sum;
}
// For example, Z("2^768-2^385+1") is (2^384 - 1)^2.
PyValue Z(std::string_view text) { return value_from_bigint(powers(text)); }

TEST(Arithmetic, BigIntsAcrossThePayloadLimbLimit) {
  // With 64-bit limbs, 2^704 - 1 fills 11 limbs and 2^704 needs 12, while 2^768 - 1 fills 12 and
  // 2^768 needs 13.
  check_cases({
      // Carries into the twelfth limb stay in the payload; into the thirteenth they leave it.
      {Z("2^704-1"), "+", I(1), Z("2^704")},
      {Z("2^768-1"), "+", I(1), Z("2^768")},
      {Z("-2^768+1"), "-", I(1), Z("-2^768")},
      {Z("2^768"), "-", I(1), Z("2^768-1")},
      {Z("2^704-1"), "-", Z("-2^704+1"), Z("2^705-2")},
      {Z("-2^704+1"), "-", Z("2^704-1"), Z("-2^705+2")},
      // Cancellation, and the sign taken from the larger magnitude.
      {Z("2^704"), "-", Z("2^704"), I(0)},
      {Z("2^128-1"), "-", Z("2^128-2"), I(1)},
      {Z("2^128"), "-", Z("2^128+5"), I(-5)},
      {Z("-2^128-5"), "+", Z("2^128"), I(-5)},
      {Z("-2^64"), "+", Z("2^64-1"), I(-1)},
      // Narrowing to an int exactly at the ends of its range.
      {Z("2^64-1"), "-", Z("2^63"), I(INT64_MAX)},
      {Z("2^63"), "+", I(-1), I(INT64_MAX)},
      {Z("-2^63-1"), "+", I(1), I(INT64_MIN)},
      {Z("-2^64"), "+", Z("2^63"), I(INT64_MIN)},
      {Z("2^64"), "+", I(INT64_MIN), Z("2^63")},
      {I(INT64_MIN), "-", I(1), Z("-2^63-1")},
      {B(true), "+", Z("2^64-1"), Z("2^64")},
      // Products: 6 by 6 limbs fill the payload, 6 by 7 leave it; a one-limb factor.
      {Z("2^384-1"), "*", Z("2^384-1"), Z("2^768-2^385+1")},
      {Z("2^384-1"), "*", Z("2^448-1"), Z("2^832-2^448-2^384+1")},
      {Z("2^704-1"), "*", Z("2^63"), Z("2^767-2^63")},
      {Z("2^768-1"), "*", I(-1), Z("-2^768+1")},
      {Z("-2^383"), "*", Z("-2^384"), Z("2^767")},
      {Z("-2^64"), "*", Z("2^64"), Z("-2^128")},
      {Z("2^64+1"), "*", Z("-2^64+1"), Z("-2^128+1")},
      {I(INT64_MIN), "*", I(INT64_MIN), Z("2^126")},
      {I(INT64_MAX), "*", I(-INT64_MAX), Z("-2^126+2^64-1")},
      {Z("2^700"), "*", I(0), I(0)},
      {B(false), "*", Z("-2^700"), I(0)},
  });
}

// Every sign and limb count from 0 to 14 limbs against GMP's own integer arithmetic; the
// results are also read back through repr, floor division and comparison.
TEST(Arithmetic, BigIntSumsAndProductsAgreeWithGmpAtEverySize) {
  // Starts from values at the int64 edges, then adds three limb patterns of both signs for every
  // size from 1 to 14 limbs.
  std::vector<mpz_class> operands = {0, 1, -1, INT64_MAX, INT64_MIN};
  for (unsigned limbs = 1; limbs <= 14; ++limbs) {
    // For n limbs, ones is 2^(64n) - 1 with every bit set and low is 2^(64(n-1)). mixed chains n
    // limbs, each the fixed multiplier times i + n, wrapped to 64 bits.
    mpz_class ones = pow2z(64 * limbs) - 1, low = pow2z(64 * (limbs - 1)), mixed;
    for (unsigned i = 0; i < limbs; ++i) mixed = (mixed << 64) + static_cast<unsigned long>(0x9e3779b97f4a7c15ULL * (i + limbs));
    for (const mpz_class& m : {ones, low, mixed}) {
      operands.push_back(m);
      operands.push_back(-m);
    }
  }
  // Every ordered pair of the 89 operands (5 + 14 × 3 × 2) is tried, so both argument orders and
  // every mix of signs are covered.
  for (const mpz_class& x : operands) {
    for (const mpz_class& y : operands) {
      PyValue a = value_from_bigint(x), b = value_from_bigint(y);
      const std::pair<PyResult, mpz_class> results[] = {
          {value_add(a, b), x + y}, {value_sub(a, b), x - y}, {value_mul(a, b), x * y}};
      for (const auto& [got, want] : results) {
        SCOPED_TRACE(x.get_str(16) + ", " + y.get_str(16) + " -> " + want.get_str(16));
        ASSERT_TRUE(got);
        // A result that fits a signed long must come back as Int and any larger one as BigInt, so
        // every result must be narrowed.
        EXPECT_EQ(got->kind(), mpz_fits_slong_p(want.get_mpz_t()) ? ValueKind::Int : ValueKind::BigInt);
        EXPECT_EQ(value_repr(*got), want.get_str());
        // Floor division by 3 is checked against mpz_fdiv_q_ui. This shows that the result works
        // as an operand and rounds toward minus infinity.
        PyResult third = value_floordiv(*got, I(3));
        ASSERT_TRUE(third);
        mpz_class q;
        mpz_fdiv_q_ui(q.get_mpz_t(), want.get_mpz_t(), 3);
        EXPECT_EQ(value_repr(*third), q.get_str());
        EXPECT_TRUE(value_eq(*got, value_from_bigint(want)));
      }
    }
  }
}

// A result keeps its limbs after its operands are gone, and its copies share them safely.
TEST(Arithmetic, BigIntResultsOutliveTheirOperands) {
  // Declared outside the block so that they outlive a and b.
  PyValue sum, copy;
  {
    PyValue a = Z("2^300+7"), b = Z("2^200");
    sum = *value_add(a, b);
    copy = sum;
  }
  // The subtraction runs after a and b are destroyed, so it reads only the sum's own limbs.
  PyValue again = *value_sub(sum, Z("2^200"));
  EXPECT_TRUE(gives(sum, Z("2^300+2^200+7")));
  EXPECT_TRUE(gives(copy, Z("2^300+2^200+7")));
  EXPECT_TRUE(gives(again, Z("2^300+7")));
  // Reads the limbs back directly as well, not only through value equality.
  EXPECT_EQ(mpz_class(sum.bigint()), powers("2^300+2^200+7"));
}

// ---- work budget ----

TEST(Arithmetic, EachOperatorChargesOneStepFirst) {
  // Runs on a fresh thread, so work_steps must start at 0; the step count is kept per thread.
  std::thread([] {
    EXPECT_EQ(work_steps(), 0u);
    ASSERT_TRUE(value_add(I(1), I(2)));
    EXPECT_EQ(work_steps(), 1u);
    ASSERT_TRUE(value_sub(I(1), I(2)));
    ASSERT_TRUE(value_mul(I(1), I(2)));
    ASSERT_TRUE(value_truediv(I(1), I(2)));
    EXPECT_EQ(work_steps(), 4u);
    // A failing operation charges too.
    EXPECT_FALSE(value_add(S("a"), I(1)));
    EXPECT_EQ(work_steps(), 5u);
    // These charge nothing.
    ASSERT_TRUE(value_pow(I(1), I(2)));
    ASSERT_TRUE(value_floordiv(I(7), I(2)));
    ASSERT_TRUE(value_mod(I(7), I(2)));
    ASSERT_TRUE(value_neg(I(7)));
    ASSERT_TRUE(value_abs(I(-7)));
    (void)value_eq(I(1), I(1));
    EXPECT_EQ(work_steps(), 5u);
    // A Fraction with a float runs the operator again on two floats.
    ASSERT_TRUE(value_add(Q("1/2"), F(0.25)));
    // 1/2 + 0.25 charges one step for the Fraction call and one for the float rerun: 5 + 2 = 7.
    EXPECT_EQ(work_steps(), 7u);
    // A Fraction as the right operand does the same: 7 + 2 = 9.
    ASSERT_TRUE(value_truediv(F(0.25), Q("1/2")));
    EXPECT_EQ(work_steps(), 9u);
  }).join();
}

TEST(Arithmetic, LimitStopsEveryOperatorBeforeAnyOtherStep) {
  std::thread([] {
    const PyError limit = PyError::unsupported("work limit");
    {
      // The limit is two steps above those already taken, so the add and the mul pass and the
      // third charged call is refused. Leaving the scope removes the limit.
      WorkLimitGuard guard(work_steps() + 2);
      EXPECT_TRUE(gives(value_add(I(1), I(2)), I(3)));
      EXPECT_TRUE(gives(value_mul(I(2), I(2)), I(4)));
      EXPECT_FALSE(work_interrupted());
      // The limit is checked before the operands are looked at, so it beats the zero divisor. From
      // then on work_interrupted stays set and each charged operator fails.
      EXPECT_TRUE(fails(value_truediv(I(1), I(0)), limit));  // not ZeroDivision
      EXPECT_TRUE(work_interrupted());
      EXPECT_TRUE(fails(value_sub(I(1), I(1)), limit));
      EXPECT_TRUE(fails(value_add(S("a"), I(1)), limit));
      EXPECT_TRUE(gives(value_pow(I(2), I(3)), I(8)));  // uncharged operators go on
    }
    {
      // The float rerun of a Fraction with a float is charged and can be the one refused.
      WorkLimitGuard guard(work_steps() + 1);
      // With one step left, the Fraction call takes it and the float rerun is refused, so the
      // whole add fails.
      EXPECT_TRUE(fails(value_add(Q("1/2"), F(0.25)), limit));
    }
    // With both guards gone, charged operators succeed again.
    EXPECT_TRUE(gives(value_sub(I(3), I(1)), I(2)));
  }).join();
}

// ---- // and % ----

TEST(FloorDivision, IntegersFloorTowardMinusInfinity) {
  // The quotient floors toward minus infinity, so the remainder takes the divisor's sign: -7 // 2
  // = -4 and -7 % 2 = 1. INT64_MIN // -1 = 2^63 widens to a BigInt, and -1 % 2^70 = 2^70 - 1.
  check_cases({
      {I(7), "//", I(2), I(3)},
      {I(-7), "//", I(2), I(-4)},
      {I(7), "//", I(-2), I(-4)},
      {I(-7), "//", I(-2), I(3)},
      {I(7), "%", I(-2), I(-1)},
      {I(-7), "%", I(2), I(1)},
      {I(-6), "%", I(3), I(0)},
      {I(7), "//", I(0), kZeroDiv},
      {I(7), "%", I(0), kZeroDiv},
      {I(7), "%", B(false), kZeroDiv},
      {I(INT64_MIN), "//", I(-1), Big("9223372036854775808")},
      {I(INT64_MIN), "%", I(-1), I(0)},
      {B(true), "//", B(true), I(1)},
      {Pow2(70), "//", I(-3), Big("-393530540239137101142")},
      {Pow2(70), "%", I(-3), I(-2)},
      {I(-1), "%", Pow2(70), Big("1180591620717411303423")},
      {I(5), "//", Pow2(70), I(0)},
      {Pow2(70), "//", I(0), kZeroDiv},
      {C(1, 0), "//", I(1), unsupported_op("//")},
      {I(1), "%", C(1, 0), unsupported_op("%")},
      {S("a"), "%", I(1), unsupported_op("%")},
  });
}

TEST(FloorDivision, FloatsAndFractions) {
  // An exact float remainder takes the divisor's sign of zero: 6.0 % -3 = -0.0. A Fraction's //
  // gives an Int and its % a Fraction: -7/2 // 2 = -2, with remainder -7/2 + 4 = 1/2.
  check_cases({
      {F(7.5), "//", I(2), F(3.0)},
      {F(-7.5), "%", I(2), F(0.5)},
      {F(6.0), "%", I(-3), F(-0.0)},
      {F(-6.0), "%", I(3), F(0.0)},
      {F(1.0), "//", F(0.0), kZeroDiv},
      {F(1.0), "%", F(-0.0), kZeroDiv},
      {Pow10(400), "//", F(2.0), kOverflow},
      {Q("7/2"), "//", I(1), I(3)},
      {Q("7/2"), "%", I(1), Q("1/2")},
      {Q("7/2"), "//", I(2), I(1)},
      {Q("7/2"), "%", I(2), Q("3/2")},
      {Q("-7/2"), "//", I(2), I(-2)},
      {Q("-7/2"), "%", I(2), Q("1/2")},
      {I(3), "%", Q("-2/3"), Q("-1/3")},
      {Q("7/2"), "//", Q("0"), kZeroDiv},
      {Q("7/2"), "%", I(0), kZeroDiv},
      {Q("7/2"), "//", F(2.0), F(1.0)},
      {Q("7/2"), "%", F(2.0), F(1.5)},
      {Q("7/2"), "%", C(2, 0), unsupported_op("%")},
  });
}

TEST(FloorDivision, FloatDivmodSignsAndSpecialValues) {
  // Each row gives x, y, the expected quotient and the expected remainder from float_divmod,
  // compared bit for bit.
  struct Case { double x, y, q, r; } cases[] = {
      {7.0, 2.0, 3.0, 1.0},
      {-7.0, 2.0, -4.0, 1.0},
      {7.0, -2.0, -4.0, -1.0},
      {6.0, -3.0, -2.0, -0.0},
      {-0.0, 5.0, -0.0, 0.0},
      {0.0, -5.0, -0.0, -0.0},
      {1.0, kInf, 0.0, 1.0},
      {-1.0, kInf, -1.0, kInf},
      {kInf, 1.0, kNaN, kNaN},
      {kNaN, 1.0, kNaN, kNaN},
      {0.1, 0.01, 10.0, 3.469446951953614e-18},
  };
  for (const auto& c : cases) {
    auto r = float_divmod(c.x, c.y);
    ASSERT_TRUE(r) << c.x << " divmod " << c.y;
    EXPECT_TRUE(same_double(r->first, c.q) && same_double(r->second, c.r))
        << c.x << " divmod " << c.y << " gave (" << r->first << ", " << r->second << ")";
  }
  // A zero divisor, here -0.0, makes float_divmod return no value.
  EXPECT_FALSE(float_divmod(1.0, -0.0));
}

// ---- ** ----

TEST(Power, Integers) {
  // Int powers stay exact and widen past int64. A negative exponent gives a float, and 0 to a
  // negative power is ZeroDivision. Bases 0, 1 and -1 give 0, 1 or ±1 by parity even for exponents
  // of 2^40 or 2^70. For base 2, an exponent that fits in 64 unsigned bits but is too big hits the
  // size limit, while 2^64 itself is beyond 64 bits.
  check_cases({
      {I(2), "**", I(10), I(1024)},
      {I(2), "**", I(64), Big("18446744073709551616")},
      {I(-2), "**", I(63), I(INT64_MIN)},
      {I(3), "**", I(40), Big("12157665459056928801")},
      {I(2), "**", I(-1), F(0.5)},
      {I(-2), "**", I(-3), F(-0.125)},
      {I(0), "**", I(-1), kZeroDiv},
      {B(false), "**", I(-1), kZeroDiv},
      {I(0), "**", I(0), I(1)},
      {I(7), "**", I(0), I(1)},
      {I(-1), "**", Pow2(40), I(1)},
      {I(-1), "**", I(int64_t{1} << 40 | 1), I(-1)},
      {I(1), "**", I(INT64_MAX), I(1)},
      {I(0), "**", I(INT64_MAX), I(0)},
      {I(2), "**", Pow2(32), kIntLimit},
      {I(2), "**", I((int64_t{1} << 32) - 1), kIntLimit},
      {B(true), "**", B(false), I(1)},
      {I(-1), "**", Pow2(70), I(1)},
      {I(-1), "**", Big("1180591620717411303425"), I(-1)},
      {I(0), "**", Pow2(70), I(0)},
      {B(true), "**", Pow2(70), I(1)},
      {I(2), "**", Pow2(64), kBeyond64},
      {I(2), "**", Big("18446744073709551615"), kIntLimit},
      {Pow2(70), "**", I(2), Pow2(140)},
      {Pow2(70), "**", I(0), I(1)},
      {Pow2(70), "**", I(-1), F(std::ldexp(1.0, -70))},
      {Pow10(400), "**", I(-1), kOverflow},
      {I(2), "**", Big("-1180591620717411303424"), F(0.0)},
      {S("a"), "**", I(2), unsupported_op("**")},
      {I(2), "**", PyValue::none(), unsupported_op("**")},
  });
}

TEST(Power, IntegerPowerSizeLimit) {
  // The bound is (bit length − 1) × n. For base 2 that is 1 × 4194304, within the limit, so
  // 2^4194304 with 4194305 bits is allowed. One more in the exponent is not.
  PyResult at_limit = value_pow(I(2), I(4194304));
  ASSERT_TRUE(at_limit);
  EXPECT_EQ(mpz_sizeinbase(at_limit->bigint().get_mpz_t(), 2), 4194305u);
  EXPECT_TRUE(fails(value_pow(I(2), I(4194305)), kIntLimit));
  // The bound counts (bit length − 1) × n, so a base of 3 reaches further than 2.
  EXPECT_TRUE(bigint_pow(mpz_class(3), 4194304));
  EXPECT_TRUE(fails(bigint_pow(mpz_class(3), 4194305), kIntLimit));
  // 4 has bit length 3, so 2 × 2097153 = 4194306 passes the bound.
  EXPECT_TRUE(fails(bigint_pow(mpz_class(4), 2097153), kIntLimit));
  EXPECT_TRUE(fails(bigint_pow(pow2z(100), UINT64_MAX), kIntLimit));
  // -1 has bit length 1, so its bound is 0 for any exponent. The largest u64 exponent is odd and
  // gives -1.
  EXPECT_TRUE(gives(bigint_pow(mpz_class(-1), UINT64_MAX), I(-1)));
  EXPECT_TRUE(gives(bigint_pow(mpz_class(0), 0), I(1)));
  EXPECT_TRUE(gives(bigint_pow(mpz_class(-3), 3), I(-27)));
  EXPECT_TRUE(gives(bigint_pow(mpz_class(5), 0), I(1)));
}

TEST(Power, Fractions) {
  // An Int base with a whole Fraction exponent stays exact: 2 ** 3 gives the Int 8, and 2 ** -2
  // gives the Fraction 1/4. A Fraction base to an Int power stays a Fraction, even at power 0, up
  // to a magnitude of 100000. Non-whole or float exponents give floats, and a BigInt exponent
  // gives a float too.
  check_cases({
      {I(2), "**", Q("-2"), Q("1/4")},
      {I(2), "**", Q("3"), I(8)},
      {Pow2(70), "**", Q("-1"), Q("1/1180591620717411303424")},
      {B(true), "**", Q("-5"), Q("1")},
      {I(0), "**", Q("-1"), kZeroDiv},
      {Q("2/3"), "**", I(2), Q("4/9")},
      {Q("2/3"), "**", I(-2), Q("9/4")},
      {Q("-2/3"), "**", I(-3), Q("-27/8")},
      {Q("2/3"), "**", B(true), Q("2/3")},
      {Q("2/3"), "**", Q("2"), Q("4/9")},
      {Q("5"), "**", I(0), Q("1")},
      {Q("0"), "**", I(-1), kZeroDiv},
      {Q("0"), "**", I(0), Q("1")},
      {Q("1/2"), "**", I(100001), PyError::unsupported("an exact power beyond 100000")},
      {Q("1/2"), "**", I(-100001), PyError::unsupported("an exact power beyond 100000")},
      {Q("1/2"), "**", Q("1180591620717411303424"), kBeyond64},
      {Q("1/4"), "**", F(0.5), F(0.5)},
      {Q("4"), "**", F(0.5), F(2.0)},
      {Q("1/4"), "**", Q("1/2"), F(0.5)},
      {I(4), "**", Q("1/2"), F(2.0)},
      {F(2.0), "**", Q("3"), F(8.0)},
      {F(4.0), "**", Q("-1/2"), F(0.5)},
      {Q("1/2"), "**", Pow2(70), F(0.0)},
      {Q("1/2"), "**", C(2, 0), C(0.25, 0)},
      {Q("1/2"), "**", S("a"), unsupported_op("**")},
      {S("a"), "**", Q("2"), unsupported_op("**")},
      {PyValue::none(), "**", Q("1/2"), unsupported_op("**")},
  });
  // (1/2)^100000 is exactly at the exact-power limit. Its denominator is 2^100000.
  PyResult big = value_pow(Q("1/2"), I(100000));
  ASSERT_TRUE(big);
  EXPECT_EQ(big->frac().get_den(), pow2z(100000));
}

TEST(Power, FractionHelpers) {
  // A negative exponent inverts the base and keeps its sign: (-1/2)^-1 = -2. Zero to a negative
  // power is ZeroDivision, but INT64_MIN fails the magnitude check first.
  EXPECT_TRUE(gives(fraction_pow_int(mpq_class(2, 3), -1), Q("3/2")));
  EXPECT_TRUE(gives(fraction_pow_int(mpq_class(-1, 2), -1), Q("-2")));
  EXPECT_TRUE(gives(fraction_pow_int(mpq_class(7), 1), Q("7")));
  EXPECT_TRUE(fails(fraction_pow_int(mpq_class(0), -3), kZeroDiv));
  EXPECT_TRUE(fails(fraction_pow_int(mpq_class(0), INT64_MIN), PyError::unsupported("an exact power beyond 100000")));
  // Converts a whole Fraction to int64. 2^63 is one past INT64_MAX and is refused as beyond 64
  // bits.
  EXPECT_EQ(*fraction_exponent_i64(mpq_class(-5)), -5);
  EXPECT_EQ(*fraction_exponent_i64(mpq_class(mpz_class("-9223372036854775808"))), INT64_MIN);
  EXPECT_EQ(fraction_exponent_i64(mpq_class(mpz_class("9223372036854775808"))).error(), kBeyond64);
}

TEST(Power, Floats) {
  // 1 ** nan and nan ** ±0 give 1.0. 0.0 to a finite negative power is ZeroDivision, while 0.0 **
  // -inf is inf. A finite base whose result is too large is Overflow, but an infinite base gives
  // inf. 2.0 ** -1075 underflows to 0.0.
  check_cases({
      {F(0.0), "**", F(-1.0), kZeroDiv},
      {F(-0.0), "**", I(-3), kZeroDiv},
      {F(1.0), "**", F(kNaN), F(1.0)},
      {F(kNaN), "**", F(0.0), F(1.0)},
      {F(kNaN), "**", F(-0.0), F(1.0)},
      {F(2.0), "**", F(kNaN), F(kNaN)},
      {F(kNaN), "**", I(1), F(kNaN)},
      {F(10.0), "**", I(400), kOverflow},
      {F(-10.0), "**", I(401), kOverflow},
      {F(kInf), "**", I(2), F(kInf)},
      {F(0.0), "**", F(-kInf), F(kInf)},
      {F(-8.0), "**", I(3), F(-512.0)},
      {F(-8.0), "**", F(-kInf), F(0.0)},
      {F(2.0), "**", F(-1075.0), F(0.0)},
      {I(2), "**", F(0.5), F(std::sqrt(2.0))},
  });
  // A negative base to a fractional power is complex.
  PyResult cube_root = value_pow(F(-8.0), F(1.0 / 3.0));
  // On the principal branch, (-8)^(1/3) = 2e^(iπ/3) = 1 + √3 i.
  ASSERT_TRUE(cube_root);
  ASSERT_TRUE(cube_root->is(ValueKind::Complex));
  EXPECT_NEAR(cube_root->re(), 1.0, 1e-12);
  EXPECT_NEAR(cube_root->im(), std::sqrt(3.0), 1e-12);
  // An Int base with a Fraction exponent follows the same rule.
  EXPECT_TRUE(value_pow(I(-8), Q("1/3"))->is(ValueKind::Complex));
  // (-1e300)^1.5 has magnitude 1e450, so it is Overflow although the result would be complex.
  EXPECT_TRUE(fails(float_pow(-1e300, 1.5), kOverflow));
}

TEST(Power, Complex) {
  // i^2 = -1, and i^3 = -i with a negative-zero real part from the products. (1+i)^-2 = 1/(2i) =
  // -0.5i. Zero to a positive real power is zero, but zero to a negative or complex power is
  // ZeroDivision. Finite inputs with too large a result are Overflow, but infinite inputs give NaN
  // parts.
  check_cases({
      {C(0, 1), "**", I(2), C(-1, 0)},
      {C(0, 1), "**", I(3), C(-0.0, -1)},
      {C(1, 1), "**", I(-2), C(0, -0.5)},
      {C(0, 0), "**", I(-1), kZeroDiv},
      {C(0, 0), "**", I(0), C(1, 0)},
      {C(0, 0), "**", F(0.5), C(0, 0)},
      {C(0, 0), "**", F(-0.5), kZeroDiv},
      {C(0, 0), "**", C(1, 1), kZeroDiv},
      {C(0, 0), "**", C(1, kNaN), kZeroDiv},
      {C(1e200, 0), "**", I(2), kOverflow},
      {C(1e300, 1e300), "**", F(2.5), kOverflow},
      {C(kInf, 0), "**", I(2), C(kNaN, kNaN)},  // infinite inputs: no Overflow
      {I(2), "**", C(0, 0), C(1, 0)},
      {C(2, 0), "**", Pow10(400), unsupported_op("**")},
  });
  // Integral exponents up to 100 use repeated products; beyond, the polar form.
  PyResult p101 = complex_pow(0, 1, 101, 0);
  ASSERT_TRUE(p101);
  EXPECT_NEAR(p101->re(), 0.0, 1e-12);
  EXPECT_NEAR(p101->im(), 1.0, 1e-12);
  // A non-zero real part shows the polar path was taken, since the products give i^100 exactly.
  EXPECT_FALSE(p101->re() == 0.0);
  EXPECT_TRUE(gives(complex_pow(0, 1, 100, 0), C(1, 0)));
  PyResult polar = complex_pow(std::exp(1.0), 0, 0, std::numbers::pi);  // e^(iπ) ≈ −1
  ASSERT_TRUE(polar);
  EXPECT_NEAR(polar->re(), -1.0, 1e-12);
  EXPECT_NEAR(polar->im(), 0.0, 1e-12);
}

// ---- unary, bits ----

// Each case: an operand and what two one-operand functions give for it.
struct UnaryCase {
  // first and second hold the expected result, value or error, of each of the two functions.
  PyValue x;
  PyResult first, second;
};

// f and g run on the same operand, so one table covers a pair of operators.
void check_unary(const std::vector<UnaryCase>& cases, PyResult (*f)(const PyValue&), PyResult (*g)(const PyValue&)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(value_repr(c.x));
    EXPECT_TRUE(matches(f(c.x), c.first));
    EXPECT_TRUE(matches(g(c.x), c.second));
  }
}

TEST(Unary, NegationAndAbsoluteValue) {
  // Negation and abs turn a Bool into an Int. INT64_MIN negates to 2^63 as a BigInt, and 2^63
  // negates back to the Int INT64_MIN. abs of a complex is its float modulus: inf when a part is
  // infinite, even beside a NaN, and Overflow when a finite modulus passes the double range, since
  // |1.5e308(1+j)| ≈ 2.1e308.
  check_unary({
      {B(true), I(-1), I(1)},
      {B(false), I(0), I(0)},
      {I(-5), I(5), I(5)},
      {I(INT64_MIN), Big("9223372036854775808"), Big("9223372036854775808")},
      {Big("9223372036854775808"), I(INT64_MIN), Big("9223372036854775808")},
      {Big("-18446744073709551616"), Big("18446744073709551616"), Big("18446744073709551616")},
      {F(0.0), F(-0.0), F(0.0)},
      {F(-2.5), F(2.5), F(2.5)},
      {F(kNaN), F(kNaN), F(kNaN)},
      {C(3, -4), C(-3, 4), F(5.0)},
      {C(0, 0), C(-0.0, -0.0), F(0.0)},
      {C(kInf, kNaN), C(-kInf, kNaN), F(kInf)},
      {C(kNaN, -kInf), C(kNaN, kInf), F(kInf)},
      {C(kNaN, 1), C(kNaN, -1), F(kNaN)},
      {C(1.5e308, 1.5e308), C(-1.5e308, -1.5e308), kOverflow},
      // Neither squares overflowing nor squares underflowing spoil the modulus.
      {C(std::ldexp(3, 1000), std::ldexp(4, 1000)), C(-std::ldexp(3, 1000), -std::ldexp(4, 1000)), F(std::ldexp(5, 1000))},
      {C(std::ldexp(3, -1060), std::ldexp(4, -1060)), C(-std::ldexp(3, -1060), -std::ldexp(4, -1060)), F(std::ldexp(5, -1060))},
      {Q("-3/4"), Q("3/4"), Q("3/4")},
      {S("a"), unsupported_op("unary -"), unsupported_op("abs")},
      {L({}), unsupported_op("unary -"), unsupported_op("abs")},
      {PyValue::none(), unsupported_op("unary -"), unsupported_op("abs")},
  }, value_neg, value_abs);
}

TEST(Unary, ShiftAndMaskOfOne) {
  // The shift floors toward minus infinity, so -3 >> 1 = -2 and -1 >> 1 = -1. The mask gives 1 for
  // any odd number of either sign. Big operands narrow when the result fits: (2^64 - 1) >> 1 =
  // INT64_MAX.
  check_unary({
      {I(-3), I(-2), I(1)},
      {I(-1), I(-1), I(1)},
      {I(1), I(0), I(1)},
      {I(0), I(0), I(0)},
      {I(6), I(3), I(0)},
      {I(INT64_MIN), I(INT64_MIN / 2), I(0)},
      {B(true), I(0), I(1)},
      {Big("-9223372036854775809"), I(-4611686018427387905), I(1)},
      {Big("18446744073709551615"), I(INT64_MAX), I(1)},
      {Big("18446744073709551617"), Big("9223372036854775808"), I(1)},
      {Pow2(70), Pow2(69), I(0)},
      {F(2.0), unsupported_op(">>"), unsupported_op("&")},
      {Q("1"), unsupported_op(">>"), unsupported_op("&")},
  }, value_rshift_one, value_and_one);
}

// ---- slices, attributes, item assignment ----

TEST(Slicing, BoundsAndKinds) {
  // Out-of-range bounds are clamped, negative ones count from the end, and a start past the stop
  // gives an empty result. Sets and dicts slice, in their stored order, into a list of elements or
  // keys.
  PyValue five = L({I(0), I(1), I(2), I(3), I(4)});
  using Opt = std::optional<int64_t>;
  // An empty optional stands for an omitted bound.
  struct Case { PyValue seq; Opt start, stop; PyValue want; } cases[] = {
      {five, -2, {}, L({I(3), I(4)})},
      {five, 10, {}, L({})},
      {five, {}, 2, L({I(0), I(1)})},
      {five, 1, -1, L({I(1), I(2), I(3)})},
      {five, -10, 10, five},
      {five, 3, 1, L({})},
      {five, INT64_MIN, INT64_MAX, five},
      {five, {}, -7, L({})},
      {S("h\xC3\xA9llo"), 1, 3, S("\xC3\xA9l")},
      {S("h\xC3\xA9llo"), -2, {}, S("lo")},
      {S("abc"), 5, {}, S("")},
      {T({I(1), I(2), I(3)}), 1, {}, T({I(2), I(3)})},
      {Set({I(1), I(2), I(3)}), {}, 2, L({I(1), I(2)})},
      {PyValue::dict({{S("a"), I(1)}, {S("b"), I(2)}}), 1, {}, L({S("b")})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(value_repr(c.seq));
    EXPECT_TRUE(gives(value_slice(c.seq, c.start, c.stop), c.want));
  }
  // A full slice yields a new list object with the same items.
  PyResult copy = value_slice(five, {}, {});
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->same_object(five));
  EXPECT_TRUE(fails(value_slice(I(5), 0, 1), PyError::type("object is not iterable")));
}

TEST(Attributes, RealImagNumeratorDenominator) {
  // The TypeError an attribute lookup gives when the kind lacks that attribute.
  auto no = [](const char* name) { return PyError::type(std::string("object has no attribute '") + name + "'"); };
  // real and imag exist for Bools, Ints, floats and complexes but not Fractions. numerator and
  // denominator exist for Bools, Ints and Fractions but not floats or complexes. A Bool's parts
  // are Ints.
  struct Case { PyValue x; PyResult real, imag, num, den; } cases[] = {
      {B(true), I(1), I(0), I(1), I(1)},
      {I(-7), I(-7), I(0), I(-7), I(1)},
      {Pow2(70), Pow2(70), I(0), Pow2(70), I(1)},
      {F(2.5), F(2.5), F(0.0), no("numerator"), no("denominator")},
      {C(1, -2), F(1.0), F(-2.0), no("numerator"), no("denominator")},
      {Q("3/4"), no("real"), no("imag"), I(3), I(4)},
      {PyValue::fraction(mpq_class(mpz_class(1), pow2z(70))), no("real"), no("imag"), I(1), Pow2(70)},
      {S("a"), no("real"), no("imag"), no("numerator"), no("denominator")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(value_repr(c.x));
    EXPECT_TRUE(matches(value_real(c.x), c.real));
    EXPECT_TRUE(matches(value_imag(c.x), c.imag));
    EXPECT_TRUE(matches(value_numerator(c.x), c.num));
    EXPECT_TRUE(matches(value_denominator(c.x), c.den));
  }
}

TEST(ItemAssignment, ListsAndDicts) {
  PyValue list = L({I(1), I(2), I(3)});
  // alias shares the list object, so assignments through list show through alias.
  PyValue alias = list;
  ASSERT_TRUE(value_setitem(list, I(-1), S("z")));
  // A Bool index acts as 1. Negative indices count from the end.
  ASSERT_TRUE(value_setitem(list, B(true), S("y")));
  EXPECT_TRUE(same_value(alias, L({I(1), S("y"), S("z")})));
  // An index out of range gives IndexError, a BigInt index is beyond 64 bits, and a float index is
  // a TypeError. None of these change the list.
  EXPECT_EQ(value_setitem(list, I(3), I(0)).error(), PyError::index());
  EXPECT_EQ(value_setitem(list, I(-4), I(0)).error(), PyError::index());
  EXPECT_EQ(value_setitem(list, Pow2(70), I(0)).error(), kBeyond64);
  EXPECT_EQ(value_setitem(list, F(1.0), I(0)).error(), PyError::type("an integer is required"));
  EXPECT_TRUE(same_value(alias, L({I(1), S("y"), S("z")})));

  PyValue dict = PyValue::dict({{S("a"), I(1)}, {I(1), I(2)}});
  ASSERT_TRUE(value_setitem(dict, S("b"), I(3)));
  ASSERT_TRUE(value_setitem(dict, F(1.0), I(4)));  // equal to the key 1: replaces its value
  // The replaced entry keeps its original key 1 and its place. A new key is added at the end.
  ASSERT_EQ(dict.entries().size(), 3u);
  EXPECT_TRUE(same_value(dict.entries()[1].first, I(1)));
  EXPECT_TRUE(same_value(dict.entries()[1].second, I(4)));
  EXPECT_TRUE(same_value(dict.entries()[2].first, S("b")));
  EXPECT_TRUE(same_value(dict.entries()[2].second, I(3)));

  // Tuples, strings and sets all refuse item assignment with this same TypeError.
  const PyError refused = PyError::type("object does not support item assignment");
  EXPECT_EQ(value_setitem(T({I(1)}), I(0), I(2)).error(), refused);
  EXPECT_EQ(value_setitem(S("abc"), I(0), S("x")).error(), refused);
  EXPECT_EQ(value_setitem(Set({I(1)}), I(0), I(2)).error(), refused);
}

// ---- results as CPython computes them ----

PyValue parse_operand(std::string_view text) {
  // An operand text is a kind letter, one separator character, then the body. The letters are b
  // for Bool (body 1 is true), i for integer, f for float, q for Fraction, and c for complex
  // written re,im.
  std::string body(text.substr(2));
  switch (text[0]) {
    case 'b': return B(body == "1");
    // The body 1e400 is built as 10^400. Other integer bodies become an Int or a BigInt as their
    // size needs.
    case 'i': return body == "1e400" ? Pow10(400) : value_from_bigint(mpz_class(body));
    case 'f': return F(std::strtod(body.c_str(), nullptr));
    case 'q': return Q(body.c_str());
    case 'c': {
      size_t comma = body.find(',');
      return C(std::strtod(body.substr(0, comma).c_str(), nullptr), std::strtod(body.substr(comma + 1).c_str(), nullptr));
    }
  }
  ADD_FAILURE() << "bad operand text " << text;
  return PyValue::none();
}

PyResult parse_expected(std::string_view text) {
  // An expected text is either one of the two error tokens or an operand text parsed like the
  // inputs.
  if (text == "E:ZeroDivision") return kZeroDiv;
  if (text == "E:Overflow") return kOverflow;
  return parse_operand(text);
}

TEST(Arithmetic, MatchesCPythonOnMixedOperands) {
  struct Row { const char* a; const char* op; const char* b; const char* want; };
  static const Row rows[] = {
#include "ops_cases.inc"
  };
  // The included table must hold more than 1000 rows, so a table with fewer rows fails here.
  ASSERT_GT(std::size(rows), 1000u);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " " + row.op + " " + row.b);
    PyResult want = parse_expected(row.want);
    // Each row is parsed and then applied through the same dispatcher as the hand-written tables.
    PyResult got = apply(row.op, parse_operand(row.a), parse_operand(row.b));
    EXPECT_TRUE(matches(got, want));
  }
}

}  // namespace
}  // namespace qz
