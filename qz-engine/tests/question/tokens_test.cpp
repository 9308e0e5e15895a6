// Question tokens, word forms and the readers of numbers, units and lists in a question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "qz/question/ask.hpp"

namespace qz {
namespace {

// "kind:text" per token: W word, N number, G group, S symbol; "'" before a token without space before it.
std::string shape(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (!out.empty()) out += ' ';
    if (!t.space_before) out += '\'';
    // Indexes the string by TokenKind, so the enumerators must run Word, Number, Group, Symbol.
    out += "WNGS"[static_cast<int>(t.kind)];
    out += ':';
    out += t.text;
  }
  return out;
}

TEST(QuestionTokens, KindsTextsAndSpacing) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"", ""},
      {" \t\n ", ""},
      {"Solve |2x + 3| < 7.", "W:Solve S:| 'N:2 'W:x S:+ N:3 'S:| S:< N:7 'S:."},
      {"(-3, 5) and (3, 0)", "G:(-3, 5) W:and G:(3, 0)"},
      {"( 1,2 )", "G:(1, 2)"},
      {"(5)", "S:( 'N:5 'S:)"},
      {"(1,,2)", "S:( 'N:1 'S:, 'S:, 'N:2 'S:)"},
      {"(a, b)", "S:( 'W:a 'S:, W:b 'S:)"},
      {"(1, 2", "S:( 'N:1 'S:, N:2"},
      {"f(g(x))", "W:f 'S:( 'W:g 'S:( 'W:x 'S:) 'S:)"},
      {"[[1, 2], [3, 4]] and [", "G:[[1, 2], [3, 4]] W:and S:["},
      {"-5 x-5", "N:-5 W:x 'S:- 'N:5"},
      {"(\u22122)", "S:( 'N:-2 'S:)"},
      {"2*-3", "N:2 'S:* 'S:- 'N:3"},
      {"x=-3", "W:x 'S:= 'N:-3"},
      {"1..5", "N:1 'S:. 'N:.5"},
      {"5. 2e5x 5e", "N:5 'S:. N:2 'W:e5x N:5 'W:e"},
      {"x\u22643", "W:x 'S:< 'S:= 'N:3"},
      // Typed forms read as spelt out: powers, degrees (a unit's degree sign stays), pi.
      {"x\u00B2 \u00B2 y\u00B3", "W:x 'S:^ 'N:2 S:^ 'N:2 W:y 'S:^ 'N:3"},
      {"30\u00B0, 20 \u00B0C", "N:30 W:degrees 'S:, N:20 S:\u00B0 'W:C"},
      {"\u03C0/4 2\u03C0r", "W:pi 'S:/ 'N:4 N:2 'W:pi W:r"},
      {"x-intercept's 3x", "W:x-intercept's N:3 'W:x"},
      {"a-1 a'", "W:a 'S:- 'N:1 W:a 'S:'"},
      {"2\u00D73 \u201Cq\u201D", "N:2 'S:* 'N:3 S:\" 'W:q 'S:\""},
  };
  // A group needs a complete comma list of numbers or of nested groups: "(5)", "(1,,2)", "(a, b)"
  // and an unclosed "(1, 2" stay separate symbols. A sign joins a number at the start or after
  // "=", but not after a term, as in "x-5". "5e" and "1..5" show an exponent or a fraction needing
  // digits. "≤" becomes "<" and "=".
  for (const Case& c : cases) EXPECT_EQ(shape(tokenize_question(c.text)), c.tokens) << c.text;
}

TEST(QuestionTokens, NumberValuesAndLowerCase) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.5e-3", 0.0015}, {".5", 0.5}, {"+7", 7.0}, {"1e400", INFINITY}, {"0.1", 0.1}, {"2E3", 2000.0}};
  for (const Case& c : cases) {
    auto t = tokenize_question(c.text);
    ASSERT_EQ(t.size(), 1u) << c.text;
    EXPECT_EQ(t[0].kind, TokenKind::Number);
    // 1e400 overflows to infinity rather than failing.
    EXPECT_EQ(t[0].value, c.value) << c.text;
  }
  auto words = tokenize_question("ΣΑΣ Solve");
  ASSERT_EQ(words.size(), 2u);
  // The final capital sigma lowers to the final form.
  EXPECT_EQ(words[0].lower, "σας");  // final sigma
  EXPECT_EQ(words[1].lower, "solve");
  // Words and groups carry NaN as their value.
  EXPECT_TRUE(std::isnan(words[1].value));
  EXPECT_TRUE(std::isnan(tokenize_question("(1, 2)")[0].value));
}

