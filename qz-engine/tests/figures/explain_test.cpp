/*
 * Checks the three readers of explanation text. explain_value_text turns a parsed JSON value into
 * words. parse_explain_placeholder reads the "kind:name}" that follows an opening brace.
 * fill_explanation replaces each such placeholder in a template with a value and unit taken from
 * the "outputs" and "inputs" members of an answer values object. A value that cannot be worded,
 * and a placeholder that cannot be filled, both give std::nullopt instead of text, so callers can
 * tell a failed explanation from an empty one.
 */
#include "qz/figures/explain.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace qz {
namespace {

// Records a failure for text that does not parse and returns a default Json, so the case at hand
// still runs and reports its own mismatch.
Json parse(std::string_view text) {
  auto r = json_parse(text);
  EXPECT_TRUE(std::holds_alternative<Json>(r)) << text;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Numbers follow printf's %g form: six significant digits, so 1234567.0 becomes 1.23457e+06 while
// 123456.0 stays whole. The integer literal -0 gives "0" but -0.0 keeps its sign. Integers too
// long for a double keep every digit. An object with exactly the members re and im reads as a
// complex number, and the sign of im picks "+" or "-", even for -0.0. Any other member, or a
// missing im, makes it a plain object again.
TEST(ExplainValueText, WordsForEachKindOfValue) {
  struct Case {
    const char* json;
    const char* words;
  } cases[] = {
      {"true", "yes"},
      {"false", "no"},
      {"3", "3"},
      {"3.0", "3"},
      {"2.5", "2.5"},
      {"1234567.0", "1.23457e+06"},
      {"0.000012345", "1.2345e-05"},
      {"0.0001", "0.0001"},
      {"123456.0", "123456"},
      {"-0", "0"},
      {"-0.0", "-0"},
      {"-7", "-7"},
      {"1e3", "1000"},
      {"2E-7", "2e-07"},
      {"123456789012345678901234567890", "123456789012345678901234567890"},
      {"-123456789012345678901234567890", "-123456789012345678901234567890"},
      {"1e999", "inf"},
      {"\"text with {braces}\"", "text with {braces}"},
      {"\"\"", ""},
      {"[]", "[]"},
      {"{}", "{}"},
      {"[1, [2, 3]]", "[1, [2, 3]]"},
      {"[0.1, \"a\", false]", "[0.1, a, no]"},
      {"{\"a\": true, \"b\": \"q\"}", "{a: yes, b: q}"},
      {"{\"re\": 1, \"im\": -2}", "1 - 2i"},
      {"{\"im\": 3.25, \"re\": -1}", "-1 + 3.25i"},
      {"{\"re\": 0.5, \"im\": 0}", "0.5 + 0i"},
      {"{\"re\": 0.5, \"im\": -0.0}", "0.5 - 0i"},
      {"{\"re\": 1, \"im\": 1234567.0}", "1 + 1.23457e+06i"},
      {"{\"re\": 1, \"im\": -2, \"n\": 3}", "{re: 1, im: -2, n: 3}"},
      {"{\"re\": 1}", "{re: 1}"},
      {"{\"x\": {\"re\": 2, \"im\": 1}}", "{x: 2 + 1i}"},
  };
  for (const auto& c : cases) {
    auto words = explain_value_text(parse(c.json));
    ASSERT_TRUE(words.has_value()) << c.json;
    EXPECT_EQ(*words, c.words) << c.json;
  }
}

// A null anywhere inside the value gives no words at all. So does a complex with a part that is
// not a number, whereas {"re": 1} alone is written as an ordinary object.
TEST(ExplainValueText, NoWordsForNullAndWhatHoldsIt) {
  const char* cases[] = {
      "null",
      "[1, null]",
      "[[null]]",
      "{\"a\": null}",
      "{\"re\": 1, \"im\": \"x\"}",
      "{\"re\": null, \"im\": 0}",
      "[{\"re\": 1, \"im\": true}]",
  };
  for (const char* c : cases) EXPECT_EQ(explain_value_text(parse(c)), std::nullopt) << c;
}

// The text starts just after the opening brace, and length counts through the closing brace:
// "unit:_x9}" is 9 characters. Names may begin with an underscore and hold digits.
TEST(ParseExplainPlaceholder, ReadsKindNameAndLength) {
  auto p = parse_explain_placeholder("out:left_limit} rest");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->kind, "out");
  EXPECT_EQ(p->name, "left_limit");
  EXPECT_EQ(p->length, std::string("out:left_limit}").size());

  auto q = parse_explain_placeholder("unit:_x9}");
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->kind, "unit");
  EXPECT_EQ(q->name, "_x9");
  EXPECT_EQ(q->length, 9u);
}

