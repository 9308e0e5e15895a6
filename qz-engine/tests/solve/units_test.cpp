/*
 * Checks the unit-text parser and its helpers. parse_unit_text turns a string into dimensions,
 * held as rational exponents over eight slots, together with a scale factor to SI and an additive
 * offset, or it returns an error whose message is checked exactly. Table-driven cases cover
 * accepted spellings (Unicode signs, prefixes, parentheses, fractional powers), refusals grouped
 * by message, the length limit, exponent overflow, the standalone rational-exponent reader, and
 * exact lookup by name.
 */
#include <gtest/gtest.h>

#include <string>

#include "qz/solve/units.hpp"

namespace qz {
namespace {

// Builds whole-number dimensions in the slot order kg, m, s, A, K, mol, cd, rad, each stored as
// n/1. kDimSlots must not exceed the eight entries of e.
Dims dims(int64_t kg, int64_t m, int64_t s, int64_t a = 0, int64_t k = 0, int64_t mol = 0, int64_t cd = 0,
          int64_t rad = 0) {
  Dims d;
  int64_t e[] = {kg, m, s, a, k, mol, cd, rad};
  for (size_t i = 0; i < kDimSlots; ++i) d[i] = RationalExp{e[i], 1};
  return d;
}

// Sets only the length slot. The parser's result is compared directly against it, so the parser
// must reduce exponents: "m^(2/4)" has to equal 1/2.
Dims length_pow(int64_t num, int64_t den) {
  Dims d;
  d[1] = RationalExp{num, den};
  return d;
}

// One accepted spelling together with its expected dimensions, its factor to SI, and its offset.
struct UnitCase {
  const char* text;
  Dims dims;
  double factor;
  double offset;
};

TEST(ParseUnitText, ReadsUnits) {
  const double deg = 0.017453292519943295;
  // Factors are compared for exact equality, so each expected value is the double the parser
  // actually produces. For example, g/cm^3 gives 999.9999999999999, not 1000, and %^2 gives
  // 0.0001, the square of 0.01.
  const UnitCase cases[] = {
      {"m", dims(0, 1, 0), 1, 0},
      {"km/h", dims(0, 1, -1), 0.2777777777777778, 0},
      {"kg*m^2/s^2", dims(1, 2, -2), 1, 0},
      {"(m/s)^2", dims(0, 2, -2), 1, 0},
      {"km^2", dims(0, 2, 0), 1e6, 0},
      {"g/cm^3", dims(1, -3, 0), 999.9999999999999, 0},
      {"m\u00B2", dims(0, 2, 0), 1, 0},
      {"m**2", dims(0, 2, 0), 1, 0},
      {"N\u00B7m", dims(1, 2, -2), 1, 0},
      {"m\u22C5s", dims(0, 1, 1), 1, 0},
      {"m^\u22121", dims(0, -1, 0), 1, 0},
      {"m/s/s", dims(0, 1, -2), 1, 0},
      {"m/(s*s)", dims(0, 1, -2), 1, 0},
      {"m^(1/2)", length_pow(1, 2), 1, 0},
      {"m^( 1 / 2 )", length_pow(1, 2), 1, 0},
      {"m^(2/4)", length_pow(1, 2), 1, 0},
      {"m^0.5", length_pow(1, 2), 1, 0},
      {"m^1.25", length_pow(5, 4), 1, 0},
      {"m^(-1/2)", length_pow(-1, 2), 1, 0},
      {"m^0", dims(0, 0, 0), 1, 0},
      {"m^00", dims(0, 0, 0), 1, 0},
      {"m^(0)", dims(0, 0, 0), 1, 0},
      {"m ^2", dims(0, 2, 0), 1, 0},
      {"1", dims(0, 0, 0), 1, 0},
      {"1/s", dims(0, 0, -1), 1, 0},
      {"1 / s", dims(0, 0, -1), 1, 0},
      {"1/Hz", dims(0, 0, 1), 1, 0},
      {"\u00B0C", dims(0, 0, 0, 0, 1), 1, 273.15},
      {"degC", dims(0, 0, 0, 0, 1), 1, 273.15},
      {"(\u00B0C)", dims(0, 0, 0, 0, 1), 1, 273.15},
      {"\u00B0", dims(0, 0, 0, 0, 0, 0, 0, 1), deg, 0},
      {"deg", dims(0, 0, 0, 0, 0, 0, 0, 1), deg, 0},
      {"deg^2", dims(0, 0, 0, 0, 0, 0, 0, 2), 0.00030461741978670857, 0},
      {"rpm", dims(0, 0, -1, 0, 0, 0, 0, 1), 0.10471975511965977, 0},
      {"rev/min", dims(0, 0, -1, 0, 0, 0, 0, 1), 0.10471975511965977, 0},
      {"%", dims(0, 0, 0), 0.01, 0},
      {"%^2", dims(0, 0, 0), 0.0001, 0},
      {"cd", dims(0, 0, 0, 0, 0, 0, 1), 1, 0},
      {"min", dims(0, 0, 1), 60, 0},
      {"mph", dims(0, 1, -1), 0.44704, 0},
      {"mi", dims(0, 1, 0), 1609.344, 0},
      {"kg", dims(1, 0, 0), 1, 0},
      {"mg", dims(1, 0, 0), 1e-6, 0},
      {"mm", dims(0, 1, 0), 0.001, 0},
      {"ms", dims(0, 0, 1), 0.001, 0},
      {"kWh", dims(1, 2, -2), 3600000.0, 0},
      {"mmol", dims(0, 0, 0, 0, 0, 1), 0.001, 0},
      {"\u00B5s", dims(0, 0, 1), 1e-6, 0},
      {"\u03BCm", dims(0, 1, 0), 1e-6, 0},
      {"\u03A9", dims(1, 2, -3, -2), 1, 0},
      {"k\u03A9", dims(1, 2, -3, -2), 1000, 0},
      {"mmHg", dims(1, -1, -2), 133.322387415, 0},
      {"  m  ", dims(0, 1, 0), 1, 0},
  };
  // ASSERT ends the test at the first text that fails to parse, because reading u's fields needs a
  // value.
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto u = parse_unit_text(c.text);
    ASSERT_TRUE(u.ok()) << u.error().message;
    EXPECT_EQ(u->dims, c.dims);
    EXPECT_EQ(u->factor, c.factor);
    EXPECT_EQ(u->offset, c.offset);
  }
}

TEST(ParseUnitText, RefusesWithItsMessages) {
  // 61 characters, one more than the 60 allowed by the length test below.
  const std::string long61(61, 'm');
  // "°C*xyz" shows that an unknown name is reported before the offset rule. "xyz^2" shows that the
  // message names only the unknown token.
  const std::pair<std::string, std::string> cases[] = {
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {long61, "empty or oversized unit"},
      {"10", "not a unit: 10"},
      {"1m", "not a unit: 1m"},
      {"1 m", "not a unit: 1 m"},
      {"1.5", "not a unit: 1.5"},
      {"m\u22121", "not a unit: m\u22121"},
      {"kg\u22C5m\u00B2\u22C5s\u207B\u00B2", "not a unit: kg\u22C5m\u00B2\u22C5s\u207B\u00B2"},
      {"m***2", "not a unit: m***2"},
      {"m^(0.5)", "not a unit: m^(0.5)"},
      {"m^(+1)", "not a unit: m^(+1)"},
      {"m^(1/-2)", "not a unit: m^(1/-2)"},
      {"m^(- 2)", "not a unit: m^(- 2)"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"m)", "not a unit: m)"},
      {"()", "not a unit: ()"},
      {"*m", "not a unit: *m"},
      {"m*", "not a unit: m*"},
      {"m^", "not a unit: m^"},
      {"m^+2", "not a unit: m^+2"},
      {"m ^ 2", "not a unit: m ^ 2"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m^2.", "not a unit: m^2."},
      {"m^.5", "not a unit: m^.5"},
      {"kg m", "not a unit: kg m"},
      {"m^2^3", "not a unit: m^2^3"},
      {"\u2126", "not a unit: \u2126"},
      // Ill-formed UTF-8 is quoted with U+FFFD so that the message stays text.
      {"\xF8y", "not a unit: \uFFFDy"},
      {"m/\xE2\x88", "not a unit: m/\uFFFD"},
      {"(m", "unbalanced parenthesis"},
      {"kNm", "unknown unit: kNm"},
      {"kCal", "unknown unit: kCal"},
      {"kh", "unknown unit: kh"},
      {"mdeg", "unknown unit: mdeg"},
      {"k\u00B0C", "unknown unit: k\u00B0C"},
      {"hPa", "unknown unit: hPa"},
      {"mcd", "unknown unit: mcd"},
      {"M", "unknown unit: M"},
      {"k", "unknown unit: k"},
      {"\u00B5", "unknown unit: \u00B5"},
      {"xyz^2", "unknown unit: xyz"},
      {"\u00B0C*xyz", "unknown unit: xyz"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"K/\u00B0C", "an offset unit cannot be combined with another unit"},
      {"\u00B0C*\u00B0C", "an offset unit cannot be combined with another unit"},
      {"(\u00B0C*m)", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"\u00B0C^1", "an offset unit cannot be raised to a power"},
      {"(degC)^2", "an offset unit cannot be raised to a power"},
  };
  for (const auto& [text, msg] : cases) {
    SCOPED_TRACE(text);
    auto u = parse_unit_text(text);
    ASSERT_FALSE(u.ok());
    EXPECT_EQ(u.error().message, msg);
  }
}

// sixty is "kg" followed by 29 copies of "*m", so 2 + 29*2 = 60 characters, exactly the limit. The
// surrounding spaces are trimmed before counting.
TEST(ParseUnitText, LengthLimitCountsCharactersAfterTrimming) {
  std::string sixty = "kg";
  for (int i = 0; i < 29; ++i) sixty += "*m";
  ASSERT_EQ(sixty.size(), 60u);
  auto u = parse_unit_text("  " + sixty + "  ");
  ASSERT_TRUE(u.ok()) << u.error().message;
  EXPECT_EQ(u->dims, dims(1, 29, 0));
  // "mol" in place of "kg" adds one character, making 61, and is refused.
  auto over = parse_unit_text("mol" + sixty.substr(2));
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().message, "empty or oversized unit");
  // Two-byte characters count once: 30 degree signs joined by '*' stay within the limit.
  std::string degrees = "\u00B0";
  // Each "*°" adds two characters but three bytes. The result is 59 characters in 89 bytes.
  for (int i = 0; i < 29; ++i) degrees += "*\u00B0";
  EXPECT_TRUE(parse_unit_text(degrees).ok());
}

TEST(ParseUnitText, HugeExponentsAreRefusedNotWrapped) {
  // Products of 18-digit exponents leave 64 bits: refused, never undefined behaviour.
  for (const char* text : {"m^9000000000000000000*m^9000000000000000000", "(m^999999999999999999)^999999999999999999",
                           "m^(1/999999999999999999)/m^(1/999999999999999998)"}) {
    SCOPED_TRACE(text);
    auto u = parse_unit_text(text);
    ASSERT_FALSE(u.ok());
    EXPECT_EQ(u.error().message, std::string("not a unit: ") + text);
  }
  // A single 18-digit exponent fits in int64 and is kept exactly.
  auto ok = parse_unit_text("m^999999999999999999");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok->dims[1], (RationalExp{999999999999999999, 1}));
}

