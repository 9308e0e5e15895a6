// format() with format specifications, and round().
#include "qz/runtime/format.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "float_samples.hpp"

namespace qz {
namespace {

// Short builders keep each table row readable as value, spec and expected text. Each one wraps a
// single PyValue constructor.
PyValue I(int64_t i) { return PyValue::integer(i); }
PyValue F(double d) { return PyValue::flt(d); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue C(double re, double im) { return PyValue::complex(re, im); }
PyValue S(const char* s) { return PyValue::str(s); }
// Big parses a decimal digit string into a GMP integer, so integers past 64 bits can be written
// straight into a table.
PyValue Big(const char* digits) { return value_from_bigint(mpz_class(digits)); }
// mpz_ui_pow_ui computes base to the power exp exactly. For example, Pow(10, 30) is a 31-digit
// integer, and Pow(2, 64) is one past the largest uint64_t.
PyValue Pow(unsigned long base, unsigned long exp) {
  mpz_class z;
  mpz_ui_pow_ui(z.get_mpz_t(), base, exp);
  return value_from_bigint(z);
}
// canonicalize reduces the ratio and makes the denominator positive before PyValue::fraction sees
// it. For example, Frac(6, 4) holds 3/2.
PyValue Frac(const char* num, const char* den) {
  mpq_class q{mpz_class(num), mpz_class(den)};
  q.canonicalize();
  return PyValue::fraction(q);
}
// The long overload goes through decimal text, so both overloads reach GMP the same way.
PyValue Frac(long n, long d) { return Frac(std::to_string(n).c_str(), std::to_string(d).c_str()); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Success, an error and a non-string result all become one string. A single EXPECT_EQ then
// compares against the expected text, and a failure shows the error's debug text or the repr of
// the wrong kind of result.
std::string formatted(const PyValue& v, std::string_view spec) {
  PyResult r = value_format(v, spec);
  if (!r) return "error " + r.error().debug();
  if (!r->is(ValueKind::Str)) return "not a str: " + value_repr(*r);
  return r->text();
}

// NaN never equals NaN and 0.0 == -0.0 is true, so plain == cannot check these cases. Here any two
// NaNs match, and zeros must also agree in sign bit.
bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// One table row: the value, the spec given to value_format and the exact text expected back.
struct FormatCase {
  PyValue v;
  const char* spec;
  const char* expected;
};

// The whole grid of CPython's answers; a row where this runtime answers otherwise by
// design holds the runtime's answer and says what CPython gives.
TEST(Format, GridAgainstPython) {
  // unlike_python is null for rows that match CPython. When it is set, the failure message appends
  // it after "by design".
  struct GridCase {
    PyValue v;
    const char* spec;
    const char* expected;
    const char* unlike_python;
  };
  // The rows come from an included file and must give the four fields in this order.
  const GridCase cases[] = {
#include "format_cases.inc"
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.v, c.spec), c.expected)
        << value_repr(c.v) << " with '" << c.spec << "'" << (c.unlike_python ? "; by design: " : "")
        << (c.unlike_python ? c.unlike_python : "");
  }
}

TEST(Format, IntegerForms) {
  // "05" pads with zeros after the sign (-0003), while "<05" still pads with blanks on the right.
  // INT64_MIN in hex prints its full magnitude, which does not fit in int64_t. A bool prints
  // True/False only with an empty spec and is a number under any type or sign.
  const FormatCase cases[] = {
      {I(255), "#06x", "0x00ff"}, {I(-255), "#x", "-0xff"}, {I(255), "X", "FF"},
      {I(10), "b", "1010"}, {I(1234567), "_", "1_234_567"}, {I(0xFFFFF), "_x", "f_ffff"},
      {I(5), "+", "+5"}, {I(5), " ", " 5"}, {I(0), "+", "+0"},
      {B(true), "d", "1"}, {B(true), "", "True"}, {B(false), "", "False"}, {B(false), "+", "+0"},
      {I(65), "c", "A"}, {I(65), "3c", "A  "}, {I(0xE9), "^3c", " \xC3\xA9 "},
      {I(65), "+.3c", "A"},           // sign and precision mean nothing to a character
      {I(-42), "*^+7", "**-42**"},    // odd fill count: the extra one goes right
      {I(42), "\xC3\xA9>4", "\xC3\xA9\xC3\xA9" "42"},
      {I(-3), "05", "-0003"}, {I(-3), "<05", "-3   "},  // an explicit alignment keeps the blank fill
      {I(7), "#b", "0b111"}, {I(8), "#o", "0o10"}, {I(-8), "#012_b", "-0b000001000"},
      {I(INT64_MIN), "x", "-8000000000000000"},
      {Pow(10, 30), ",", "1,000,000,000,000,000,000,000,000,000,000"},
      {Pow(10, 30), ",d", "1,000,000,000,000,000,000,000,000,000,000"},
      {Pow(2, 64), "#x", "0x10000000000000000"}, {Pow(2, 70), "e", "1.180592e+21"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.v, c.spec), c.expected) << value_repr(c.v) << " with '" << c.spec << "'";
  }
}

TEST(Format, FloatForms) {
  // 0.125 and 0.375 are exact in binary, so ".2f" meets a true tie and goes to the even digit:
  // 0.12 and 0.38. 1e307 times 100 passes the largest double, so "%" writes inf.
  const FormatCase cases[] = {
      {I(5), ".2f", "5.00"},  // an integer under a float type
      {F(1234.5), "10,.1f", "   1,234.5"}, {F(-1.5), "08.2f", "-0001.50"}, {F(1.5), " .2f", " 1.50"},
      {F(1.5), "^9.1f", "   1.5   "}, {F(12345.678), "e", "1.234568e+04"}, {F(1e100), ".1e", "1.0e+100"},
      {F(0.5), "%", "50.000000%"}, {F(0.125), ".2f", "0.12"}, {F(0.375), ".2f", "0.38"},
      {F(1.5), "E", "1.500000e+00"}, {F(kInf), "f", "inf"}, {F(kNaN), "+f", "+nan"},
      {F(kInf), "F", "inf"}, {F(-kInf), "E", "-inf"}, {F(kNaN), "%", "nan%"}, {F(1e307), "%", "inf%"},
      {F(1e16), "G", "1e+16"},
      // an integer type on a float falls back to the shortest text
      {F(2.5), "d", "2.5"}, {F(2.5), "+d", "+2.5"}, {F(2.5), "x", "2.5"}, {F(2.5), "n", "2.5"},
      // no type: significant digits, 12 by default
      {F(1.0), "+", "+1"}, {F(0.1), ".3", "0.1"}, {F(1234.5678), ".3", "1.23e+03"},
      {F(1.0 / 3), ",", "0.333333333333"}, {F(1234567.0), ",", "1,234,567"}, {F(1.0), "10", "       1.0"},
      // specs outside the mini-language are read plainly
      {I(5), "1048577d", "5.0"}, {F(1.5), ".+3f", "1.500"}, {F(1.5), "+,.2f", "+1.50"},
      {F(1.5), "10.2fx", "1.5"}, {F(1.5), "z.2f", "1.5"}, {F(1.5), ".99999999999999999999f", "1.500000"},
      {F(-0.0), "z.1f", "-0.0"},
      // a valid spec without width is read plainly too: "_" and "#" hide the precision
      {F(1234.5), "_.1f", "1234.500000"}, {F(1.5), "#.0f", "1.500000"}, {F(1.5), "#8.0f", "       2"},
      {F(2.5), "", "2.5"}, {F(1e16), "", "1e+16"},
      // complex: each part with the whole spec
      {C(1, 2), ".1f", "1.0+2.0j"}, {C(1, -2), ".1f", "1.0-2.0j"}, {C(1, 2), "6.1f", "   1.0+   2.0j"},
      {C(1, 2), "+.1f", "+1.0+2.0j"}, {C(1, -2), "+g", "+1-2j"}, {C(-1, 2), "+e", "-1.000000e+00+2.000000e+00j"},
      {C(1, 2), "", "(1+2j)"}, {C(0, 1), "", "1j"}, {C(kNaN, kInf), "f", "nan+infj"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.v, c.spec), c.expected) << value_repr(c.v) << " with '" << c.spec << "'";
  }
}

