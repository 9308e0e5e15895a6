// Values, text forms, comparisons, conversions and the work budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "qz/runtime/value.hpp"

namespace qz {
namespace {

// Each helper builds one value of the named kind. Big parses decimal digits through mpz_class, and
// value_from_bigint then picks the Int or BigInt form by size, as the normalisation test below
// pins down.
PyValue I(int64_t i) { return PyValue::integer(i); }
PyValue F(double d) { return PyValue::flt(d); }
PyValue S(const char* s) { return PyValue::str(s); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue Big(const char* digits) { return value_from_bigint(mpz_class(digits)); }
// 2^n is built exactly with GMP. From n = 64 up it lies past the 64-bit range, so it takes the big
// form.
PyValue Pow2(unsigned n) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), 2, n);
  return value_from_bigint(z);
}
// Canonicalising first means Frac(2, 4) arrives as 1/2 and Frac(0, 5) as 0/1. GMP's rational
// routines expect canonical operands.
PyValue Frac(long n, long d) {
  mpq_class q(n, d);
  q.canonicalize();
  return PyValue::fraction(q);
}
PyValue L(ValueVec v) { return PyValue::list(std::move(v)); }
PyValue T(ValueVec v) { return PyValue::tuple(std::move(v)); }
PyValue Set(ValueVec v) { return PyValue::set(std::move(v)); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// value_clone of a list shares the item storage rather than copying it. An item pushed through b
// appears in a's repr, and value_is reports the two as one object.
TEST(Values, SharedListIsSeenThroughEveryCopy) {
  PyValue a = L({I(1)});
  PyValue b = value_clone(a);
  b.items().push_back(I(2));
  EXPECT_EQ(value_repr(a), "[1, 2]");
  EXPECT_TRUE(value_is(a, b));
}

TEST(Values, Truthiness) {
  // NaN and nonzero complex parts count as true and -0.0 as false, so truth follows "nonzero", not
  // the sign bit. Empty text and empty containers of each kind are false, and a function is always
  // true.
  struct Case { PyValue v; bool truth; } cases[] = {
      {PyValue::none(), false}, {B(false), false}, {I(0), false}, {I(-3), true},
      {F(kNaN), true}, {F(-0.0), false}, {PyValue::complex(0.0, kNaN), true},
      {PyValue::complex(0.0, 0.0), false}, {T({}), false}, {L({I(0)}), true},
      {Pow2(70), true}, {Frac(0, 1), false}, {S(""), false}, {S("a"), true},
      {PyValue::dict({}), false}, {Set({}), false},
      {PyValue::function([](std::span<const PyValue>) -> PyResult { return PyValue(); }), true},
  };
  // The repr in the failure message tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(value_truth(c.v), c.truth) << value_repr(c.v);
}

TEST(Values, IntegersNormaliseBetweenSixtyFourBitsAndBig) {
  // max63 is 2^63 - 1, the largest value the Int form holds; one more must switch to BigInt.
  mpz_class max63("9223372036854775807");
  EXPECT_TRUE(value_from_bigint(max63).is(ValueKind::Int));
  EXPECT_TRUE(value_from_bigint(max63 + 1).is(ValueKind::BigInt));
  // 2^64 - 2^63 - 1 is 2^63 - 1 again, reached through operands beyond 64 bits, so the result must
  // still come back as Int.
  mpz_class back = mpz_class("18446744073709551616") - mpz_class("9223372036854775808") - 1;
  EXPECT_TRUE(value_from_bigint(back).is(ValueKind::Int));
  // -2^63 is the smallest Int, and -2^63 - 1 already needs the big form.
  EXPECT_TRUE(value_from_bigint(-max63 - 1).is(ValueKind::Int));
  EXPECT_TRUE(value_from_bigint(-max63 - 2).is(ValueKind::BigInt));
  mpz_class huge;
  mpz_ui_pow_ui(huge.get_mpz_t(), 2, kMaxIntBits);
  auto r = value_from_bigint_checked(huge);  // 4,194,305 bits
  // The checked form reports an error instead of building a number one bit past the limit.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), PyError::unsupported("an integer beyond the limit of 4194304 bits"));
  // huge - 1 is kMaxIntBits one-bits, exactly at the limit, so it is accepted.
  EXPECT_TRUE(value_from_bigint_checked(huge - 1));
}

TEST(Values, ErrorDebugText) {
  EXPECT_EQ(PyError::zero_division().debug(), "ZeroDivision");
  EXPECT_EQ(PyError::index().debug(), "Index");
  EXPECT_EQ(PyError::value("math domain error").debug(), "Value(\"math domain error\")");
  EXPECT_EQ(PyError::key("'x'").debug(), "Key(\"'x'\")");
  EXPECT_EQ(PyError::other("a\"b\\c\n\x01").debug(), "Other(\"a\\\"b\\\\c\\n\\u{1}\")");
}

TEST(Values, TypeNames) {
  // BigInt reports "int" just as Int does, so the storage split never shows in type names.
  EXPECT_STREQ(type_name(ValueKind::BigInt), "int");
  EXPECT_STREQ(type_name(ValueKind::None), "NoneType");
  EXPECT_STREQ(type_name(ValueKind::Pattern), "re.Pattern");
  EXPECT_STREQ(type_name(ValueKind::Mpf), "mpf");
}

TEST(TextForms, ReprAndStr) {
  // repr and str differ only for fractions and text. Floats switch to exponent form at 1e16 and
  // below 1e-4, and a set prints in its stored order, here {2, 1}.
  struct Case { PyValue v; const char* repr; const char* str; } cases[] = {
      {L({S("ab"), I(1)}), "['ab', 1]", "['ab', 1]"},
      {T({I(1)}), "(1,)", "(1,)"},
      {T({}), "()", "()"},
      {Set({}), "set()", "set()"},
      {Set({I(2), I(1)}), "{2, 1}", "{2, 1}"},
      {PyValue::dict({}), "{}", "{}"},
      {PyValue::dict({{I(1), S("a")}}), "{1: 'a'}", "{1: 'a'}"},
      {Frac(3, 1), "Fraction(3, 1)", "3"},
      {Frac(-1, 2), "Fraction(-1, 2)", "-1/2"},
      {S("abc"), "'abc'", "abc"},
      {F(0.1), "0.1", "0.1"},
      {F(1e16), "1e+16", "1e+16"},
      {F(1e15), "1000000000000000.0", "1000000000000000.0"},
      {F(0.0001), "0.0001", "0.0001"},
      {F(0.00001), "1e-05", "1e-05"},
      {PyValue::none(), "None", "None"},
      {B(true), "True", "True"},
      {I(-42), "-42", "-42"},
      {Big("-123456789012345678901234567890"), "-123456789012345678901234567890", "-123456789012345678901234567890"},
      {PyValue::function([](std::span<const PyValue>) -> PyResult { return PyValue(); }), "<function>", "<function>"},
  };
  // Both text forms are checked from the same row.
  for (const auto& c : cases) {
    EXPECT_EQ(value_repr(c.v), c.repr);
    EXPECT_EQ(value_str(c.v), c.str);
  }
}

TEST(TextForms, ComplexRepr) {
  // A real part of +0.0 is dropped, while -0.0 is kept with parentheses. Parts print without a
  // trailing ".0", and the imaginary sign follows the sign bit, so -0.0 gives "-0j".
  struct Case { double re, im; const char* text; } cases[] = {
      {1.0, 2.0, "(1+2j)"}, {0.0, 1.0, "1j"}, {0.0, -1.0, "-1j"}, {-0.0, 1.0, "(-0+1j)"},
      {1.5, -0.0, "(1.5-0j)"}, {0.0, kNaN, "nanj"}, {kNaN, 1.0, "(nan+1j)"},
      {1.0, kInf, "(1+infj)"}, {0.0, 1e16, "1e+16j"}, {0.5, -kInf, "(0.5-infj)"},
  };
  for (const auto& c : cases) EXPECT_EQ(value_repr(PyValue::complex(c.re, c.im)), c.text);
}

TEST(TextForms, BigIntegerDigitLimit) {
  // 10^4299 has 4300 digits, exactly the limit, and converts; 10^4300 has 4301 and fails with a
  // Value error naming the limit.
  mpz_class ten4299, ten4300;
  mpz_ui_pow_ui(ten4299.get_mpz_t(), 10, 4299);
  mpz_ui_pow_ui(ten4300.get_mpz_t(), 10, 4300);
  EXPECT_TRUE(int_to_text(ten4299));
  auto r = int_to_text(ten4300);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ErrorKind::Value);
  EXPECT_NE(r.error().message.find("(4300 digits)"), std::string::npos);
  // repr does not fail past the limit. 2^14288 has about 4302 digits, so it prints a placeholder
  // giving its bit length.
  EXPECT_EQ(value_repr(Pow2(14288)), "<int of 14289 bits>");
  // The sign is not counted: -10^4299 is 4300 digits plus "-" and still converts.
  EXPECT_TRUE(int_to_text(-ten4299));
}