// Accepts an integer, a fraction of integers with optional spaces and signs, or a decimal. Results
// are reduced, with the sign moved to the numerator: " 3 / -6 " gives -1/2.
TEST(ParseRationalExponent, ReadsTheForms) {
  const std::pair<const char*, RationalExp> good[] = {
      {" 3 / -6 ", {-1, 2}}, {"6/4", {3, 2}}, {"0/5", {0, 1}}, {"0.5", {1, 2}}, {"2.50", {5, 2}}, {".5", {1, 2}},
      {"1.", {1, 1}},        {"-0.5", {-1, 2}}, {"7", {7, 1}}, {"-3", {-3, 1}}, {"+4", {4, 1}},
  };
  for (const auto& [text, want] : good) {
    SCOPED_TRACE(text);
    auto r = parse_rational_exponent(text);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, want);
  }
  // Also refused: 19 decimal places, which would need a denominator of 1e19, above the int64
  // maximum; a 20-digit integer; and INT64_MIN / -1, whose negation overflows.
  for (const char* text : {".", "1e3", "1/2/3", "1.5/2", "", "-", "1/0", "+/2", "0.1234567890123456789",
                           "99999999999999999999", "-9223372036854775808/-1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_rational_exponent(text).has_value());
  }
}

TEST(UnitByName, LooksUpExactNames) {
  // Lookup is exact and case-sensitive. "Cal" and "cal" are separate rows that differ in
  // prefixable, and "CAL" matches neither.
  auto cal = unit_by_name("Cal");
  ASSERT_TRUE(cal.has_value());
  EXPECT_EQ(cal->factor, 4184);
  EXPECT_FALSE(cal->prefixable);
  EXPECT_TRUE(unit_by_name("cal")->prefixable);
  EXPECT_FALSE(unit_by_name("CAL").has_value());
  EXPECT_FALSE(unit_by_name("deg").has_value());  // a special name, not a table row
}

}  // namespace
}  // namespace qz