// "N:text=value" for each number, "!" after an altered one: a value something beside it changes.
std::string numbers(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Number) continue;
    char v[64];
    // %g prints six significant digits, so 12345678 appears as 1.23457e+07.
    std::snprintf(v, sizeof v, "%g", t.value);
    out += (out.empty() ? "" : " ") + t.text + "=" + v + (t.altered ? "!" : "");
  }
  return out;
}

TEST(QuestionTokens, NumbersWithSomethingBesideThem) {
  struct Case {
    const char* text;
    const char* numbers;
  } cases[] = {
      // A sign standing apart after an opening mark is the number's own sign.
      {"slope = - 4", "-4=-4"},
      {"\u2212 4 degrees", "-4=-4"},
      {"m: \u2212 2.5, n = 3", "-2.5=-2.5 3=3"},
      {"(- 4, 2)", "-4=-4 2=2"},
      // After a term it may be a subtraction: neither 4 nor -4 is read.
      {"slope \u2212 4", "4=4!"},
      {"x - 4", "4=4!"},
      {"x-4", "4=4!"},
      {"3 - 4", "3=3 4=4!"},
      // Fractions and multiples of pi.
      {"\u22123/4", "-3=-3! 4=4!"},
      {"\u03C0/4 radians", "4=4!"},
      {"5\u03C0/6", "5=5! 6=6!"},
      {"2 pi", "2=2!"},
      {"3 / 4", "3=3! 4=4!"},
      {"5 m/s", "5=5"},
      // Thousands separators group an integer exactly.
      {"2,345", "2345=2345"},
      {"1,000 and 12,345,678", "1000=1000 12345678=1.23457e+07"},
      {"-1,000.5", "-1000.5=-1000.5"},
      {"1,000,2", "1=1 000=0 2=2"},
      {"1,23", "1=1 23=23"},
      {"0,500", "0=0 500=500"},
      {"4, 815", "4=4 815=815"},
  };
  // An integer is grouped only by exact three-digit groups after a non-zero lead. "1,000,2" ends
  // in one digit, "1,23" has two, "0,500" leads with zero, and "4, 815" has a space, so each stays
  // as separate numbers.
  for (const Case& c : cases) EXPECT_EQ(numbers(tokenize_question(c.text)), c.numbers) << c.text;
}

TEST(QuestionTokens, LimitsOnCharactersAndTokens) {
  std::string long_text(2500, 'a');
  // The space is the 2000th character, and the next word would begin at the 2001st, past the
  // limit, so only the 1999-character word is read.
  long_text[1999] = ' ';  // the 2001st character would start a second word
  auto t = tokenize_question(long_text);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].text.size(), 1999u);

  std::string many;
  for (int i = 0; i < 450; ++i) many += "x ";
  // 450 words give 400 tokens: tokens stop at 400.
  EXPECT_EQ(tokenize_question(many).size(), 400u);
  // A multi-byte character counts once towards the 2000.
  std::string greek;
  for (int i = 0; i < 1999; ++i) greek += "\u03B1";
  // 1999 α are 3998 bytes, but "z" is still the 2001st character, so it is dropped.
  auto g = tokenize_question(greek + " z");
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(g[0].text, greek);
}

TEST(QuestionTokens, NormalizeWord) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"times", "times"}, {"bus", "bus"},   {"gas", "gas"},         {"does", "doe"},       {"flies", "fly"},
               {"dies", "die"},    {"\u03C0", "pi"}, {"\u00B5", "mu"},       {"\u0394", "delta"},   {"roots", "root"},
               {"degrees", "degree"}, {"axes", "axe"}, {"class", "class"},   {"radius", "radius"},  {"axis", "axis"},
               {"series", "sery"}, {"properties", "property"}, {"", ""},    {"\u03C0s", "\u03C0s"}, {"ies", "ies"}};
  // Words like "times", "bus", "class" and "axis" are kept whole. "ies" becomes "y" as in "flies",
  // but not in "dies". "es" goes in "does" and "axes". A Greek letter alone becomes its name, but
  // "πs" is unchanged.
  for (const Case& c : cases) EXPECT_EQ(normalize_word(c.in), c.out) << c.in;
}

TEST(QuestionTokens, WordListsAndTerms) {
  // The apostrophe is removed, the hyphen splits, and the number is dropped.
  EXPECT_EQ(question_words(tokenize_question("Don't use x-values 3")),
            (std::vector<std::string>{"dont", "use", "x", "values"}));
  struct Case {
    const char* text;
    std::vector<std::string> terms;
  } cases[] = {
      {"Find the x-intercepts", {"x-intercept", "x", "intercept"}},
      {"the value of the answer", {}},
      {"values", {}},
      {"x-values", {"x-value", "x", "value"}},
      {"", {}},
      {"Roots of 3 quadratics, twice", {"root", "quadratic", "twice"}},
  };
  // A hyphenated word yields itself normalised and then its pieces. Stop words are checked after
  // normalisation, so "values" becomes the stop word "value" and vanishes, even though "values"
  // itself is not a stop word.
  for (const Case& c : cases) EXPECT_EQ(text_terms(c.text), c.terms) << c.text;
  EXPECT_EQ(stop_words().size(), 110u);
  EXPECT_TRUE(is_stop_word("what's"));
  EXPECT_FALSE(is_stop_word("values"));
}