TEST(TextForms, SelfContainingContainersDoNotRecurseForever) {
  PyValue a = L({I(1)});
  // The list now holds itself. repr marks the inner visit with [...] instead of recursing, and the
  // dict below does the same with {...}.
  a.items().push_back(a);
  EXPECT_EQ(value_repr(a), "[1, [...]]");
  PyValue d = PyValue::dict({});
  d.entries().emplace_back(S("k"), d);
  EXPECT_EQ(value_repr(d), "{'k': {...}}");
  a.items().clear();  // break the cycles so nothing leaks
  d.entries().clear();
}

TEST(Equality, Table) {
  // Mixed-kind rows check numeric equality across int, float, fraction and complex. Frac(1, 3)
  // differs from the double nearest 1/3, while 2^64 equals the float 2^64 exactly. Container kinds
  // must match, so a list never equals a tuple, and sets compare without regard to order.
  struct Case { PyValue a, b; bool eq; } cases[] = {
      {I(1), F(1.0), true}, {B(true), I(1), true}, {F(0.1 + 0.2), F(0.3), false},
      {Frac(1, 2), F(0.5), true}, {Frac(1, 3), F(1.0 / 3), false}, {Pow2(64), F(18446744073709551616.0), true},
      {PyValue::complex(1, 0), I(1), true}, {F(kNaN), F(kNaN), false},
      {L({I(1), I(2)}), T({I(1), I(2)}), false}, {Set({I(1), I(2)}), Set({I(2), I(1)}), true},
      {PyValue::dict({{S("a"), I(1)}}), PyValue::dict({{S("a"), F(1.0)}}), true},
      {PyValue::none(), I(0), false}, {I(9007199254740993), F(9007199254740992.0), true},
      {S("a"), S("a"), true}, {S("a"), S("b"), false}, {Pow2(64), Pow2(64), true},
      {Frac(2, 4), Frac(1, 2), true}, {Frac(1, 1), I(1), true}, {Pow2(70), F(kNaN), false},
      {Pow2(70), S("x"), false}, {L({F(kNaN)}), L({F(kNaN)}), false},
      {PyValue::dict({{I(1), I(2)}}), PyValue::dict({{I(1), I(3)}}), false},
  };
  // Each row is checked in both orders, so every mixed-kind rule must hold symmetrically.
  for (const auto& c : cases) {
    EXPECT_EQ(value_eq(c.a, c.b), c.eq) << value_repr(c.a) << " == " << value_repr(c.b);
    EXPECT_EQ(value_eq(c.b, c.a), c.eq) << value_repr(c.b) << " == " << value_repr(c.a);
  }
  PyValue f = PyValue::function([](std::span<const PyValue>) -> PyResult { return PyValue(); });
  EXPECT_FALSE(value_eq(f, f));
}

