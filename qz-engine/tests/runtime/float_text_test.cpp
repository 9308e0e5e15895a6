/*
 * Tests the float text routines against Python's output and the C library. float_repr and
 * shortest_digits give shortest round-trip text, format_sig gives 'g'-style text at a precision,
 * json_float_text writes a JSON number, and parse_float_text reads literals. Case tables from
 * float_text_cases.inc hold bit patterns with their expected repr, 'g' texts and read results.
 * Sampled and random doubles are compared against snprintf's "%.*g". A temporary decimal-comma
 * locale shows that reading and writing do not follow LC_NUMERIC, and the white-space and quoting
 * helpers are checked against the Unicode property and byte-level edge cases.
 */
#include "qz/runtime/float_text.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "float_samples.hpp"
#include "qz/solve/json.hpp"

namespace qz {
namespace {

#include "float_text_cases.inc"

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// bit_cast keeps sign bits and NaN payloads, so checks by bits catch a wrong signed zero.
double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
uint64_t to_bits(double x) { return std::bit_cast<uint64_t>(x); }

TEST(FloatRepr, MatchesPythonOnVariedDoubles) {
  for (const auto& c : kFloatTextCases) {
    // The bits print in hex so a failing case can be found in the table.
    EXPECT_EQ(float_repr(from_bits(c.bits)), c.repr) << std::hex << c.bits;
  }
}

TEST(FloatRepr, SpecialValuesAndLayoutBoundaries) {
  // NaN prints "nan" whatever its sign. Exponent form starts at 1e16 and below 1e-4, with at least
  // two exponent digits, as in "1e-05".
  struct Case { double x; const char* text; } cases[] = {
      {kNaN, "nan"}, {-kNaN, "nan"}, {kInf, "inf"}, {-kInf, "-inf"}, {0.0, "0.0"}, {-0.0, "-0.0"},
      {1e16, "1e+16"}, {1.5e-7, "1.5e-07"}, {1e-5, "1e-05"}, {0.0001, "0.0001"}, {123.45, "123.45"},
      {100.0, "100.0"}, {1e15, "1000000000000000.0"}, {1.7976931348623157e308, "1.7976931348623157e+308"},
      {0.1, "0.1"}, {-2.5, "-2.5"}, {5e-324, "5e-324"}, {1e100, "1e+100"}, {1.25e-100, "1.25e-100"},
  };
  for (const auto& c : cases) EXPECT_EQ(float_repr(c.x), c.text) << c.text;
}

TEST(ShortestDigits, GivesDigitsWithoutZerosAndTheExponent) {
  struct Case { double x; const char* digits; int exp; } cases[] = {
      {1e16, "1", 16}, {-123.45, "12345", 2}, {0.000125, "125", -4}, {5e-324, "5", -324}, {1200.0, "12", 3},
  };
  for (const auto& c : cases) {
    // digits drops the sign and trailing zeros, and exp is the power of ten of the first digit:
    // -123.45 gives "12345" with 2, and 1200.0 gives "12" with 3.
    DecimalDigits d = shortest_digits(c.x);
    EXPECT_EQ(d.digits, c.digits) << c.x;
    EXPECT_EQ(d.exp, c.exp) << c.x;
  }
}

TEST(FormatSig, MatchesPythonGeneralFormat) {
  for (const auto& c : kFloatTextCases) {
    for (size_t k = 0; k < std::size(kSigDigits); ++k) {
      // Each table double is checked at every precision in kSigDigits against the 'g' text stored
      // for that slot.
      EXPECT_EQ(format_sig(from_bits(c.bits), kSigDigits[k]), c.sig[k]) << c.repr << " n=" << kSigDigits[k];
    }
  }
}

TEST(FormatSig, ZerosSpecialsRoundingAndLongPrecision) {
  struct Case { double x; unsigned n; const char* text; } cases[] = {
      {0.0, 5, "0"}, {-0.0, 5, "-0"}, {kNaN, 3, "nan"}, {-kNaN, 3, "nan"}, {kInf, 3, "inf"}, {-kInf, 3, "-inf"},
      {1e-5, 3, "1e-05"}, {123456.0, 6, "123456"}, {1234567.0, 6, "1.23457e+06"}, {1234567.0, 3, "1.23e+06"},
      {0.000123, 3, "0.000123"}, {2.5, 6, "2.5"}, {100.0, 3, "100"}, {99.96, 3, "100"}, {999.96, 3, "1e+03"},
      {0.00009996, 3, "0.0001"}, {2.675, 3, "2.67"}, {0.125, 2, "0.12"}, {0.375, 2, "0.38"},
      {1234.0, 0, "1e+03"}, {-7.0, 0, "-7"},
      {0.1, 60, "0.1000000000000000055511151231257827021181583404541015625"},
      {1e23, 30, "99999999999999991611392"}, {1e23, 22, "9.999999999999999161139e+22"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_sig(c.x, c.n), c.text) << c.x << " n=" << c.n;
}

// C's "%.*g" rounds the exact value half to even and lays it out as Python's 'g' does; only
// its NaN keeps a sign.
std::string c_general(double x, unsigned n) {
  if (std::isnan(x)) return "nan";
  // The first call only measures. The second writes len characters plus the terminator into the
  // string's own buffer, which has room for it.
  int len = std::snprintf(nullptr, 0, "%.*g", static_cast<int>(n), x);
  std::string out(static_cast<size_t>(len), '\0');
  std::snprintf(out.data(), out.size() + 1, "%.*g", static_cast<int>(n), x);
  return out;
}

TEST(FormatSig, AgreesWithTheCLibraryOverManyDoubles) {
  std::vector<unsigned> precisions = {40, 47, 48, 49, 64, 120, 800};  // around and past the stack buffer
  // Precisions 0 to 25 are added to the long ones.
  for (unsigned n = 0; n <= 25; ++n) precisions.push_back(n);
  for (double x : text_writer_samples(1500)) {
    for (unsigned n : precisions) ASSERT_EQ(format_sig(x, n), c_general(x, n)) << std::hexfloat << x << " n=" << n;
  }
}

// Doubles read from decimals of 1 to 17 digits, normal and subnormal: those whose shortest
// digits are fewer than the precision asked for, and those just past it.
TEST(FormatSig, ShortDecimalsAgreeWithTheCLibrary) {
  std::mt19937_64 gen(1214);
  for (int i = 0; i < 4000; ++i) {
    // Decimal exponents from -330 to 309 reach subnormals and overflow to infinity as well as
    // normal values.
    int digits = 1 + static_cast<int>(gen() % 17);
    std::string text = std::to_string(1 + gen() % 9);
    for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + gen() % 10);
    text += "e" + std::to_string(static_cast<int>(gen() % 640) - 330);
    double x = std::strtod(text.c_str(), nullptr);
    if (gen() % 2 == 0) x = -x;
    for (unsigned n = 0; n <= 18; ++n) ASSERT_EQ(format_sig(x, n), c_general(x, n)) << text << " n=" << n;
  }
}

// Rounding a double's shortest digits to fewer: every double's bits, decimals one digit longer
// than the precision ending in 5 (exact halves like 0.125 and the near halves like 2.675), and
// runs of nines that carry into a new exponent.
TEST(FormatSig, RoundedShortestDigitsAgreeWithTheCLibrary) {
  std::mt19937_64 gen(1215);
  for (int i = 0; i < 20000; ++i) {
    // Raw bit patterns also give NaNs and infinities, which c_general handles.
    double x = from_bits(gen());
    for (unsigned n = 0; n <= 17; ++n) ASSERT_EQ(format_sig(x, n), c_general(x, n)) << std::hexfloat << x << " n=" << n;
  }
  for (int i = 0; i < 20000; ++i) {
    unsigned n = 1 + static_cast<unsigned>(gen() % 15);
    std::string text = std::to_string(1 + gen() % 9);
    // Every third case is all nines, which carry into a new exponent when rounded; the rest end in
    // 5 and round at a half.
    char last = i % 3 == 0 ? '9' : '5';
    for (unsigned d = 1; d < n; ++d) text += i % 3 == 0 ? '9' : static_cast<char>('0' + gen() % 10);
    text += last;
    text += "e" + std::to_string(static_cast<int>(gen() % 600) - 300);
    double x = std::strtod(text.c_str(), nullptr);
    // The precisions cover one below, at and one above the digit count. n is at least 1, so n - 1
    // never wraps.
    for (unsigned m = n - 1; m <= n + 1; ++m) ASSERT_EQ(format_sig(x, m), c_general(x, m)) << text << " n=" << m;
  }
  // Fixed halves, exact and inexact in binary, at every precision up to 16.
  for (double x : {0.125, 0.375, 2.5, 0.5, 1.5, 2.675, 1.005, 9.995, 9.9949999999999992, 0.95, 99.5, 999999.5}) {
    for (unsigned n = 1; n <= 16; ++n) EXPECT_EQ(format_sig(x, n), c_general(x, n)) << x << " n=" << n;
  }
}

TEST(FormatSig, HandlesTheLargestPrecision) {
  // The exact value of the smallest subnormal has 751 significant digits.
  std::string t = format_sig(5e-324, 65536);
  // Asking for 65536 digits yields only the 751 exact ones, since 'g' drops trailing zeros. With
  // the point and "e-324" that makes 757 characters.
  EXPECT_EQ(t.substr(0, 12), "4.9406564584");
  EXPECT_EQ(t.substr(t.size() - 14), "447265625e-324");
  EXPECT_EQ(t.size(), 751u + 1 + 5);
}

TEST(JsonFloatText, LayoutAroundTheExponentBounds) {
  struct Case { double x; const char* text; } cases[] = {
      {0.1, "0.1"}, {1e16, "1e+16"}, {1e-5, "0.00001"}, {1.5e-5, "0.000015"}, {1e-6, "1e-6"}, {1.5e-7, "1.5e-7"},
      {100.0, "100.0"}, {1e15, "1000000000000000.0"}, {1.2345e15, "1234500000000000.0"}, {1.2345e16, "1.2345e+16"},
      {1.7976931348623157e308, "1.7976931348623157e+308"}, {0.0, "0.0"}, {-0.0, "-0.0"}, {-2.5, "-2.5"},
      {123.45, "123.45"}, {5e-324, "5e-324"}, {1e100, "1e+100"}, {-9.999999999999999e-6, "-9.999999999999999e-6"},
      {0.3333333333333333, "0.3333333333333333"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_float_text(c.x), c.text) << c.text;
}

TEST(JsonFloatText, ReadsBackAsTheSameDoubleAndIsAJsonNumber) {
  for (const auto& c : kFloatTextCases) {
    double x = from_bits(c.bits);
    std::string t = json_float_text(x);
    // Each table double must read back with the same bits and parse as a JSON number.
    auto back = parse_float_text(t);
    ASSERT_TRUE(back) << t;
    EXPECT_EQ(to_bits(*back), c.bits) << t;
    auto parsed = json_parse(t);
    ASSERT_TRUE(std::holds_alternative<Json>(parsed)) << t;
    EXPECT_TRUE(std::get<Json>(parsed).is_number()) << t;
    // Where both are positional the two writers agree.
    std::string r = float_repr(x);
    // Only positional repr texts are compared, since the exponent layouts differ.
    if (r.find('e') == std::string::npos) {
      EXPECT_EQ(t, r);
    }
  }
}

TEST(ParseFloatText, ReadsDecimalLiterals) {
  // Underscores are allowed between digits in the mantissa and the exponent. Values past the range
  // become infinity or zero instead of failing, and Unicode white space is trimmed at both ends.
  struct Case { const char* text; double value; } cases[] = {
      {"1", 1.0}, {" -2.5 ", -2.5}, {"+1", 1.0}, {".5", 0.5}, {"5.", 5.0}, {"00012", 12.0}, {"1e5", 100000.0},
      {"1E-3", 0.001}, {"+.5", 0.5}, {"-.5e-2", -0.005}, {"1_000", 1000.0}, {"1_0.5_5", 10.55}, {"1e1_0", 1e10},
      {"1e400", kInf}, {"-1e400", -kInf}, {"1e-400", 0.0}, {"\t\n1.5\r\f\v", 1.5},
      {"\xC2\xA0" "7\xE3\x80\x80", 7.0},              // no-break space and ideographic space
      {"\xE2\x80\x83-3\xC2\x85", -3.0},               // em space and next line
      {"1e+0_1", 10.0},
  };
  for (const auto& c : cases) {
    auto v = parse_float_text(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  // "-0" keeps its sign, and an underflowing positive literal stays +0.0.
  auto neg_zero = parse_float_text("-0");
  ASSERT_TRUE(neg_zero);
  EXPECT_TRUE(*neg_zero == 0.0 && std::signbit(*neg_zero));
  auto tiny = parse_float_text("1e-400");
  ASSERT_TRUE(tiny);
  EXPECT_FALSE(std::signbit(*tiny));
}

TEST(ParseFloatText, InfinityAndNaNInAnyCase) {
  // Names are matched in any case with an optional sign.
  struct Case { const char* text; double value; } infinities[] = {
      {"inf", kInf}, {"Infinity", kInf}, {"inF", kInf}, {"+inf", kInf}, {" INFINITY ", kInf},
      {"-inf", -kInf}, {"-INFINITY", -kInf},
  };
  for (const auto& c : infinities) {
    auto v = parse_float_text(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
  }
  for (const char* t : {"nan", "NaN", "-nan", "+nan", " nAn\n"}) {
    auto v = parse_float_text(t);
    ASSERT_TRUE(v) << t;
    EXPECT_TRUE(std::isnan(*v)) << t;
    EXPECT_FALSE(std::signbit(*v)) << t;  // the sign is not applied to NaN
  }
}

TEST(ParseFloatText, RejectsMalformedTexts) {
  // Rejected texts include partial or extended names, misplaced underscores, lone signs or points,
  // broken exponents, suffixes, hex, non-ASCII digits, and characters outside Unicode white space.
  const char* bad[] = {
      "infinit", "infinityy", "in f", "-+inf", "--nan", "nan1",
      "1__000", "_1", "1_", "1_.5", "1._5", "1e_5", "1_e5", "+_1", "0x1_0",
      "", " ", "+", "-", ".", "e5", "1e", "1.2.3", "+-5", "--5", "0x10", "1 000", "1,5", "1e5.0", "1e+", ".e1",
      "E5", "1f", "1.5d",
      "\xEF\xBC\x91",      // full-width digit one
      "\xD9\xA3",          // Arabic-Indic digit three
      "1\xD9\xA3",
      "\x1C" "1",          // information separators are not white space
      "\xE2\x80\x8B" "1",  // zero width space
  };
  for (const char* t : bad) EXPECT_FALSE(parse_float_text(t)) << '"' << t << '"';
  // The explicit length keeps the embedded NUL in the text, which must be rejected rather than
  // read as "1".
  EXPECT_FALSE(parse_float_text(std::string_view("1\0", 2)));
}

TEST(ParseFloatText, RoundsCorrectlyLikePython) {
  // kFloatReadCases gives texts with the bits Python reads from them, and every repr in
  // kFloatTextCases must read back to its own bits.
  for (const auto& c : kFloatReadCases) {
    auto v = parse_float_text(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(to_bits(*v), c.bits) << c.text;
  }
  for (const auto& c : kFloatTextCases) {
    auto v = parse_float_text(c.repr);
    ASSERT_TRUE(v) << c.repr;
    EXPECT_EQ(to_bits(*v), c.bits) << c.repr;
  }
}

// A numeric locale with a decimal comma, made for the test by localedef (libc-bin, present on
// every Debian system) from a charmap and a source of its own in a temporary folder, so that
// no installed locale is needed; it is in effect while the object lives.
class CommaLocale {
 public:
  CommaLocale() {
    // mkdtemp makes a fresh folder. On any failure the constructor returns early, and active()
    // stays false.
    char dir[] = "/tmp/qz-locale-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    // The charmap maps each of the 128 ASCII code points to its byte.
    std::ofstream charmap(dir_ / "ascii.cm");
    charmap << "<code_set_name> ASCII-ONLY\n<comment_char> %\n<escape_char> /\n<mb_cur_max> 1\nCHARMAP\n";
    for (int c = 0; c < 128; ++c) {
      char line[32];
      std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
      charmap << line;
    }
    charmap << "END CHARMAP\n";
    charmap.close();
    // The comma is the decimal point, and the point is the group separator.
    std::ofstream(dir_ / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                                        "grouping 3;3\nEND LC_NUMERIC\n";
    // -c writes the locale although the other categories are left at their defaults.
    const std::string d = dir_.string();
    std::string make = "localedef -c -f " + d + "/ascii.cm -i " + d + "/comma.src " + d + "/comma >/dev/null 2>&1";
    // Only a shell that cannot start is caught here. A failing localedef shows up when setlocale
    // below returns null.
    if (std::system(make.c_str()) == -1) return;
    const char* locpath = getenv("LOCPATH");
    if (locpath) saved_locpath_ = locpath;
    // LOCPATH lets setlocale find "comma" in the temporary folder. The earlier value is kept for
    // the destructor.
    setenv("LOCPATH", dir_.c_str(), 1);
    // The current numeric locale name is saved before it is replaced.
    const char* numeric = setlocale(LC_NUMERIC, nullptr);
    saved_numeric_ = numeric ? numeric : "C";
    active_ = setlocale(LC_NUMERIC, "comma") != nullptr;
  }
  ~CommaLocale() {
    // The destructor restores the numeric locale and LOCPATH, then removes the folder, ignoring
    // errors.
    setlocale(LC_NUMERIC, saved_numeric_.c_str());
    if (saved_locpath_) setenv("LOCPATH", saved_locpath_->c_str(), 1);
    else unsetenv("LOCPATH");
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  // Copies are deleted because two objects would restore the locale and remove the folder twice.
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return active_; }

 private:
  std::filesystem::path dir_;
  std::optional<std::string> saved_locpath_;
  std::string saved_numeric_ = "C";
  bool active_ = false;
};

TEST(ParseFloatText, ReadsPointAsDecimalSeparatorUnderAnyLocale) {
  CommaLocale comma;
  // Without the locale the test cannot show anything, so it stops with a reason.
  ASSERT_TRUE(comma.active()) << "localedef could not make a locale with a decimal comma";
  ASSERT_STREQ(localeconv()->decimal_point, ",");  // the C library's strtod would now read "2.5" as 2
  const std::pair<const char*, double> read[] = {{"2.5", 2.5}, {"-0.125", -0.125}, {"1.5e3", 1500.0}, {".5", 0.5}};
  // Each text uses a point, which must still read as the decimal point.
  for (const auto& [text, want] : read) {
    auto v = parse_float_text(text);
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(*v, want) << text;
  }
  // Python reads no comma, whatever the locale says.
  EXPECT_FALSE(parse_float_text("2,5"));
  EXPECT_EQ(float_repr(2.5), "2.5");
}

TEST(WhiteSpace, AgreesWithTheUnicodeProperty) {
  // The full code point range, surrogates included, is compared with ICU's White_Space property.
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    bool expected = u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
    ASSERT_EQ(is_white_space(static_cast<char32_t>(c)), expected) << std::hex << c;
  }
}

TEST(WhiteSpace, TrimsBothEndsOfUtf8Text) {
  // Only well-formed white space is trimmed. Truncated, stray or overlong bytes stay, so trimming
  // never cuts into a broken sequence.
  struct Case { const char* text; const char* trimmed; } cases[] = {
      {"  a b  ", "a b"},
      {"", ""},
      {" \t\n ", ""},
      {"\xE2\x80\x83x\xE3\x80\x80", "x"},                  // em space, ideographic space
      {"\xC2\x85\xC2\xA0\xE1\x9A\x80" "y\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F", "y"},
      {"a\xE2\x80\x8B", "a\xE2\x80\x8B"},                  // zero width space stays
      {"\xE1\xA0\x8E" "a", "\xE1\xA0\x8E" "a"},            // Mongolian vowel separator stays
      {"\xC3\xA9 ", "\xC3\xA9"},
      {" x\xC2", "x\xC2"},                                 // truncated sequence at the end
      {"\xA0x", "\xA0x"},                                  // stray continuation byte
      {"\xC0\xA0x", "\xC0\xA0x"},                          // overlong space
      {"x\xE2\x80", "x\xE2\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(StrRepr, QuotesAndEscapes) {
  // Single quotes are used unless the text contains ' and no ". With both, ' is escaped. \t, \n,
  // \r and backslash get short escapes, other control bytes and DEL become \xNN, and everything
  // from U+0080 up is kept.
  struct Case { const char* text; const char* repr; } cases[] = {
      {"abc", "'abc'"},
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"a'b\"c", "'a\\'b\"c'"},
      {"\t\xC3\xA9", "'\\t\xC3\xA9'"},
      {"l1\nl2\r", "'l1\\nl2\\r'"},
      {"back\\slash", "'back\\\\slash'"},
      {"\x01\x1f\x7f", "'\\x01\\x1f\\x7f'"},
      {"\xC2\x85\xE2\x80\xA8\xF0\x9F\x98\x80", "'\xC2\x85\xE2\x80\xA8\xF0\x9F\x98\x80'"},  // kept from U+0080 up
  };
  for (const auto& c : cases) EXPECT_EQ(str_repr(c.text), c.repr) << c.text;
  // An embedded NUL, passed with an explicit length, is escaped as \x00.
  EXPECT_EQ(str_repr(std::string_view("a\0b", 3)), "'a\\x00b'");
}

}  // namespace
}  // namespace qz
