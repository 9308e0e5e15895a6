/*
 * Drives coerce_input, which checks one request value against an input spec's declared type and
 * turns it into an ArgValue. Each type is run through its accepted spellings and its exact refusal
 * messages. Small builders make a spec for the symbol x and the input values. check runs one spec
 * over inputs that must convert to a given ArgValue and inputs whose error text must match.
 * error_of flattens any result to one string so that refusals compare as text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "qz/solve/coerce.hpp"
#include "qz/solve/package.hpp"

namespace qz {
namespace {

// Every spec names its symbol x, which is why every expected message starts with "x: ".
InputSpec spec(std::string type) {
  InputSpec s;
  s.symbol = "x";
  s.type = std::move(type);
  return s;
}

InputValue text(std::string s) { return InputValue::text(std::move(s)); }
InputValue integer(int64_t i) { return InputValue::integer(i); }
InputValue flt(double d) { return InputValue::flt(d); }
// A text that fails to parse records a failure and still yields a default Json input, so the
// remaining cases run.
InputValue json(const std::string& t) {
  auto r = json_parse(t);
  if (!std::holds_alternative<Json>(r)) ADD_FAILURE() << t;
  return InputValue::json(std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json());
}

// Errors of ErrorKind::Type are reduced to "(no message)", so those cases check only the kind of
// refusal, not its wording.
std::string error_of(const InputSpec& s, const InputValue& v) {
  auto r = coerce_input(s, v);
  if (r) return "(accepted)";
  if (r.error().kind == ErrorKind::Type) return "(no message)";
  return r.error().message;
}

struct Accept {
  InputValue in;
  ArgValue want;
};
struct Refuse {
  InputValue in;
  std::string msg;
};

void check(const InputSpec& s, const std::vector<Accept>& good, const std::vector<Refuse>& bad) {
  for (size_t i = 0; i < good.size(); ++i) {
    SCOPED_TRACE("accepted case " + std::to_string(i));
    auto r = coerce_input(s, good[i].in);
    // ASSERT stops the whole check call at the first accepted case that fails, and the cases after
    // it in both lists are skipped.
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(*r, good[i].want);
  }
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE("refused case " + std::to_string(i));
    EXPECT_EQ(error_of(s, bad[i].in), bad[i].msg);
  }
}

TEST(CoerceInput, Text) {
  InputSpec s = spec("text");
  s.min_length = 1;
  s.max_length = 5;
  check(s, {{text("h\u00E9llo"), ArgValue::text("h\u00E9llo")}, {text(" ab "), ArgValue::text(" ab ")}},
        {{text(""), "x: needs at least 1 entries, got 0"},
         {text("abcdef"), "x: allows at most 5 entries, got 6"},
         {text("  ab  "), "x: allows at most 5 entries, got 6"},
         {integer(5), "x: expected text, got 5"},
         {json("null"), "x: expected text, got None"}});
}

TEST(CoerceInput, Boolean) {
  // Yes/no, true/false and 1/0 are accepted as text in any case with the ends trimmed. The
  // integers 0 and 1 and JSON booleans are also accepted. A float 1.0, other words such as on or
  // y, and other integers such as 2 are refused.
  check(spec("boolean"),
        {{text("Yes"), ArgValue::boolean(true)},
         {text(" TRUE "), ArgValue::boolean(true)},
         {text("1"), ArgValue::boolean(true)},
         {integer(1), ArgValue::boolean(true)},
         {json("true"), ArgValue::boolean(true)},
         {text("No"), ArgValue::boolean(false)},
         {text("0"), ArgValue::boolean(false)},
         {text("FALSE "), ArgValue::boolean(false)},
         {integer(0), ArgValue::boolean(false)},
         {json("false"), ArgValue::boolean(false)}},
        {{flt(1.0), "x: expected true or false, got 1.0"},
         {text("y"), "x: expected true or false, got 'y'"},
         {text("on"), "x: expected true or false, got 'on'"},
         {integer(2), "x: expected true or false, got 2"}});
}

TEST(CoerceInput, Choice) {
  InputSpec ops = spec("choice");
  ops.choices = {"<", "<=", ">", ">="};
  // The reply is trimmed and matched without regard to case, and the result is the choice as the
  // package spells it, not as typed.
  check(ops, {{text(" <= "), ArgValue::text("<=")}}, {});
  InputSpec comp = spec("choice");
  comp.choices = {"f(g(x))", "g(f(x))"};
  check(comp, {{text("F(G(X))"), ArgValue::text("f(g(x))")}}, {});
  InputSpec units = spec("choice");
  units.choices = {"degrees", "radians"};
  // A refusal lists the choices joined by ", " and quotes the reply.
  check(units, {{text("RADIANS"), ArgValue::text("radians")}}, {{text("rad"), "x: one of degrees, radians; got 'rad'"}});
  InputSpec one = spec("choice");
  one.choices = {"1", "2"};
  check(one, {{integer(1), ArgValue::text("1")}}, {});
  InputSpec twins = spec("choice");
  twins.choices = {"Ab", "ab"};
  // When two choices differ only in case, the first one listed wins, so AB gives Ab.
  check(twins, {{text("AB"), ArgValue::text("Ab")}}, {});
  InputSpec sigma = spec("choice");
  sigma.choices = {"\u03C3\u03BF\u03C6\u03CC\u03C2"};
  // Case folding reaches past ASCII: the capital sigma at the end of the input matches the final
  // small sigma of the choice.
  check(sigma, {{text("\u03A3\u039F\u03A6\u038C\u03A3"), ArgValue::text("\u03C3\u03BF\u03C6\u03CC\u03C2")}}, {});
  // ASCII and other letters lower-case alike: the Kelvin sign is a k, the Angstrom sign an \u00E5.
  InputSpec kelvin = spec("choice");
  kelvin.choices = {"k", "\u00C5"};
  check(kelvin,
        {{text("\u212A"), ArgValue::text("k")}, {text("K"), ArgValue::text("k")}, {text("\u212B "), ArgValue::text("\u00C5")}},
        {{text("\u00E4"), "x: one of k, \u00C5; got '\u00E4'"}});
  // A choice beyond ASCII that lower-cases to the ASCII text given.
  InputSpec kelvin_sign = spec("choice");
  kelvin_sign.choices = {"K", "\u212A"};
  // Both K and the Kelvin sign fold to k, and the first one listed, K, is taken.
  check(kelvin_sign, {{text(" k"), ArgValue::text("K")}}, {});
  kelvin_sign.choices = {"kg", "\u212A"};
  // With K gone, " k" matches only the Kelvin sign, while KG matches kg. The whole folded text is
  // compared, not a prefix.
  check(kelvin_sign, {{text(" k"), ArgValue::text("\u212A")}, {text("KG"), ArgValue::text("kg")}}, {});
  // With no choices every reply is refused, and the list in the message is empty.
  check(spec("choice"), {}, {{text("a"), "x: one of ; got 'a'"}});
}

TEST(CoerceInput, Integer) {
  // Integer texts drop thousands commas and underscores wherever they stand, so 1,5 reads as 15
  // and 1_ as 1. U+2212 counts as a minus sign. An exponent or a zero fraction is allowed when the
  // value is whole. 9007199254740993 is past 2^53 yet comes back exact, and INT64_MIN fits. A
  // float must be whole and exact: 2^53 passes while 1e16 is refused.
  check(spec("integer"),
        {{text("1,000"), ArgValue::integer(1000)},
         {text("1_000"), ArgValue::integer(1000)},
         {text(" \u22127 "), ArgValue::integer(-7)},
         {text("+3"), ArgValue::integer(3)},
         {text("1e3"), ArgValue::integer(1000)},
         {text("5."), ArgValue::integer(5)},
         {text("1.0"), ArgValue::integer(1)},
         {text("1,5"), ArgValue::integer(15)},
         {text("1_"), ArgValue::integer(1)},
         {text("9007199254740993"), ArgValue::integer(9007199254740993)},
         {text("-9223372036854775808"), ArgValue::integer(INT64_MIN)},
         {flt(-0.0), ArgValue::integer(0)},
         {flt(9007199254740992.0), ArgValue::integer(9007199254740992)},
         {integer(INT64_MAX), ArgValue::integer(INT64_MAX)}},
        {{flt(1e16), "x: expected a whole number written exactly, got 1e+16"},
         {flt(5.5), "x: expected a whole number written exactly, got 5.5"},
         {text("abc"), "x: 'abc' is not a number"},
         {text("inf"), "x: 'inf' is not a finite number"},
         {flt(NAN), "x: nan is not a finite number"},
         {text("99999999999999999999"), "x: expected a whole number written exactly, got '99999999999999999999'"},
         {json("true"), "x: expected a whole number, got True"},
         {json("null"), "x: None is not a number"},
         {json("[1]"), "x: [1] is not a number"}});
}

// Both bounds are inclusive, so 0 and 60 pass.
TEST(CoerceInput, IntegerBounds) {
  InputSpec s = spec("integer");
  s.min = InputBound{0, "0"};
  s.max = InputBound{60, "60"};
  check(s, {{integer(0), ArgValue::integer(0)}, {integer(60), ArgValue::integer(60)}},
        {{integer(61), "x: must be at most 60, got 61"}, {integer(-1), "x: must be at least 0, got -1"},
         {integer(1234567890), "x: must be at most 60, got 1.23457e+09"}});
  InputSpec low = spec("integer");
  low.min = InputBound{-40, "-40"};
  check(low, {}, {{integer(-41), "x: must be at least -40, got -41"}});
}

TEST(CoerceInput, Vector) {
  auto vec = [](std::vector<double> xs) { return ArgValue::vector(std::move(xs)); };
  // Vector text splits on commas, spaces, tabs, semicolons and other spaces such as U+2003. One
  // bracket is dropped at each end, and empty pieces are skipped, so empty text and [] give no
  // entries. Because the comma splits, "1,000, 2" gives 1, 0, 2, while a JSON string "1,000" is a
  // single entry read as 1000. Subnormal 1e-320 and the largest double are kept.
  check(spec("vector"),
        {{text("1, 2, 3"), vec({1, 2, 3})},
         {text("[1, 2, 3]"), vec({1, 2, 3})},
         {text("1 2;3"), vec({1, 2, 3})},
         {text(" 1 2 3 "), vec({1, 2, 3})},
         {text(" [ 1,,2 ] "), vec({1, 2})},
         {text("1,000, 2"), vec({1, 0, 2})},
         {text("\u22121.5"), vec({-1.5})},
         {json(R"([1, 2.5, "3"])"), vec({1, 2.5, 3})},
         {json(R"(["1,000"])"), vec({1000})},
         {text(""), vec({})},
         {text("[]"), vec({})},
         {text("[ ]"), vec({})},
         {text("1_000\u20032e-3;  -0.0\t+4."), vec({1000, 0.002, -0.0, 4})},
         {text("0.1, 1e-320, 1.7976931348623157e308"), vec({0.1, 1e-320, 1.7976931348623157e308})},
         {text("2, \u22123"), vec({2, -3})}},
        {{text("[[1,2]]"), "x: '[1' is not a number"},
         {text("1, 2e999"), "x: '2e999' is not a finite number"},
         {text("1, inf, x"), "x: 'inf' is not a finite number"},
         {text("1 2_"), "x: '2_' is not a number"},
         {text("[1 2"), "x: '[1' is not a number"},
         {integer(5), "(no message)"},
         {text("1, x"), "x: 'x' is not a number"},
         {json("[1, true]"), "x: expected a number, got True"},
         {json("[1, 1e999]"), "x: nan is not a finite number"},
         {text("1, nan"), "x: 'nan' is not a finite number"}});
  InputSpec bounded = spec("vector");
  bounded.min_length = 2;
  bounded.max_length = 3;
  // A JSON object is read as a vector of its keys taken as numbers, here 1 and 2. The length
  // bounds count entries.
  check(bounded, {{json(R"({"1": 0, "2": 0})"), vec({1, 2})}},
        {{text(""), "x: needs at least 2 entries, got 0"}, {text("1 2 3 4"), "x: allows at most 3 entries, got 4"}});
}

TEST(CoerceInput, Matrix) {
  const ArgValue two_by_two = ArgValue::matrix({{1, 2}, {3, 4}});
  std::vector<Accept> good;
  // Rows are split by semicolons or by bracket pairs, with or without a comma or spaces between
  // them. A missing final outer bracket is tolerated, and three levels of brackets reduce to one
  // row.
  for (const char* t : {"1 2; 3 4", "[[1,2],[3,4]]", "[[1, 2], [3, 4]]", "[[1,2] , [3,4]]", "[[1,2][3,4]]",
                        "[[1,2]  [3,4]]", "[1,2];[3,4]", "[[1,2],[3,4]"})
    good.push_back({text(t), two_by_two});
  good.push_back({text("[[[1,2]]]"), ArgValue::matrix({{1, 2}})});
  // A newline does not separate rows, so two lines give one row of four.
  good.push_back({text("1 2\n3 4"), ArgValue::matrix({{1, 2, 3, 4}})});
  // A JSON array of strings reads each string as a row, here one digit per entry, giving the same
  // 2x2 matrix.
  good.push_back({json(R"(["12", "34"])"), two_by_two});
  good.push_back({json("[[1, 2], [3, 4]]"), two_by_two});
  const std::string rect = "x: expected a rectangular matrix (rows of equal length)";
  check(spec("matrix"), good,
        {{text("[1,2],[3,4]"), "x: '2]' is not a number"},
         {text("[[1,2],,[3,4]]"), "x: '2]' is not a number"},
         {text("1,2;3"), rect},
         {text(""), rect},
         {text(";"), rect},
         {text("[[]]"), rect},
         {json("[]"), rect},
         {json("[[]]"), rect},
         {json("[[1, 2], [3]]"), rect},
         {json("[1, 2]"), "(no message)"},
         {integer(3), "(no message)"},
         {json(R"([[1, 2], [3, "x", 4]])"), "x: 'x' is not a number"}});
}

TEST(CoerceInput, EdgesFromArrays) {
  auto edges = [](std::vector<Edge> es) { return ArgValue::edges(std::move(es)); };
  // From JSON, each edge is a pair or a triple whose weight may be a number or a numeric string.
  // Numeric names become text. A string of two characters is a pair of one-letter nodes, and a
  // third character is read as the weight.
  check(spec("edges"),
        {{json(R"([["A", "B"], ["B", "C"]])"), edges({{"A", "B", {}}, {"B", "C", {}}})},
         {json(R"([["A", "B", 4], ["B", "C", "2.5"]])"), edges({{"A", "B", 4.0}, {"B", "C", 2.5}})},
         {json("[[1, 2]]"), edges({{"1", "2", {}}})},
         {json(R"(["AB", "BC"])"), edges({{"A", "B", {}}, {"B", "C", {}}})},
         {json(R"(["AB4"])"), edges({{"A", "B", 4.0}})},
         {json("[]"), edges({})}},
        {{json(R"([["A", "B", 4], ["B", "C"]])"), "x: give a weight for every edge or for none"},
         {json(R"([["A"]])"), "x: each edge is (u, v) or (u, v, weight); got ['A']"},
         {json(R"([[" ", "B"]])"), "x: an edge needs two node names; got [' ', 'B']"},
         {json(R"(["ABC"])"), "x: 'C' is not a number"},
         {json("[5]"), "(no message)"},
         {integer(5), "(no message)"}});
}

TEST(CoerceInput, EdgesFromText) {
  auto edges = [](std::vector<Edge> es) { return ArgValue::edges(std::move(es)); };
  InputSpec s = spec("edges");
  // Text edges are split on commas and semicolons, and empty pieces are skipped. Each edge is two
  // names joined by a hyphen, an en dash or a space, then an optional weight that may be negative
  // with - or U+2212. A-1 B-2 is read as two hyphenated names joined by a space.
  check(s,
        {{text("A-B 4, B-C 2; C-D 1"), edges({{"A", "B", 4.0}, {"B", "C", 2.0}, {"C", "D", 1.0}})},
         {text("A - B"), edges({{"A", "B", {}}})},
         {text("A\u2013B"), edges({{"A", "B", {}}})},
         {text("A B"), edges({{"A", "B", {}}})},
         {text("A B -4"), edges({{"A", "B", -4.0}})},
         {text("A-B \u22124"), edges({{"A", "B", -4.0}})},
         {text("A-1 B-2"), edges({{"A-1", "B-2", {}}})},
         {text("A-B 1e2;;"), edges({{"A", "B", 100.0}})}},
        {{text("A-B-C"), "x: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'"},
         {text("A B C"), "x: cannot read the edge 'A B C'; write 'A-B 4' or 'A B 4'"},
         {text("A-B 4, B-C"), "x: give a weight for every edge or for none"},
         {text("A-B 1.2.3"), "x: '1.2.3' is not a number"}});
  // max_length counts edges, so two edges exceed a limit of one.
  s.max_length = 1;
  check(s, {}, {{text("A-B, B-C"), "x: allows at most 1 entries, got 2"}});
}

TEST(CoerceInput, UnknownTypes) {
  // Type names are matched exactly as written: Text in capitals is unknown though text is known,
  // and number is not a coerce_input type either.
  for (const char* t : {"number", "foo", "", "Text"}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(error_of(spec(t), integer(1)), std::string("x: unknown input type '") + t + "'");
  }
}

}  // namespace
}  // namespace qz