TEST(Ordering, ValueOrder) {
  // value_order gives a three-way result or an error. Sequences compare item by item, and a
  // shorter prefix orders first.
  EXPECT_EQ(*value_order(T({I(1), I(2)}), T({I(1), I(3)})), Ordering::Less);
  EXPECT_EQ(*value_order(L({I(1)}), L({I(1), I(0)})), Ordering::Less);
  EXPECT_EQ(*value_order(S("a"), S("b")), Ordering::Less);
  // A multibyte UTF-8 character orders after 'z'.
  EXPECT_EQ(*value_order(S("\xC3\xA9"), S("z")), Ordering::Greater);
  // 2^70 is finite and so below infinity. Frac(1, 3) is compared exactly against the double
  // nearest 0.3333, which is smaller.
  EXPECT_EQ(*value_order(Pow2(70), F(kInf)), Ordering::Less);
  EXPECT_EQ(*value_order(Frac(1, 3), F(0.3333)), Ordering::Greater);
  // The type error's text depends on the path taken. Mismatched small kinds and None give "'<' not
  // supported", while a BigInt against text gives "unsupported operand for <". Any NaN operand is
  // reported as unsupported rather than ordered.
  EXPECT_EQ(value_order(I(1), S("a")).error(), PyError::type("'<' not supported"));
  EXPECT_EQ(value_order(F(kNaN), F(1.0)).error(), PyError::unsupported("nan"));
  EXPECT_EQ(value_order(Frac(1, 2), F(kNaN)).error(), PyError::unsupported("nan"));
  EXPECT_EQ(value_order(PyValue::none(), PyValue::none()).error(), PyError::type("'<' not supported"));
  EXPECT_EQ(value_order(Pow2(70), S("a")).error(), PyError::type("unsupported operand for <"));
}