// The fast path format_float must agree with format_float_general on every sampled double and
// every spec. Both must either fail together or produce identical text.
TEST(Format, CommonSpecsGiveWhatTheMiniLanguageGives) {
  std::vector<std::string> specs = {"", "g", "G", "e", "E", "f", "F", "%", ".0", ".1", ".10", ".99"};
  for (int n = 0; n <= 17; ++n) {
    // Precisions 0 to 17 cover every significant-digit count a double needs, since 17 digits tell
    // any two doubles apart.
    for (const char* type : {"g", "G", "e", "%"}) specs.push_back("." + std::to_string(n) + type);
  }
  for (int n = 0; n <= 12; ++n) specs.push_back("." + std::to_string(n) + "f");
  // At the edge of the short forms: two and three precision digits, leading zeros, a sign,
  // a width, a type with more after it, types without a short form.
  for (const char* s : {".99f", ".99e", ".99%", ".100f", ".100g", ".05g", ".00f", ".g", ".+3g", ".3gx", "3g",
                        "+g", " g", ",.2f", "_g", "n", ".3n", "d", "\xC3\xA9"}) {
    specs.push_back(s);
  }
  for (double x : text_writer_samples(400)) {
    for (const auto& spec : specs) {
      auto fast = format_float(x, spec);
      auto general = format_float_general(x, spec);
      // ASSERT stops at the first mismatch. std::hexfloat prints x with its exact bits, so the
      // failing input can be rebuilt.
      ASSERT_EQ(fast.ok(), general.ok()) << std::hexfloat << x << " with '" << spec << "'";
      if (fast.ok()) {
        ASSERT_EQ(*fast, *general) << std::hexfloat << x << " with '" << spec << "'";
      }
    }
  }
}