// Refused: a kind in capitals or with a space before the colon, a kind that is not known, an empty
// name or one that starts with a digit, a name with a space, a second colon, a hyphen or a
// non-ASCII letter, and text with no closing brace. The text must begin with the kind itself, so
// "x} and {out:y}" fails.
TEST(ParseExplainPlaceholder, RefusesIllFormedText) {
  const char* cases[] = {
      "Out:y}", "out:}", "out:1y}", "out:y",    "out:y z}", "out:y:z}", "x} and {out:y}",
      "val:ä}", "in",    "",        "unit :x}", "in:x-y}",  ":x}",
  };
  for (const char* c : cases) EXPECT_EQ(parse_explain_placeholder(c), std::nullopt) << c;
}

// The answer values object of the examples: outputs x (m), y and c; inputs c and d.
const char* kValues = R"({
  "inputs": {"c": {"value": 10, "unit": "kg"}, "d": {"value": 4.5, "unit": ""}, "bad": 3},
  "outputs": {"x": {"value": 2.5, "unit": "m"}, "y": {"value": 7, "unit": "1"},
              "c": {"value": 0.25, "unit": "s"}, "n": {"value": null, "unit": "m"},
              "z": {"value": {"re": 1, "im": "x"}}, "w": {"value": true}, "u": {"unit": "m"},
              "k": {"value": 3, "unit": 5}, "nu": {"value": 1, "unit": null}}
})";

// val looks in the outputs before the inputs, so c gives 0.25 s and not 10 kg. The units "1" and
// "" add nothing after the value. Placeholders that are malformed, unclosed or stray braces stay
// as written, and {{out:x}} keeps its outer braces. Non-ASCII text passes through.
TEST(FillExplanation, FillsPlaceholdersFromTheRightMembers) {
  Json values = parse(kValues);
  struct Case {
    const char* tmpl;
    const char* filled;
  } cases[] = {
      {"x is {out:x}.", "x is 2.5 m."},
      {"y is {out:y}.", "y is 7."},
      {"d is {in:d}.", "d is 4.5."},
      {"{val:c}", "0.25 s"},  // the outputs win over the inputs
      {"{val:d}", "4.5"},     // only among the inputs
      {"{in:c}", "10 kg"},
      {"{unit:x}", "m"},
      {"{unit:c}", "s"},
      {"{out:w}", "yes"},
      {"{out:k}", "3 5"},  // a unit that is not a text is written as JSON
      {"{out:nu}", "1"},
      {"{{out:x}}", "{2.5 m}"},
      {"{x} and {out:x}", "{x} and 2.5 m"},
      {"{Out:y}, {out:}, {out:1y}, {out:y z}", "{Out:y}, {out:}, {out:1y}, {out:y z}"},
      {"end {out:y", "end {out:y"},
      {"} stray { braces }", "} stray { braces }"},
      {"no braces at all", "no braces at all"},
      {"", ""},
      {"ünïcode {out:x} ü", "ünïcode 2.5 m ü"},
  };
  for (const auto& c : cases) {
    auto filled = fill_explanation(c.tmpl, values);
    ASSERT_TRUE(filled.has_value()) << c.tmpl;
    EXPECT_EQ(*filled, c.filled) << c.tmpl;
  }
}

// Filling is all or nothing: a single placeholder that fails anywhere in the template voids the
// whole result, even when the others would fill. A unit of "1" counts as no unit for {unit:...}.
TEST(FillExplanation, GivesNoneWhenAnyPlaceholderCannotBeFilled) {
  Json values = parse(kValues);
  const char* cases[] = {
      "{in:x}",   // x is only an output
      "{out:d}",  // d is only an input
      "{out:missing}",
      "{unit:y}",  // dimensionless
      "{unit:d}",  // empty unit
      "{unit:w}",  // no unit member
      "{out:n}",   // null value
      "{out:z}",   // a complex with a text part
      "{out:u}",   // no value member
      "{in:bad}",  // an entry that is not an object
      "{out:x} then {out:missing} then {out:y}",
  };
  for (const char* c : cases) EXPECT_EQ(fill_explanation(c, values), std::nullopt) << c;
}

// A missing inputs member counts as empty. Members that are not objects also count as empty, so a
// template without placeholders still comes back, but any placeholder fails. A null values object
// behaves the same way.
TEST(FillExplanation, MissingOrMalformedMembersCountAsEmpty) {
  Json only_outputs = parse(R"({"outputs": {"x": {"value": 1, "unit": "m"}}})");
  EXPECT_EQ(fill_explanation("{val:x}", only_outputs), std::optional<std::string>("1 m"));
  EXPECT_EQ(fill_explanation("{in:x}", only_outputs), std::nullopt);

  Json odd = parse(R"({"inputs": [1, 2], "outputs": "x"})");
  EXPECT_EQ(fill_explanation("plain", odd), std::optional<std::string>("plain"));
  EXPECT_EQ(fill_explanation("{val:x}", odd), std::nullopt);
  EXPECT_EQ(fill_explanation("{val:x}", Json::null()), std::nullopt);

  Json unit_one = parse(R"({"outputs": {"x": {"value": 2.5, "unit": ""}}})");
  EXPECT_EQ(fill_explanation("x is {out:x}.", unit_one), std::optional<std::string>("x is 2.5."));
}

}  // namespace
}  // namespace qz