TEST(Ordering, LessAndLessEqual) {
  // Unlike value_order, value_lt answers false for NaN instead of failing.
  EXPECT_FALSE(*value_lt(F(kNaN), F(1.0)));
  // For sets, < means proper subset, so a set is not less than an equal set. Comparing a set with
  // a list fails in either order, and the message names the operator, "<" or "<=".
  EXPECT_TRUE(*value_lt(Set({I(1)}), Set({I(1), I(2)})));
  EXPECT_FALSE(*value_lt(Set({I(1)}), Set({I(1)})));
  EXPECT_EQ(value_lt(Set({I(1)}), L({I(1)})).error(), PyError::type("unsupported operand for <"));
  EXPECT_EQ(value_lt(L({I(1)}), Set({I(1)})).error(), PyError::type("unsupported operand for <"));
  EXPECT_EQ(value_le(Set({I(1)}), I(1)).error(), PyError::type("unsupported operand for <="));
  EXPECT_TRUE(*value_lt(I(2), F(2.5)));
  EXPECT_TRUE(*value_le(Set({I(1)}), Set({I(1)})));
  EXPECT_TRUE(*value_le(I(2), F(2.0)));
  EXPECT_TRUE(*value_lt(I(1), Pow2(70)));
  // 2^70 is 1180591620717411303424, about 1.18e21, so it is not below 1e21.
  EXPECT_FALSE(*value_lt(Pow2(70), F(1e21)));
  EXPECT_TRUE(*value_le(Frac(1, 2), F(0.5)));
  // 2^53 and 2^53 + 1 round to the same double, yet as Int values they still order exactly.
  EXPECT_TRUE(*value_lt(I(9007199254740992), I(9007199254740993)));
  EXPECT_FALSE(*value_lt(I(9007199254740992), F(9007199254740992.0)));
}

TEST(Ordering, Identity) {
  // Separately built small integers from -5 to 256 are the same object, while 257 and -6 are not.
  // None is a single object, and a list is identical only to itself.
  EXPECT_TRUE(value_is(I(256), I(256)));
  EXPECT_FALSE(value_is(I(257), I(257)));
  EXPECT_TRUE(value_is(I(-5), I(-5)));
  EXPECT_FALSE(value_is(I(-6), I(-6)));
  PyValue l = L({});
  EXPECT_TRUE(value_is(l, l));
  EXPECT_FALSE(value_is(L({}), L({})));
  EXPECT_FALSE(value_is(F(1.0), F(1.0)));
  EXPECT_TRUE(value_is(PyValue::none(), PyValue::none()));
}