TEST(QuestionUnits, UnitWrittenAfterANumber) {
  struct Case {
    const char* text;
    size_t index;
    const char* unit;  // empty: none
    size_t tokens;
  } cases[] = {
      {"3 km", 0, "km", 1},
      {"9.8 m/s^2 down", 0, "m/s^2", 5},
      {"20 \u00B0C", 0, "\u00B0C", 2},
      {"15 %", 0, "%", 1},
      {"3%", 0, "%", 1},
      {"3 cm long", 0, "cm", 1},
      {"3 apples", 0, "", 0},
      {"3", 0, "", 0},
      {"3 (1, 2)", 0, "", 0},
      {"3 + m", 0, "", 0},
      {"3 m /s", 0, "m", 1},
      {"3 m/", 0, "m", 1},
      {"3 4 m", 0, "", 0},
      {"3 m/s/s/s/s", 0, "m/s/s/s", 7},
  };
  for (const Case& c : cases) {
    auto t = tokenize_question(c.text);
    // tokens counts the tokens after the number that make up the unit: "m/s^2" is five. A space
    // before "/", a dangling "/", or a token between number and unit ends the unit. The unit stops
    // after "m/s/s/s".
    auto u = read_unit_after(t, c.index);
    if (!*c.unit) {
      EXPECT_FALSE(u.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(u.has_value()) << c.text;
    EXPECT_EQ(u->text, c.unit) << c.text;
    EXPECT_EQ(u->tokens, c.tokens) << c.text;
  }
  auto km = read_unit_after(tokenize_question("3 km"), 0);
  // km reads with factor 1000 to base units.
  EXPECT_EQ(km->unit.factor, 1000.0);
}

TEST(QuestionLists, GroupValues) {
  struct Case {
    const char* text;
    const char* list;  // compact JSON, empty: none
  } cases[] = {
      {"(1, 2, 3)", "[1,2,3]"},
      {"[1, 2, 3]", "[1,2,3]"},
      {"(1, 2", ""},
      {"[]", "[]"},
      {"[1, 2, 3,]", "[1.0,2.0,3.0]"},
      {"[1,, 2]", ""},
      {"[1 2]", ""},
      {"[[[1]]]", "[[[1]]]"},
      {"[[[[1]]]]", ""},
      {"[1, \"a\"]", ""},
      {"[1, {}]", ""},
      {" [ [1, 2], [3, 4] ] ", "[[1,2],[3,4]]"},
      {"[.5, -2e1 ,]", "[0.5,-20.0]"},
      {"[1, 2] x", ""},
  };
  for (const Case& c : cases) {
    auto v = parse_group_value(c.text);
    if (!*c.list) {
      EXPECT_FALSE(v.has_value()) << c.text;
    } else {
      ASSERT_TRUE(v.has_value()) << c.text;
      // Nesting may go three levels deep, and elements must be numbers. Trailing text fails. A
      // trailing comma is accepted but makes every element a float.
      EXPECT_EQ(v->dump(), c.list) << c.text;
    }
  }
  std::string big = "[";
  for (int i = 0; i < 2001; ++i) big += i ? ",1" : "1";
  // 2001 elements are rejected, while 2000 are accepted.
  EXPECT_FALSE(parse_group_value(big + "]").has_value());
  EXPECT_TRUE(parse_group_value(big.substr(0, big.size() - 2) + "]").has_value());
}

TEST(QuestionLists, GroupValuesEqual) {
  auto list = [](const char* t) { return *parse_group_value(t); };
  // A difference of 1e-10 counts as equal, but 0.001 does not. Lists of different lengths never
  // match.
  EXPECT_TRUE(group_values_equal(list("[1, 2]"), list("[1.0, 2.0000000001]")));
  EXPECT_FALSE(group_values_equal(list("[1, 2]"), list("[1, 2, 3]")));
  // Only lists compare. A number or a string is never equal, even to an identical string, and
  // infinite values are never equal.
  EXPECT_FALSE(group_values_equal(Json::number(int64_t{1}), list("[1]")));
  EXPECT_FALSE(group_values_equal(list("[1, 2]"), list("[1, 2.001]")));
  EXPECT_FALSE(group_values_equal(Json::string("1"), Json::string("1")));
  EXPECT_FALSE(group_values_equal(Json::number_text("1e400"), Json::number_text("1e400")));
}

}  // namespace
}  // namespace qz
