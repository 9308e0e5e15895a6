// Text shaping, answer entries and series texts of the figures.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "testing.hpp"

namespace qz {
namespace {

using figtest::parse;

// Fields go in the order symbol, unit, meaning, value. The value is JSON text, so a string value
// needs its own quotes, as in "\"x\"".
AnswerEntry entry(std::string symbol, const std::string& value, std::string unit = "", std::string meaning = "") {
  return {std::move(symbol), std::move(unit), std::move(meaning), parse(value)};
}

// max counts characters, including the three dots: "abcdefghij" at 8 keeps five letters plus
// "...". A blank left at the cut is dropped, so a result can be shorter than max.
TEST(FigureText, TruncateChars) {
  struct Case {
    const char* text;
    size_t max;
    const char* want;
  };
  // At 44, the first 41 characters end inside "power", so the cut goes back to "highest" and the
  // result has 40 characters. At 20, going back from "uuuuuuuuuuu" would leave only "y = 1", so
  // the word is cut and the result fills all 20.
  const Case cases[] = {
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghij", 8, "abcde..."},
      {"abcd efgh", 8, "abcd..."},  // the blank before the cut goes
      {"", 4, ""},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9", 4, "\u00e9..."},  // characters, not bytes
      {"ab\u3000cd", 6, "ab\u3000cd"},
      {"ab\u3000\u3000cdefg", 6, "ab..."},  // any White_Space is trimmed
      {"   abcdefgh", 8, "   ab..."},          // leading blanks only: the word is cut
      // A cut inside a word goes back to the blank before the word.
      {"coefficients of the dividend, highest power first", 44, "coefficients of the dividend, highest..."},
      {"ab\u3000cdefgh", 7, "ab..."},
      {"y = 1 uuuuuuuuuuuuuuuuuuuu", 20, "y = 1 uuuuuuuuuuu..."},  // unless that loses over half
      // A bracketed remark left open by the cut goes whole, nested or not.
      {"First root (real roots ascending, then complex ones)", 48, "First root..."},
      {"continuous rate per unit time, as a decimal (0.05 for 5%)", 50,
       "continuous rate per unit time, as a decimal..."},
      {"vertical stretch (negative: reflection in the x-axis (y = 0))", 60, "vertical stretch..."},
      {"amount (price, distance, ...) of the first offer", 20, "amount..."},
      // but a bracket after an operator is part of a formula, not a remark.
      {"expression = (3 + 4 * (2 - 5)^2 / 6)", 20, "expression = (3 +..."},
      {"a \u00d7 (b + c + d + e)", 12, "a \u00d7 (b +..."},
      // No separator dangles before the ellipsis.
      {"whole-number coefficients, highest power first, as a list", 50,
       "whole-number coefficients, highest power first..."},
      {"The offer with the lower amount per unit: first or second", 49,
       "The offer with the lower amount per unit..."},
  };
  for (const Case& c : cases) {
    // The trace tags each failure with its input, since one test runs many cases.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(truncate_chars(c.text, c.max), c.want);
  }
}

// capitalize_first maps the whole first character, so "ß" becomes the two letters "SS";
// lowercase_first_char turns "İ" into "i" plus a combining dot.
TEST(FigureText, CaseOfTheFirstLetter) {
  EXPECT_EQ(capitalize_first("\u00dfe"), "SSe");
  EXPECT_EQ(capitalize_first("speed"), "Speed");
  EXPECT_EQ(capitalize_first(""), "");
  EXPECT_EQ(lowercase_first_char("\u0130x"), "i\u0307x");
  // In these cases decapitalize lowers only "Speed" and "Été". An acronym, a single letter, a
  // hyphenated or digit-bearing first word, an already lower-case first letter, a leading blank
  // and the empty text all stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Speed of light", "speed of light"},
      {"NASA budget", "NASA budget"},
      {"X value", "X value"},
      {"pH level", "pH level"},
      {"Cost-benefit ratio", "Cost-benefit ratio"},
      {"", ""},
      {" Speed", " Speed"},
      {"\u00c9t\u00e9 days", "\u00e9t\u00e9 days"},
      {"Mean2 value", "Mean2 value"},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(decapitalize(in), want);
  }
}

TEST(FigureText, StripParenSuffix) {
  // Only a bracket at the very end, after a blank, goes. "f(x)" keeps its argument, "(m)" alone
  // stays, a bracket followed by more words stays, and a nested remark goes whole.
  const std::pair<const char*, const char*> cases[] = {
      {"Speed (m/s)", "Speed"}, {"f(x)", "f(x)"}, {"Area (m2) total", "Area (m2) total"},
      {"Ratio (a (b))", "Ratio"}, {"", ""}, {"(m)", "(m)"}, {"g(x) (m)", "g(x)"},
      {"First root (real roots ascending, then complex (by real part))", "First root"},
      // A bracket that an operator takes as its operand is no remark.
      {"C(n, k) = n! / (k! (n - k)!)", "C(n, k) = n! / (k! (n - k)!)"},
      {"The sum a / (1 - r)", "The sum a / (1 - r)"},
      {"x = (a + b)", "x = (a + b)"},
      {"a \u00d7 (b + c)", "a \u00d7 (b + c)"},
      {"x (a) b)", "x (a) b)"},  // the final ")" closes nothing
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(strip_paren_suffix(in), want) << in;
}

TEST(FigureText, InputValueTexts) {
  // A whole float keeps its ".0" and a boolean reads "true"; arrays, objects and null have no
  // one-line text, so they give nullopt.
  EXPECT_EQ(figure_input_text(InputValue::integer(-3)), "-3");
  EXPECT_EQ(figure_input_text(InputValue::flt(2.5)), "2.5");
  EXPECT_EQ(figure_input_text(InputValue::flt(1.0)), "1.0");
  EXPECT_EQ(figure_input_text(InputValue::text("3 kg")), "3 kg");
  EXPECT_EQ(figure_input_text(InputValue::json(Json::boolean(true))), "true");
  EXPECT_EQ(figure_input_text(InputValue::json(parse("[1, 2]"))), std::nullopt);
  EXPECT_EQ(figure_input_text(InputValue::json(Json())), std::nullopt);
  EXPECT_EQ(figure_input_text(InputValue::json(parse("{}"))), std::nullopt);
}

TEST(FigureText, ReadNumberWithUnit) {
  using Read = std::optional<std::pair<double, std::string>>;
  // Blanks around the number are allowed, and U+2212 counts as a minus. An incomplete exponent
  // such as "2e" or "2e+" is not taken as part of the number and becomes the unit. An unreadable
  // or overflowing number gives nullopt, as does any bracket, operator or second number after it.
  const std::pair<const char*, Read> cases[] = {
      {"3 kg", Read{{3, "kg"}}},
      {"\u22124.5 m/s", Read{{-4.5, "m/s"}}},
      {"2.5e3", Read{{2500, ""}}},
      {"2e", Read{{2, "e"}}},
      {"2e+", Read{{2, "e+"}}},
      {"1E-2 s", Read{{0.01, "s"}}},
      {"  +7  ", Read{{7, ""}}},
      {".5", Read{{0.5, ""}}},
      {"5 * 2", std::nullopt},
      {"(3)", std::nullopt},
      {"3 (kg)", std::nullopt},
      {"4 -1", std::nullopt},
      {".", std::nullopt},
      {"abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e999", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [in, want] : cases) {
    SCOPED_TRACE(in);
    EXPECT_EQ(read_number_with_unit(in), want);
  }
}

TEST(FigureText, XmlEscapeDropsControlCharacters) {
  // Apostrophes pass unescaped, while double quotes, <, > and & are escaped.
  EXPECT_EQ(xml_escape("a<b & 'd' \"e\" >"), "a&lt;b &amp; 'd' &quot;e&quot; &gt;");
  // The explicit length of 15 keeps the bytes after the embedded NUL. Tab, newline, carriage
  // return, DEL and the two-byte U+0085 are all dropped, while the printable "[0m" after ESC
  // stays.
  EXPECT_EQ(xml_escape(std::string("a\x00\x01\x1b[0m\x7f\xc2\x85z\tq\n\r", 15)), "a[0mzq");
  // Ill-formed UTF-8: each bad byte becomes U+FFFD.
  EXPECT_EQ(xml_escape("x\xff\xc3y\xe2\x82"), "x\uFFFD\uFFFDy\uFFFD\uFFFD");
  EXPECT_EQ(xml_escape("\xed\xa0\x80"), "\uFFFD\uFFFD\uFFFD");  // a surrogate
  EXPECT_EQ(xml_escape("\xef\xbf\xbe!"), "!");                // U+FFFE
  EXPECT_EQ(xml_escape("\u00e9\u2192"), "\u00e9\u2192");
}

// Numbers get four significant digits (123456789 prints as 1.235e+08), and a unit of "1" is not
// shown. A list shows at most four items. A complex value prints as re ± im i without its unit. A
// string of 48 characters passes, while one of 49 does not.
TEST(AnswerEntries, ValueTexts) {
  struct Case {
    AnswerEntry e;
    std::optional<std::string> want;
  };
  // A list of the 401 numbers 0 to 400 gets no text at all, while the seven-item list is only
  // shortened.
  std::string list401 = "[0";
  for (int i = 1; i < 401; ++i) list401 += "," + std::to_string(i);
  list401 += "]";
  const Case cases[] = {
      {entry("x", "2.5", "m"), "x = 2.5 m"},
      {entry("x", "2.5", "1"), "x = 2.5"},
      {entry("x", "2.5"), "x = 2.5"},
      {entry("x", "123456789"), "x = 1.235e+08"},
      {entry("roots", "[1, 2, 3, 4, 5, 6, 7]"), "roots = [1, 2, 3, 4, ...]"},
      {entry("roots", "[1, 2, 3, 4]", "m"), "roots = [1, 2, 3, 4] m"},
      {entry("roots", list401), std::nullopt},
      {entry("roots", "[1, \"a\"]"), std::nullopt},
      {entry("roots", "[]"), std::nullopt},
      {entry("z", R"({"re": 1, "im": -2})", "m"), "z = 1 - 2i"},
      {entry("z", R"({"re": 1.5, "im": 0})"), "z = 1.5"},
      {entry("ok", "true"), "ok = yes"},
      {entry("ok", "false"), "ok = no"},
      {entry("s", "\"" + std::string(48, 'a') + "\""), "s = " + std::string(48, 'a')},
      {entry("s", "\"" + std::string(49, 'a') + "\""), std::nullopt},
      {entry("s", "\"\""), std::nullopt},
      {entry("n", "null"), std::nullopt},
      {entry("big", "1e400"), std::nullopt},
  };
  for (const Case& c : cases) {
    // Traced by the dumped value, because several cases share a symbol.
    SCOPED_TRACE(c.e.value.dump());
    EXPECT_EQ(entry_value_text(c.e), c.want);
  }
}

TEST(AnswerEntries, SeriesValuesAndLabels) {
  // The repeated symbol v checks which entry wins; w has a string value and no meaning.
  std::vector<AnswerEntry> es = {
      entry("q", "[1, 2, 3]", "", "coefficients of the quotient, highest power first"),
      entry("v", "4", "m/s", "speed"),
      entry("v", "5", "m", "second speed"),
      entry("w", "\"x\""),
  };
  // Component indexes count from 0: index 2 of [1, 2, 3] is 3, and index 3 is out of range. Names
  // and labels count from 1, so index 2 prints as "x[3]" and index 0 as "entry 1".
  EXPECT_EQ(series_value(es, SeriesSelector::component("q", 2)), 3.0);
  EXPECT_EQ(series_value(es, SeriesSelector::component("q", 3)), std::nullopt);
  // A whole list, a string value or an unknown symbol has no single series value.
  EXPECT_EQ(series_value(es, SeriesSelector::output("q")), std::nullopt);
  EXPECT_EQ(series_value(es, SeriesSelector::output("v")), 4.0);  // the first entry of the symbol
  EXPECT_EQ(series_value(es, SeriesSelector::output("w")), std::nullopt);
  EXPECT_EQ(series_value(es, SeriesSelector::output("none")), std::nullopt);
  // series_label shortens the capitalised meaning, while series_label_in_full keeps it whole. The
  // unit goes in brackets, and without a meaning the capitalised symbol stands in.
  EXPECT_EQ(series_label(es, SeriesSelector::component("q", 0)),
            "Coefficients of the quotient, highest power..., entry 1");
  EXPECT_EQ(series_label_in_full(es, SeriesSelector::component("q", 0)),
            "Coefficients of the quotient, highest power first, entry 1");
  EXPECT_EQ(series_label_in_full(es, SeriesSelector::output("v")), "Speed (m/s)");
  EXPECT_EQ(series_label(es, SeriesSelector::output("v")), "Speed (m/s)");
  EXPECT_EQ(series_label(es, SeriesSelector::output("w")), "W");
  EXPECT_EQ(series_label(es, SeriesSelector::output("none")), "None");
  EXPECT_EQ(selector_name(SeriesSelector::component("x", 2)), "x[3]");
  EXPECT_EQ(selector_name(SeriesSelector::output("x")), "x");
  // answer_value_label gives the raw meaning of the first entry for the symbol, and falls back to
  // the symbol itself, even for an unknown one.
  EXPECT_EQ(answer_value_label(es, "v"), "speed");
  EXPECT_EQ(answer_value_label(es, "w"), "w");
  EXPECT_EQ(answer_value_label(es, "zz"), "zz");
  // A missing value reads "no answer", and a number gets four significant digits.
  EXPECT_EQ(labelled_value_texts({{"x = 2", std::nullopt}, {"b", 1.23456}}),
            (std::vector<std::string>{"x = 2: no answer", "b: 1.235"}));
}

TEST(AnswerEntries, NumbersAndComplexValues) {
  // All or nothing: an empty list gives an empty vector, but a single null, string, nested list,
  // overflowing number or object makes the whole result nullopt.
  EXPECT_EQ(finite_numbers(parse("[]").items()), std::vector<double>{});
  EXPECT_EQ(finite_numbers(parse("[1, 2.5]").items()), (std::vector<double>{1, 2.5}));
  for (const char* bad : {"[1, null]", "[1, \"2\"]", "[[1]]", "[1e999]", "[{}]"})
    EXPECT_EQ(finite_numbers(parse(bad).items()), std::nullopt) << bad;
  // A plain number is a complex value with a zero imaginary part; an object needs numeric re and
  // im both.
  EXPECT_EQ(complex_of_value(parse("3")), (std::pair<double, double>{3, 0}));
  EXPECT_EQ(complex_of_value(parse(R"({"re": 1, "im": 2})")), (std::pair<double, double>{1, 2}));
  EXPECT_EQ(complex_of_value(parse(R"({"re": 1})")), std::nullopt);
  EXPECT_EQ(complex_of_value(parse(R"({"re": 1, "im": "2"})")), std::nullopt);
  // A zero imaginary part is left out, and a negative one prints with a minus sign and four
  // significant digits.
  EXPECT_EQ(complex_text(1, 0), "1");
  EXPECT_EQ(complex_text(0.5, 2), "0.5 + 2i");
  EXPECT_EQ(complex_text(-1, -0.000012345), "-1 - 1.234e-05i");
}

TEST(AnswerEntries, FromAnOutcome) {
  Pack pack = *load_pack(R"({"kinds": {}, "relations": [], "procedures": [
    {"key": "k", "name": "K", "primary": "a", "inputs": [],
     "outputs": [{"symbol": "a", "kind": "number", "meaning": "the a"}, {"symbol": "b", "kind": "number"}]}]})");
  Outcome o;
  // Fields go in the order symbol, value, unit; c is not among the procedure's outputs.
  o.values = {{"b", Json::number(int64_t{2}), "m"}, {"a", Json::string("t"), ""}, {"c", Json(), ""}};
  // Entries follow the order of o.values (b, a, c), not the procedure's output order. Meanings are
  // looked up by symbol, so b, whose output has none, and c, which has no output, both get "".
  std::vector<AnswerEntry> es = answer_entries(pack, "k", o);
  ASSERT_EQ(es.size(), 3u);
  EXPECT_EQ(es[0].symbol, "b");
  EXPECT_EQ(es[0].unit, "m");
  EXPECT_EQ(es[0].meaning, "");
  EXPECT_EQ(es[1].meaning, "the a");
  EXPECT_EQ(es[2].meaning, "");
  // A key without a procedure and an answer without a value: no entries.
  EXPECT_TRUE(answer_entries(pack, "other", o).empty());
  // For an unknown key o.values is not used, although it is still filled. Once value, target and
  // unit are set, a single entry is built from them alone.
  o.value = 0.5;
  o.target = "t";
  o.unit = "s";
  es = answer_entries(pack, "other", o);
  ASSERT_EQ(es.size(), 1u);
  EXPECT_EQ(es[0].symbol, "t");
  EXPECT_EQ(es[0].unit, "s");
  EXPECT_EQ(es[0].value.dump(), "0.5");
}

}  // namespace
}  // namespace qz