TEST(Conversions, ToDouble) {
  // 2^1024 is past the largest double, about 1.797e308, so it fails with overflow. 2^1023 is
  // exact.
  EXPECT_EQ(value_to_f64(Pow2(1024)).error(), PyError::overflow());
  EXPECT_EQ(*value_to_f64(Pow2(1023)), 8.98846567431158e307);
  // 2^53 + 1 sits midway between 2^53 and 2^53 + 2 and goes to the even 2^53.
  EXPECT_EQ(*value_to_f64(I(9007199254740993)), 9007199254740992.0);
  EXPECT_EQ(*value_to_f64(Frac(1, 3)), 0.3333333333333333);
  EXPECT_EQ(value_to_f64(PyValue::complex(1, 2)).error(), PyError::type("a number is required"));
  // Nearest, ties to even: 2^53 + 1 is a tie between 2^53 and 2^53 + 2.
  EXPECT_EQ(*value_to_f64(Big("-18446744073709551617")), -18446744073709551616.0);
  // 9223372036854777856 is 2^63 + 2048. Doubles there are 2048 apart, so it is exact.
  EXPECT_EQ(*value_to_f64(Big("9223372036854777856")), 9223372036854777856.0);   // exact
  // 2^63 + 1025 is one above the midpoint 2^63 + 1024, so it rounds up to 2^63 + 2048.
  EXPECT_EQ(*value_to_f64(Big("9223372036854776833")), 9223372036854777856.0);   // just above a tie rounds up
  // 1.5 × 2^64, exact in a double.
  EXPECT_EQ(*value_to_f64(Big("27670116110564327424")), 27670116110564327424.0);
  // A tie that GMP's truncating conversion would get wrong.
  EXPECT_EQ(rational_to_double(mpq_class(mpz_class("36028797018963975"), mpz_class(4))), 9007199254740994.0);
  EXPECT_EQ(rational_to_double(mpq_class(1, 3)), 1.0 / 3.0);
  mpq_class tiny(1);
  // 1/2^1074 is the smallest subnormal double. 1/2^1076 is a quarter of it, under the halfway
  // point, so it rounds to zero.
  mpz_ui_pow_ui(tiny.get_den_mpz_t(), 2, 1074);
  EXPECT_EQ(rational_to_double(tiny), 4.9406564584124654e-324);
  mpz_ui_pow_ui(tiny.get_den_mpz_t(), 2, 1076);
  EXPECT_EQ(rational_to_double(tiny), 0.0);
  // 2^1100/3 is past the double range. rational_to_double gives infinity here, where value_to_f64
  // reports overflow for 2^1024.
  mpq_class big(mpz_class(1) << 1100, mpz_class(3));
  EXPECT_EQ(rational_to_double(big), kInf);
}