// C's "%.*f" and "%.*e" round the exact value half to even and write what Python writes.
std::string c_text(const char* form, int precision, double x) {
  // The first call writes nothing and only returns the length. The second writes into a string of
  // exactly that length, and the +1 lets snprintf place its terminating NUL in the slot
  // std::string keeps past size().
  int len = std::snprintf(nullptr, 0, form, precision, x);
  std::string out(static_cast<size_t>(len), '\0');
  std::snprintf(out.data(), out.size() + 1, form, precision, x);
  return out;
}

// For finite samples, "f", "e" and "%" must match the C library text. The precisions include 0, 99
// and 100 so that one-, two- and three-digit precisions are all covered.
TEST(Format, FixedExponentAndPercentAgreeWithTheCLibrary) {
  for (double x : text_writer_samples(400)) {
    // Only finite values are compared here; infinities and NaN are checked in the tables.
    if (!std::isfinite(x)) continue;
    for (int n : {0, 1, 2, 3, 6, 10, 12, 17, 30, 99, 100}) {
      std::string p = "." + std::to_string(n);
      // The expected "%" text multiplies by 100.0 in double before C formats it, so the
      // expectation carries that rounding too.
      ASSERT_EQ(*format_float(x, p + "f"), c_text("%.*f", n, x)) << std::hexfloat << x << " n=" << n;
      ASSERT_EQ(*format_float(x, p + "e"), c_text("%.*e", n, x)) << std::hexfloat << x << " n=" << n;
      // Past the largest double the scaled value is an infinity, written "inf" by both.
      ASSERT_EQ(*format_float(x, p + "%"), c_text("%.*f", n, x * 100.0) + "%") << std::hexfloat << x << " n=" << n;
    }
  }
}