TEST(Conversions, IntegersAndRationals) {
  EXPECT_EQ(*value_to_i64(B(true)), 1);
  // 2^63 is one past the largest int64, and floats are refused even when integral.
  EXPECT_EQ(value_to_i64(Pow2(63)).error(), PyError::unsupported("an integer beyond 64 bits"));
  EXPECT_EQ(value_to_i64(F(1.0)).error(), PyError::type("an integer is required"));
  // float_to_rational is exact: 0.1 is 3602879701896397 / 2^55.
  EXPECT_EQ(*float_to_rational(0.1), mpq_class(mpz_class("3602879701896397"), mpz_class("36028797018963968")));
  // -0.0 becomes plain 0, since rationals keep no signed zero. NaN gives a Value error and
  // infinity an overflow.
  EXPECT_EQ(*float_to_rational(-0.0), 0);
  EXPECT_EQ(*float_to_rational(1152921504606846976.0), mpq_class(mpz_class(1) << 60));
  EXPECT_EQ(float_to_rational(kNaN).error(), PyError::value("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_to_rational(-kInf).error(), PyError::overflow());
  // value_to_rational refuses floats, yet it turns a bool into 1.
  EXPECT_FALSE(value_to_rational(F(0.5)));
  EXPECT_EQ(*value_to_rational(B(true)), 1);
}

TEST(Conversions, IntOfText) {
  // Accepted text has surrounding white space (Unicode spaces included) trimmed. It may carry one
  // sign, leading zeros, and single underscores between digits.
  struct Ok { const char* text; const char* value; } oks[] = {
      {" 42 ", "42"}, {"-1_000", "-1000"}, {"+7", "7"}, {"\xE2\x80\x83" "12\t", "12"}, {"007", "7"},
      {"-9223372036854775809", "-9223372036854775809"},
  };
  for (const auto& c : oks) EXPECT_EQ(value_str(*value_int(S(c.text))), c.value) << c.text;
  // Rejected: doubled, leading or trailing underscores, a lone sign, empty text, prefixes,
  // decimals, non-ASCII digits, and a space after the sign. Each must fail with the literal quoted
  // by repr.
  const char* bad[] = {"1__0", "_1", "1_", "+", "", "0x10", "1.5", "\xD9\xA1\xD9\xA2", "- 1", "++1"};
  for (const char* t : bad) {
    auto r = value_int(S(t));
    ASSERT_FALSE(r) << t;
    EXPECT_EQ(r.error(), PyError::value("invalid literal for int() with base 10: " + value_repr(S(t))));
  }
  // Inner spaces are not trimmed, so ' 4 2 ' fails.
  EXPECT_EQ(value_int(S(" 4 2 ")).error().message, "invalid literal for int() with base 10: ' 4 2 '");
  // The digit limit is 4300: 4301 digits fail with their own message, and exactly 4300 convert.
  std::string many(4301, '7');
  EXPECT_EQ(value_int(PyValue::str(many)).error().message,
            "Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; "
            "use sys.set_int_max_str_digits() to increase the limit");
  EXPECT_TRUE(value_int(PyValue::str(std::string(4300, '7'))));
}

TEST(Conversions, IntAndFloat) {
  // Floats and fractions truncate toward zero: 3.9 gives 3, -3.9 gives -3, and -7/2 gives -3, not
  // -4.
  EXPECT_EQ(value_repr(*value_int(F(3.9))), "3");
  EXPECT_EQ(value_repr(*value_int(F(-3.9))), "-3");
  EXPECT_EQ(value_repr(*value_int(F(1e20))), "100000000000000000000");
  // 1e20 exceeds 2^63 - 1, so the result takes the big form.
  EXPECT_TRUE(value_int(F(1e20))->is(ValueKind::BigInt));
  EXPECT_EQ(value_repr(*value_int(Frac(-7, 2))), "-3");
  EXPECT_EQ(value_int(F(kNaN)).error(), PyError::value("cannot convert float NaN to integer"));
  EXPECT_EQ(value_int(F(kInf)).error(), PyError::overflow());
  EXPECT_EQ(value_int(PyValue::none()).error(), PyError::type("unsupported operand for int"));
  // value_float trims white space like value_int and quotes bad text with repr. A bool reads as
  // 1.0, and None is a type error.
  EXPECT_EQ(value_float(S("abc")).error(), PyError::value("could not convert string to float: 'abc'"));
  EXPECT_EQ(value_float(B(true))->as_float(), 1.0);
  EXPECT_EQ(value_float(PyValue::none()).error(), PyError::type("a number is required"));
  EXPECT_EQ(value_float(S(" -2.5 "))->as_float(), -2.5);
}

TEST(Conversions, ToVec) {
  // Text splits into characters, not bytes: six bytes give five items, and the second item is a
  // two-byte sequence.
  auto chars = *value_to_vec(S("h\xC3\xA9llo"));
  ASSERT_EQ(chars.size(), 5u);
  EXPECT_EQ(chars[1].text(), "\xC3\xA9");
  // A dict yields its keys in insertion order.
  auto keys = *value_to_vec(PyValue::dict({{S("a"), I(1)}, {S("b"), I(2)}}));
  EXPECT_EQ(value_repr(L(keys)), "['a', 'b']");
  EXPECT_EQ(value_to_vec(I(5)).error(), PyError::type("object is not iterable"));
}

TEST(Values, MadeOnOneThreadAndReleasedOnAnother) {
  // Payloads and the limbs of big numbers are cached per thread: memory released on another
  // thread, or after a thread has ended, must stay sound and keep its values apart.
  auto make = [](int base) {
    ValueVec made;
    // Each round makes four values per step: a fraction, a big power of two, a short or a long
    // text, and a two-item list. expect_made reads them back at 4i to 4i + 3.
    for (int i = 0; i < 300; ++i) {
      made.push_back(Frac(base + i, 7));
      made.push_back(Pow2(100 + static_cast<unsigned>(i)));
      made.push_back(S(i % 2 ? "a text long enough to need its own block" : "short"));
      made.push_back(L({I(i), F(i + 0.5)}));
    }
    return made;
  };
  auto expect_made = [](const ValueVec& made, int base) {
    for (int i = 0; i < 300; ++i) {
      EXPECT_EQ(value_repr(made[4 * i]), value_repr(Frac(base + i, 7)));
      EXPECT_TRUE(value_eq(made[4 * i + 1], Pow2(100 + static_cast<unsigned>(i))));
      EXPECT_EQ(made[4 * i + 3].items()[0].as_int(), i);
    }
  };
  ValueVec first;
  std::thread([&] { first = make(1); }).join();  // the thread's cache is gone
  // second is made here but released on the thread below.
  ValueVec second = make(1000);
  std::thread([&] {
    ValueVec drop = std::move(second);  // released into this thread's cache
    ValueVec again = make(5000);        // and taken from it
    expect_made(again, 5000);
  }).join();
  expect_made(first, 1);
  // Blocks freed by the ended thread and by this one must not mix up third's values when first is
  // dropped.
  ValueVec third = make(9000);
  first.clear();
  expect_made(third, 9000);
  // A number grown through every block size, its limbs moved at each step.
  mpz_class z = 3;
  for (int i = 0; i < 12; ++i) z *= z;  // 3^4096
  mpz_class expected;
  // The expected remainder comes from modular exponentiation, which never grows the number. It
  // shows whether the repeated squaring kept its limbs intact.
  mpz_powm_ui(expected.get_mpz_t(), mpz_class(3).get_mpz_t(), 4096, mpz_class(1000003).get_mpz_t());
  EXPECT_EQ(mpz_class(z % 1000003), expected);
}

TEST(SmallBlocks, ListsKeepTheirItemsAcrossThreadsAndEverySize) {
  // The program's objects come from a per-thread cache of small blocks. Lists grown one item
  // at a time pass through every block size, beyond the cached ones; more lists of one size
  // are dropped at once than a thread keeps.
  using List = std::vector<std::pair<std::string, double>>;
  auto make = [](int base) {
    std::vector<List> lists;
    // n % 40 gives lengths 0 to 39, each three times, and every item is unique to its base, list
    // and position.
    for (int n = 0; n < 120; ++n) {
      List& l = lists.emplace_back();
      for (int i = 0; i < n % 40; ++i) l.emplace_back(std::to_string(base + i), base + n + i);
    }
    return lists;
  };
  auto expect_made = [](const std::vector<List>& lists, int base) {
    for (int n = 0; n < 120; ++n) {
      ASSERT_EQ(lists[n].size(), static_cast<size_t>(n % 40));
      for (int i = 0; i < n % 40; ++i) {
        EXPECT_EQ(lists[n][i].first, std::to_string(base + i));
        EXPECT_EQ(lists[n][i].second, base + n + i);
      }
    }
  };
  std::vector<List> first;
  std::thread([&] { first = make(1); }).join();  // the thread's cache is gone
  std::vector<List> second = make(1000);
  std::thread([&] {
    std::vector<List> drop = std::move(second);
    drop.clear();                              // released into this thread's cache
    std::vector<List> again = make(5000);      // and taken from it
    expect_made(again, 5000);
  }).join();
  expect_made(first, 1);
  std::vector<List> third = make(9000);
  first.clear();
  expect_made(third, 9000);
  // third[39] is the longest list, 39 items. Copying it takes blocks again after first was freed.
  List copy = third[39];
  EXPECT_EQ(copy, third[39]);
}

TEST(SmallBlocks, ArraysOfEverySizeKeepTheirBytes) {
  // char arrays are given back without their size, so they leave the cache: a block put back
  // into a class larger than it holds would be overrun by a later, larger array.
  auto fill = [](std::vector<char*>& blocks, size_t from, char tag) {
    // Arrays of 1200 consecutive sizes starting at from, each filled with one tag byte so overlap
    // between blocks would show.
    for (size_t n = from; n < from + 1200; ++n) {
      char* p = new char[n];
      std::memset(p, tag, n);
      blocks.push_back(p);
    }
  };
  auto check_and_drop = [](std::vector<char*>& blocks, size_t from, char tag) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      size_t n = from + i;
      // Every byte of each array must still hold its tag before the array is freed.
      ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + n, [tag](char c) { return c == tag; })) << n;
      delete[] blocks[i];
    }
    blocks.clear();
  };
  std::vector<char*> small, larger;
  fill(small, 1, 'a');
  check_and_drop(small, 1, 'a');  // every class filled with the blocks just dropped
  fill(larger, 5, 'b');
  // The larger arrays are freed on a thread that then ends.
  std::thread([&] { check_and_drop(larger, 5, 'b'); }).join();
  // The new runs start at other sizes, 3 and 2, so freed blocks come back for arrays of different
  // lengths.
  fill(small, 3, 'c');
  fill(larger, 2, 'd');
  check_and_drop(small, 3, 'c');
  check_and_drop(larger, 2, 'd');
}

#if defined(QZ_CHECKED_BLOCKS)
// The checked cache (scripts/sanitize.sh blocks): each misuse of a block stops the program.
TEST(SmallBlocksChecked, MisusedBlocksStopTheProgram) {
  // volatile keeps the compiler from removing the stray writes the cases depend on.
  auto block = [](size_t n) { return static_cast<volatile char*>(::operator new(n)); };
  // Each case pairs a misuse with text that must appear in the dying program's report. Sized
  // delete with a wrong size must be caught in both directions.
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] {
         volatile char* p = block(40);
         ::operator delete(const_cast<char*>(p), 40);
         ::operator delete(const_cast<char*>(p), 40);
       },
       "a block given back twice"},
      {[&] { ::operator delete(const_cast<char*>(block(40)), 100); }, "a block given to a class larger than it holds"},
      {[&] { ::operator delete(const_cast<char*>(block(40)), 2000); }, "a block given to a class larger than it holds"},
      {[&] { ::operator delete(const_cast<char*>(block(100)), 40); }, "a block given to a smaller class"},
      {[&] {
         volatile char* p = block(40);
         ::operator delete(const_cast<char*>(p), 40);
         p[0] = 1;  // while cached
       },
       "use-after-poison"},
      {[&] { block(20)[20] = 1; }, "use-after-poison"},  // past the size asked for, within its class
      {[&] {
         volatile char* p = block(2000);
         ::operator delete(const_cast<char*>(p), 2000);
         ::operator delete(const_cast<char*>(p), 2000);
       },
       "heap-use-after-free"},  // above the classes: malloc's own checks
  };
  // EXPECT_DEATH runs each misuse in a child process, so the cases do not disturb one another.
  for (const auto& [misuse, report] : cases) {
    SCOPED_TRACE(report);
    EXPECT_DEATH(misuse(), report);
  }
  // Used as asked, nothing stops.
  volatile char* p = block(20);
  // The last byte of the size asked for may be written.
  p[19] = 1;
  ::operator delete(const_cast<char*>(p), 20);
  p = block(20);  // the same block, taken again
  p[0] = 2;
  ::operator delete(const_cast<char*>(p), 20);
}
#endif