// Fixed "f" on a Fraction rounds the exact rational half to even. For example, 1/8 gives 0.12, 5/2
// gives 2 and 7/2 gives 4. 2/3 at ".16f" is exact digit for digit, while ".17f" shows the nearest
// double's digits (…663 instead of …667).
TEST(Format, FractionsExactlyWithFixedPrecision) {
  const FormatCase cases[] = {
      {Frac(1, 3), ".5f", "0.33333"}, {Frac(-1, 1000), ".2f", "-0.00"}, {Frac(5, 2), ".0f", "2"},
      {Frac(7, 2), ".0f", "4"}, {Frac(-5, 2), ".0f", "-2"}, {Frac(1, 8), ".2f", "0.12"},
      {Frac(3, 8), ".2f", "0.38"}, {Frac(-3, 8), ".2f", "-0.38"}, {Frac(123456789, 1000), ".1f", "123456.8"},
      {Frac(2, 3), ".16f", "0.6666666666666667"}, {Frac(1, 3), ".+2f", "0.33"},
      {Frac("1000000000000000000000000000001", "2"), ".1f", "500000000000000000000000000000.5"},
      {Frac(1, 3), ".123f", "0.333333333333"},  // only two digits are read
      // everything else goes through the nearest double
      {Frac(2, 3), ".17f", "0.66666666666666663"}, {Frac(1, 3), ".2e", "3.33e-01"},
      {Frac(1, 3), ".+f", "0.333333"}, {Frac(1, 3), ".1xf", "0.3333333333333333"},
      {Frac(1, 3), "g", "0.333333"}, {Frac(1, 3), "8.3f", "   0.333"}, {Frac(-7, 1), "", "-7"},
      {Frac(1, 3), "", "1/3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatted(c.v, c.spec), c.expected) << value_repr(c.v) << " with '" << c.spec << "'";
  }
}

// Non-numeric kinds with an empty spec give their str text. The Errors test shows that any
// nonempty spec on them fails.
TEST(Format, OtherKinds) {
  const FormatCase cases[] = {
      {S("abc"), "", "abc"}, {PyValue::list({I(1)}), "", "[1]"}, {PyValue::none(), "", "None"},
      {PyValue::tuple({S("a")}), "", "('a',)"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatted(c.v, c.spec), c.expected) << value_repr(c.v);
}

// Each row must fail, and the whole PyError must equal the expected one, kind and message alike.
TEST(Format, Errors) {
  // Pow(10, 4300) has 4301 digits, one past the limit. WidthAndPrecisionLimits shows that Pow(10,
  // 4299), with 4300 digits, still formats.
  const std::string digit_limit =
      "Exceeds the limit (4300 digits) for integer string conversion; use "
      "sys.set_int_max_str_digits() to increase the limit";
  struct Case {
    PyValue v;
    const char* spec;
    PyError error;
  } cases[] = {
      {S("abc"), ">5", PyError::unsupported("format spec >5 for this value")},
      {PyValue::list({I(1)}), "d", PyError::unsupported("format spec d for this value")},
      {PyValue::none(), "s", PyError::unsupported("format spec s for this value")},
      {I(5), ".2d", PyError::value("Precision not allowed in integer format specifier")},
      {I(5), ".2", PyError::value("Precision not allowed in integer format specifier")},
      {Pow(10, 20), ".2x", PyError::value("Precision not allowed in integer format specifier")},
      {I(5), ",x", PyError::value("Cannot specify ',' with 'x'.")},
      {I(5), ",X", PyError::value("Cannot specify ',' with 'X'.")},
      {I(5), ",b", PyError::value("Cannot specify ',' with 'b'.")},
      {I(5), ",o", PyError::value("Cannot specify ',' with 'o'.")},
      {I(-1), "c", PyError::value("%c arg not in range(0x110000)")},
      {I(0xD800), "c", PyError::value("%c arg not in range(0x110000)")},
      {I(0xDFFF), "c", PyError::value("%c arg not in range(0x110000)")},
      {I(0x110000), "c", PyError::value("%c arg not in range(0x110000)")},
      {Pow(2, 1024), "e", PyError::overflow()},
      {Pow(10, 4300), "", PyError::value(digit_limit)},
      {Pow(10, 4300), "d", PyError::value(digit_limit)},
      {Pow(10, 4300), ",", PyError::value(digit_limit)},
      {Pow(10, 4300), "_", PyError::value(digit_limit)},
      {Pow(10, 4300), "+d", PyError::value(digit_limit)},
      // the text would be as long as the precision
      {F(1.5), ".70000f", PyError::unsupported("format precision beyond 65535")},
      {F(1.5), ".65536e", PyError::unsupported("format precision beyond 65535")},
      {F(1.5), "20.65536g", PyError::unsupported("format precision beyond 65535")},
      {I(3), ".100000%", PyError::unsupported("format precision beyond 65535")},
      {C(1, 2), ".99999f", PyError::unsupported("format precision beyond 65535")},
      {Frac(1, 3), ".99999e", PyError::unsupported("format precision beyond 65535")},
  };
  for (const auto& c : cases) {
    PyResult r = value_format(c.v, c.spec);
    // ASSERT_FALSE runs before r.error() is read, so a successful result never has its error
    // taken. value_repr(*r) is only evaluated when r unexpectedly holds a value.
    ASSERT_FALSE(r.ok()) << value_repr(c.v) << " with '" << c.spec << "' gave " << value_repr(*r);
    EXPECT_EQ(r.error(), c.error) << value_repr(c.v) << " with '" << c.spec << "'";
  }
}

TEST(Format, WidthAndPrecisionLimits) {
  // The widest width is honoured, one more makes the spec plain text.
  EXPECT_EQ(formatted(I(5), "1048576d").size(), 1048576u);
  EXPECT_EQ(formatted(I(5), "1048577d"), "5.0");
  // A width too large to read turns the spec into plain text rather than an error, the same as one
  // past the limit.
  EXPECT_EQ(formatted(I(5), "99999999999999999999999d"), "5.0");
  // The largest precision is honoured.
  std::string t = formatted(F(0.5), ".65535f");
  // The expected 65537 is "0." plus 65535 fraction digits.
  ASSERT_EQ(t.size(), 65537u);
  EXPECT_EQ(t.substr(0, 4), "0.50");
  // Every character from index 3 on, that is after "0.5", must be '0'.
  EXPECT_EQ(t.find_first_not_of('0', 3), std::string::npos);
  // Integer digits near the limit: 4300 digits pass.
  EXPECT_EQ(formatted(Pow(10, 4299), "d").size(), 4300u);
  // 4300 digits split into groups of three give (4300 - 1) / 3 = 1433 separators.
  EXPECT_EQ(formatted(Pow(10, 4299), "_").size(), 4300u + 1433u);
}

// The defaults are fill " ", align 0 when none is given, sign '-', width 0, grouping 0, no
// precision and an empty type. In "<<" the first character is the fill because the second is an
// alignment. A bare leading "0" sets fill "0" and align '=', but with an explicit alignment the
// fill stays blank while zero is still set.
TEST(FormatSpec, Reading) {
  struct Case {
    const char* spec;
    const char* fill;
    char align, sign;
    bool alternate, zero;
    uint64_t width;
    char grouping;
    std::optional<uint64_t> precision;
    const char* type;
  } cases[] = {
      {"", " ", 0, '-', false, false, 0, 0, std::nullopt, ""},
      {"*<10", "*", '<', '-', false, false, 10, 0, std::nullopt, ""},
      {"<<", "<", '<', '-', false, false, 0, 0, std::nullopt, ""},
      {"^", " ", '^', '-', false, false, 0, 0, std::nullopt, ""},
      {"0", "0", '=', '-', false, true, 0, 0, std::nullopt, ""},
      {"<010", " ", '<', '-', false, true, 10, 0, std::nullopt, ""},
      {"+#010_.3e", "0", '=', '+', true, true, 10, '_', 3, "e"},
      {" z,.0%", " ", 0, ' ', false, false, 0, ',', 0, "%"},
      {"\xC3\xA9^5", "\xC3\xA9", '^', '-', false, false, 5, 0, std::nullopt, ""},
      {".3", " ", 0, '-', false, false, 0, 0, 3, ""},
      {"1048576\xC3\xA9", " ", 0, '-', false, false, 1048576, 0, std::nullopt, "\xC3\xA9"},
      {"-q", " ", 0, '-', false, false, 0, 0, std::nullopt, "q"},
  };
  for (const auto& c : cases) {
    auto f = parse_format_spec(c.spec);
    ASSERT_TRUE(f) << c.spec;
    EXPECT_EQ(f->fill, c.fill) << c.spec;
    EXPECT_EQ(f->align, c.align) << c.spec;
    EXPECT_EQ(f->sign, c.sign) << c.spec;
    EXPECT_EQ(f->alternate, c.alternate) << c.spec;
    EXPECT_EQ(f->zero, c.zero) << c.spec;
    EXPECT_EQ(f->width, c.width) << c.spec;
    EXPECT_EQ(f->grouping, c.grouping) << c.spec;
    EXPECT_EQ(f->precision, c.precision) << c.spec;
    EXPECT_EQ(f->type, c.type) << c.spec;
  }
  // Rejected specs include a width past 1048576, a dot with no digits, a type of more than one
  // character, numbers too large to read, and repeated sign, flag or grouping characters.
  for (const char* bad : {"1048577", ".", ".f", "dd", "10.2ff", "99999999999999999999999",
                          ".99999999999999999999999", "+-+", "#zz", ",,,", "\xC3\xA9\xC3\xA9\xC3\xA9"}) {
    EXPECT_FALSE(parse_format_spec(bad)) << bad;
  }
}

TEST(FormatPieces, GroupingAndPadding) {
  // Separators go only into the leading run of digits, after any sign and before the fraction or
  // exponent. Text with no digits comes back unchanged.
  EXPECT_EQ(group_thousands("-1234567.891e5"), "-1,234,567.891e5");
  EXPECT_EQ(group_thousands("123"), "123");
  EXPECT_EQ(group_thousands("1234"), "1,234");
  EXPECT_EQ(group_thousands("inf"), "inf");
  EXPECT_EQ(group_thousands(""), "");
  EXPECT_EQ(fill_repeat("\xC3\xA9", 3), "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(fill_repeat("x", 0), "");
  // A default FormatSpec with only the width set. format_pad takes sign, prefix and body
  // separately so that '=' can pad between the prefix and the digits.
  FormatSpec spec;
  spec.width = 8;
  EXPECT_EQ(format_pad(spec, "-", "0x", "ff", '>'), "   -0xff");
  EXPECT_EQ(format_pad(spec, "-", "0x", "ff", '<'), "-0xff   ");
  EXPECT_EQ(format_pad(spec, "-", "0x", "ff", '='), "-0x   ff");
  // Centring five characters in eight leaves three pads: one goes left and two go right.
  EXPECT_EQ(format_pad(spec, "-", "0x", "ff", '^'), " -0xff  ");
  spec.width = 3;
  // Width is not measured in bytes: a four-byte body plus a sign gets no padding at width 3, and
  // without the sign it gets one space.
  EXPECT_EQ(format_pad(spec, "+", "", "\xC3\xA9\xC3\xA9", '>'), "+\xC3\xA9\xC3\xA9");
  EXPECT_EQ(format_pad(spec, "", "", "\xC3\xA9\xC3\xA9", '>'), " \xC3\xA9\xC3\xA9");
  // 1234567.125 is exact in binary, so two places rounds the tie to even (.12). The third argument
  // asks for comma grouping. Precision 65536, one past the limit, gives a failed result.
  auto fixed = format_fixed(1234567.125, 2, true);
  ASSERT_TRUE(fixed);
  EXPECT_EQ(*fixed, "1,234,567.12");
  EXPECT_FALSE(format_fixed(1.0, 65536, false));
}

// int_text is set only for rows without ndigits, where round gives an integer. Rows with ndigits
// use expected instead.
struct RoundCase {
  double x;
  std::optional<int64_t> ndigits;
  const char* int_text;  // round without ndigits gives an integer
  double expected;       // otherwise a float
};

TEST(Round, FloatsAgreeWithPython) {
  const RoundCase cases[] = {
#include "format_round_cases.inc"
  };
  for (const auto& c : cases) {
    PyResult r = value_round(F(c.x), c.ndigits);
    ASSERT_TRUE(r.ok()) << c.x;
    if (c.int_text) {
      EXPECT_TRUE(r->is_integer()) << c.x;
      EXPECT_EQ(value_repr(*r), c.int_text) << c.x;
    } else {
      // The message dereferences *c.ndigits, so every row whose int_text is null must carry
      // ndigits.
      ASSERT_TRUE(r->is(ValueKind::Float)) << c.x << " " << *c.ndigits;
      // same_double makes -0.0 and NaN results count, not just plain equality.
      EXPECT_TRUE(same_double(r->as_float(), c.expected))
          << "round(" << c.x << ", " << *c.ndigits << ") gave " << value_repr(*r);
    }
  }
}

// Without ndigits, round gives an Int, or a BigInt once the value is past int64_t (1e20), with
// ties to even: 2.5 gives 2 and 3.5 gives 4. The double nearest 2.675 lies just below it, so two
// places give 2.67. 1250 to -2 digits is a tie and goes to the even 1200, while 1350 goes to 1400.
TEST(Round, ByKind) {
  struct Case {
    PyValue x;
    std::optional<int64_t> ndigits;
    ValueKind kind;
    const char* repr;
  } cases[] = {
      {F(2.5), std::nullopt, ValueKind::Int, "2"}, {F(-2.5), std::nullopt, ValueKind::Int, "-2"},
      {F(3.5), std::nullopt, ValueKind::Int, "4"}, {F(-0.5), std::nullopt, ValueKind::Int, "0"},
      {F(0.49999999999999994), std::nullopt, ValueKind::Int, "0"},
      {F(1e20), std::nullopt, ValueKind::BigInt, "100000000000000000000"},
      {I(7), std::nullopt, ValueKind::Int, "7"}, {I(7), -1, ValueKind::Int, "7"},
      {I(-7), 3, ValueKind::Int, "-7"}, {Pow(10, 30), -5, ValueKind::BigInt, "1000000000000000000000000000000"},
      {B(true), std::nullopt, ValueKind::Int, "1"}, {B(true), 2, ValueKind::Float, "1.0"},
      {F(2.675), 2, ValueKind::Float, "2.67"}, {F(1.005), 2, ValueKind::Float, "1.0"},
      {F(-0.0), 1, ValueKind::Float, "-0.0"}, {F(-0.04), 1, ValueKind::Float, "-0.0"},
      {F(kInf), 2, ValueKind::Float, "inf"}, {F(kNaN), 2, ValueKind::Float, "nan"},
      {F(1250.0), -2, ValueKind::Float, "1200.0"}, {F(1350.0), -2, ValueKind::Float, "1400.0"},
      {F(0.1), INT64_MAX, ValueKind::Float, "0.1"}, {F(5e-324), 1074, ValueKind::Float, "5e-324"},
      {F(5e-324), 323, ValueKind::Float, "0.0"},
      {F(5e-324), 324, ValueKind::Float, "5e-324"},
      {F(1234.5), -400, ValueKind::Float, "0.0"}, {F(-1234.5), INT64_MIN, ValueKind::Float, "-0.0"},
      {Frac(5, 2), std::nullopt, ValueKind::Int, "2"}, {Frac(7, 2), std::nullopt, ValueKind::Int, "4"},
      {Frac(-5, 2), std::nullopt, ValueKind::Int, "-2"}, {Frac(-7, 3), std::nullopt, ValueKind::Int, "-2"},
      {Frac("100000000000000000000001", "2"), std::nullopt, ValueKind::BigInt, "50000000000000000000000"},
      {Frac(1, 3), 2, ValueKind::Fraction, "Fraction(33, 100)"},
      {Frac(1234, 1), -2, ValueKind::Fraction, "Fraction(1200, 1)"},
      {Frac(1250, 1), -2, ValueKind::Fraction, "Fraction(1200, 1)"},
      {Frac(1, 8), 2, ValueKind::Fraction, "Fraction(3, 25)"},
      {Frac(-3, 8), 2, ValueKind::Fraction, "Fraction(-19, 50)"},
      {Frac(7, 2), 0, ValueKind::Fraction, "Fraction(4, 1)"},
      {Frac(1, 3), 10000, ValueKind::Fraction, ""},  // the largest digit count still rounds
  };
  for (const auto& c : cases) {
    PyResult r = value_round(c.x, c.ndigits);
    ASSERT_TRUE(r.ok()) << value_repr(c.x) << " " << r.error().debug();
    EXPECT_EQ(r->kind(), c.kind) << value_repr(c.x);
    // An empty repr means only the kind is checked, as for the 10000-digit result.
    if (*c.repr) {
      EXPECT_EQ(value_repr(*r), c.repr) << value_repr(c.x);
    }
  }
}

// NaN and the infinities fail only when no ndigits is given. For a Fraction, ndigits beyond ±10000
// is refused, including INT64_MIN. Strings, None and complex values fail as non-numbers.
TEST(Round, Errors) {
  struct Case {
    PyValue x;
    std::optional<int64_t> ndigits;
    PyError error;
  } cases[] = {
      {F(kNaN), std::nullopt, PyError::value("cannot convert float NaN to integer")},
      {F(kInf), std::nullopt, PyError::overflow()},
      {F(-kInf), std::nullopt, PyError::overflow()},
      {Frac(1, 3), 10001, PyError::unsupported("round to beyond 10000 digits")},
      {Frac(1, 3), -10001, PyError::unsupported("round to beyond 10000 digits")},
      {Frac(1, 3), INT64_MIN, PyError::unsupported("round to beyond 10000 digits")},
      {S("1.5"), std::nullopt, PyError::type("a number is required")},
      {PyValue::none(), 2, PyError::type("a number is required")},
      {C(1, 1), 2, PyError::type("a number is required")},
  };
  for (const auto& c : cases) {
    PyResult r = value_round(c.x, c.ndigits);
    ASSERT_FALSE(r.ok()) << value_repr(c.x);
    EXPECT_EQ(r.error(), c.error) << value_repr(c.x);
  }
}

// Exact halves go to the even integer: 1/2 gives 0, 3/2 gives 2 and 5/2 gives 2. Other values go
// to the nearest integer: 7/3 gives 2 and 8/3 gives 3.
TEST(Round, FractionHalfEven) {
  struct Case {
    long n, d;
    long expected;
  } cases[] = {
      {1, 2, 0}, {3, 2, 2}, {5, 2, 2}, {-1, 2, 0}, {-3, 2, -2}, {-5, 2, -2}, {7, 3, 2},
      {8, 3, 3}, {-7, 3, -2}, {-8, 3, -3}, {0, 1, 0}, {9, 1, 9}, {-9, 1, -9}, {499, 1000, 0},
      {501, 1000, 1},
  };
  for (const auto& c : cases) {
    mpq_class q(c.n, c.d);
    // mpq_class built from two integers is not reduced until canonicalize is called. Without it,
    // 5/2 would not be the same canonical value the function expects.
    q.canonicalize();
    EXPECT_EQ(fraction_round_half_even(q), c.expected) << c.n << "/" << c.d;
  }
}

}  // namespace
}  // namespace qz