TEST(WorkBudget, CountsChargedOperationsPerThread) {
  // The budget is per thread, so a fresh thread starts at zero steps with no limit.
  std::thread([] {
    EXPECT_EQ(work_steps(), 0u);
    EXPECT_EQ(work_limit(), UINT64_MAX);
    EXPECT_FALSE(work_interrupted());
    ASSERT_TRUE(value_lt(I(1), I(2)));
    ASSERT_TRUE(value_le(I(1), I(2)));
    // Only value_lt and value_le are charged. The equality and three-way order below leave the
    // count at 2.
    EXPECT_EQ(work_steps(), 2u);
    (void)value_eq(I(1), I(1));
    (void)value_order(I(1), I(2));
    EXPECT_EQ(work_steps(), 2u);
    {
      // The limit is two steps past the current count. Two comparisons fit; the third fails with
      // "work limit" and marks the thread interrupted, and a later value_le fails as well.
      WorkLimitGuard guard(work_steps() + 2);
      EXPECT_TRUE(value_lt(I(1), I(2)));
      EXPECT_TRUE(value_lt(I(1), I(2)));
      EXPECT_EQ(value_lt(I(1), I(2)).error(), PyError::unsupported("work limit"));
      EXPECT_TRUE(work_interrupted());
      EXPECT_FALSE(value_le(I(1), I(2)));
    }
    // Leaving the guard's scope restores the unlimited budget, and comparisons succeed again.
    EXPECT_EQ(work_limit(), UINT64_MAX);
    EXPECT_TRUE(value_lt(I(1), I(2)));
  }).join();
}

}  // namespace
}  // namespace qz
