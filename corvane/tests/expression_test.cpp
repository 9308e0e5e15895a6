// The expression language: normalisation, evaluation, function texts, fraction results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "corvane/expression.hpp"
#include "corvane/native.hpp"
#include "case_helpers.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane {
namespace {

using namespace qz;

PyValue names_with_x(double x) { return dict_of({{"x", num(x)}}); }

// Typographic signs become plain operators. The division sign becomes the words "divided by" with
// single spaces whatever the spacing around it, and the degree sign becomes " degrees". Runs of
// any Unicode white space collapse to one space and the ends are trimmed. Letter case is kept, and
// the em dash and the asterisk operator pass through unchanged.
TEST(NormalizeExpressionText, TypographicSignsAndWhiteSpace) {
  const std::pair<const char*, const char*> cases[] = {
      {"  3 \u00d7 4 \u2212 1  ", "3 * 4 - 1"},
      {"6\u00f73", "6 divided by 3"},
      {"6 \u00f7 3", "6 divided by 3"},
      {"2\u00b7\u03c0", "2*pi"},
      {"\u221a2", "sqrt2"},
      {"x \u2264 3", "x <= 3"},
      {"x\u22653", "x>=3"},
      {"45\u00b0", "45 degrees"},
      {"90\u00b0 + 1", "90 degrees + 1"},
      {"1\u20132", "1-2"},
      {"a\t\tb\n c  \r\n d", "a b c d"},
      {"1\u00a0+\u20032\u3000", "1 + 2"},  // Unicode white space counts too
      {"", ""},
      {" \t\n ", ""},
      {"Sqrt(X)", "Sqrt(X)"},
      {"5 \u2014 2 \u2217 3", "5 \u2014 2 \u2217 3"},  // em dash and asterisk operator stay
      {"2 - 3 * 4", "2 - 3 * 4"},
  };
  for (const auto& [in, out] : cases) {
    PyResult r = normalize_expression_text(text(in));
    ASSERT_TRUE(r) << in;
    EXPECT_EQ(r->text(), out) << in;
  }
}

// Normalisation starts with the runtime's own strip method, so a non-text value fails with exactly
// the error strip raises. Evaluation normalises first and so reports that same error.
TEST(NormalizeExpressionText, NonStrFailsInTheRuntimesStrip) {
  for (const PyValue& v : {PyValue::none(), PyValue::integer(5), num(2.5)}) {
    PyResult got = normalize_expression_text(v);
    PyResult runtime = call_method(v, "strip", {});
    ASSERT_FALSE(got);
    ASSERT_FALSE(runtime);
    EXPECT_EQ(got.error(), runtime.error());
    PyResult eval = eval_expression_text(v, PyValue::none(), PyValue::none());
    ASSERT_FALSE(eval);
    EXPECT_EQ(eval.error(), runtime.error());
  }
}

// Each byte string is ill-formed UTF-8. All three entry points refuse it with one message that
// carries no position or excerpt.
TEST(EvalExpressionText, IllFormedUtf8CannotBeRead) {
  for (const char* bytes : {"\xF8y", "1 + \x80", "2\xE2\x88 1", "  \xC0\xB1  "}) {
    EXPECT_EQ(outcome_text(normalize_expression_text(text(bytes))), "!Value:cannot read the expression") << bytes;
    EXPECT_EQ(outcome_text(eval_expression_text(text(bytes), PyValue::none(), PyValue::none())),
              "!Value:cannot read the expression")
        << bytes;
    EXPECT_EQ(outcome_text(eval_function_text(text(bytes), PyValue::integer(1))), "!Value:cannot read the expression")
        << bytes;
  }
}

// A fraction and a refusal exactly; a float within 1e-14 of the mathematics, relatively.
bool agrees(const std::string& got, const std::string& expected) {
  // A text starting with "Fraction(" or "!" on either side must match exactly. Otherwise both are
  // read as doubles and may differ by 1e-14 of the expected value. When the expected value is 0,
  // the bound is 0 and only an exact zero passes.
  auto exact = [](const std::string& s) { return s.rfind("Fraction(", 0) == 0 || s.rfind("!", 0) == 0; };
  if (exact(expected) || exact(got)) return got == expected;
  const double g = std::strtod(got.c_str(), nullptr), e = std::strtod(expected.c_str(), nullptr);
  return std::fabs(g - e) <= 1e-14 * std::fabs(e);
}

// When x is unset, the text is evaluated with no names. The differs field is null unless a rule
// applies, and it is printed only on failure.
struct ExpressionCase {
  const char* text;
  std::optional<double> x;
  const char* expected;
  const char* differs;  // the rule by which the language answers otherwise than sympy
};

const ExpressionCase kExpressionCases[] = {
#include "expression_cases.inc"
};

TEST(EvalExpressionText, AgreesWithTheMathematics) {
  for (const ExpressionCase& c : kExpressionCases) {
    // Passing the text "x" as the variable is what lets "x(...)" read as a product.
    PyResult r = c.x ? eval_expression_text(text(c.text), names_with_x(*c.x), text("x"))
                     : eval_expression_text(text(c.text), PyValue::none(), PyValue::none());
    EXPECT_PRED2(agrees, outcome_text(r), c.expected)
        << "text: " << c.text << (c.x ? " x: " + std::to_string(*c.x) : "") << (c.differs ? "\n" : "")
        << (c.differs ? c.differs : "");
  }
}

// Each number kind given for x enters the exact arithmetic as a fraction. True counts as 1, so x +
// 1 gives 2. The float 0.1 becomes Fraction(1, 10) from its shortest text, so 0.1 * 10 is exactly
// 1.
TEST(EvalExpressionText, NamesOfEveryNumberKind) {
  const struct {
    PyValue x;
    const char* text;
    const char* expected;
  } cases[] = {
      {PyValue::integer(3), "2x", "Fraction(6, 1)"},
      {PyValue::fraction(mpq_class(1, 3)), "3x + x", "Fraction(4, 3)"},
      {PyValue::boolean(true), "x + 1", "Fraction(2, 1)"},
      {num(0.1), "x * 10", "Fraction(1, 1)"},  // the shortest text, not the double's value
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_text(eval_expression_text(text(c.text), dict_of({{"x", c.x}}), text("x"))), c.expected)
        << c.text;
  }
  // An empty names dict is the same as none.
  EXPECT_EQ(outcome_text(eval_expression_text(text("2(3)"), PyValue::dict(), PyValue::none())), "Fraction(6, 1)");
}

// Only the name passed as the variable may be followed directly by a parenthesis as a product.
// With none, an empty text or another name, reading stops at "(". A name such as "xx" is looked up
// whole and is not split into x times x.
TEST(EvalExpressionText, OnlyTheGivenVariableGetsItsProduct) {
  PyValue names = names_with_x(2.0);
  const struct {
    const char* text;
    PyValue variable;
    const char* expected;
  } cases[] = {
      {"x(3)", text("x"), "Fraction(6, 1)"},
      {"x (3)", text("x"), "Fraction(6, 1)"},
      {"x(3)", PyValue::none(), "!Value:cannot read the expression (unexpected text at the end)"},
      {"x(3)", text(""), "!Value:cannot read the expression (unexpected text at the end)"},
      {"x(3)", text("y"), "!Value:cannot read the expression (unexpected text at the end)"},
      {"xx(3)", text("x"), "!Value:unknown name 'xx'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome_text(eval_expression_text(text(c.text), names, c.variable)), c.expected)
        << c.text << " with " << value_repr(c.variable);
  }
}

// The tokens are found by byte while the error shows characters: a long text and a
// reading error after two-byte characters must come out as CPython's slicing gives them.
TEST(EvalExpressionText, LongTextsAndErrorsPastMultiByteCharacters) {
  // Terms run "1.0 * 2", "2.1 * 3", "3.2 * 4", and so on for 1000 terms. This makes a text of
  // several thousand characters, whose exact sum is 211853/10.
  std::string sum;
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) sum += " + ";
    sum += std::to_string(i % 9 + 1) + "." + std::to_string(i % 7) + " * " + std::to_string(i % 5 + 2);
  }
  std::string accented = "2 + ";
  // Eleven é characters take 22 bytes. The excerpt in the error is cut at ten characters, not at a
  // byte count, so ten é are quoted.
  for (int i = 0; i < 11; ++i) accented += "\u00e9";
  const std::pair<std::string, const char*> cases[] = {
      {sum, "Fraction(211853, 10)"},  // sum(Fraction(f"{i%9+1}.{i%7}") * (i%5+2) for i in range(1000))
      {accented, "!Value:cannot read the expression at '\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9'"},
      {"7 * 3 \u00e9", "!Value:cannot read the expression at '\u00e9'"},
  };
  for (const auto& [in, expected] : cases) {
    EXPECT_EQ(outcome_text(eval_expression_text(text(in.c_str()), PyValue::none(), PyValue::none())), expected)
        << in.substr(0, 40);
  }
}

// Each of these forms nests to a depth of 2000 or more and must be refused with the plain reading
// message, whether the parentheses are closed, left open, or stacked as signs, sqrt calls or
// powers.
TEST(EvalExpressionText, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  auto nested = [](size_t depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += open;
    s += inner;
    for (size_t i = 0; i < depth; ++i) s += close;
    return s;
  };
  auto eval = [](const std::string& s) { return outcome_text(eval_expression_text(text(s.c_str()), PyValue::none(), PyValue::none())); };
  // Far deeper than any text the capabilities admit: a refusal, not a crash.
  EXPECT_EQ(eval(nested(3000, "(", "1", ")")), "!Value:cannot read the expression");
  EXPECT_EQ(eval(nested(3000, "(", "1", "")), "!Value:cannot read the expression");
  EXPECT_EQ(eval(nested(3000, "-", "1", "")), "!Value:cannot read the expression");
  EXPECT_EQ(eval(nested(2000, "sqrt(", "4", ")")), "!Value:cannot read the expression");
  EXPECT_EQ(eval(nested(2000, "2^", "1", "")), "!Value:cannot read the expression");
  // The nesting a 200-character text can reach still evaluates.
  EXPECT_EQ(eval(nested(200, "(", "7", ")")), "Fraction(7, 1)");
  // Two hundred minus signs cancel in pairs, giving 7.
  EXPECT_EQ(eval(nested(200, "-", "7", "")), "Fraction(7, 1)");
  // Ninety-nine nested squarings of 2 give 2^(2^99). This is refused with its own message, not the
  // reading one.
  EXPECT_EQ(eval(nested(99, "(", "2", ")^2")), "!Value:the numbers become too large");
}

// The first evaluation measures how many steps the text takes. The limit is then set one step
// short of repeating it, so the second evaluation must stop with the work-limit error rather than
// finish.
TEST(EvalExpressionText, EveryOperationCountsAgainstTheWorkLimit) {
  PyValue expression = text("1 + 2 * 3 - 4 / 5");
  uint64_t before = work_steps();
  ASSERT_TRUE(eval_expression_text(expression, PyValue::none(), PyValue::none()));
  uint64_t used = work_steps() - before;
  EXPECT_GE(used, 4u);  // at least the four arithmetic operations
  WorkLimitGuard guard(work_steps() + used - 1);
  PyResult r = eval_expression_text(expression, PyValue::none(), PyValue::none());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), PyError::unsupported("work limit"));
}

// Here x is always a double, unlike the optional x of the expression cases.
struct FunctionTextCase {
  const char* text;
  double x;
  const char* expected;
  const char* differs;
};

const FunctionTextCase kFunctionTextCases[] = {
#include "function_text_cases.inc"
};

TEST(EvalFunctionText, AgreesWithTheMathematics) {
  for (const FunctionTextCase& c : kFunctionTextCases) {
    EXPECT_PRED2(agrees, outcome_text(eval_function_text(text(c.text), num(c.x))), c.expected)
        << c.text << " at " << c.x << (c.differs ? "\n" : "") << (c.differs ? c.differs : "");
  }
}

// Any non-text function is refused with the message that lists the allowed syntax. A Fraction x
// stays exact: 3 * (1/3)^2 = 1/3. An integer 4 gives 5. A boolean or a text x is refused, although
// True counts as a number among the names of an expression.
TEST(EvalFunctionText, TextKindsAndExactX) {
  const char* refusal =
      "!Value:the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln";
  EXPECT_EQ(outcome_text(eval_function_text(PyValue::none(), num(1.0))), refusal);
  EXPECT_EQ(outcome_text(eval_function_text(PyValue::integer(3), num(1.0))), refusal);
  // A Fraction x skips the finiteness test and is used exactly.
  EXPECT_EQ(outcome_text(eval_function_text(text("3x^2"), PyValue::fraction(mpq_class(1, 3)))), "Fraction(1, 3)");
  EXPECT_EQ(outcome_text(eval_function_text(text("x + 1"), PyValue::integer(4))), "Fraction(5, 1)");
  EXPECT_EQ(outcome_text(eval_function_text(text("x"), PyValue::boolean(true))), "!Value:x must be a finite number");
  EXPECT_EQ(outcome_text(eval_function_text(text("x"), text("1"))), "!Value:x must be a finite number");
}

// A fraction yields its float value plus its numerator and denominator as floats. A float or an
// integer yields only the value, and none is not accepted.
TEST(FractionResultDict, ExactAndFloatValues) {
  const struct {
    PyValue v;
    const char* expected;
  } cases[] = {
      {PyValue::fraction(mpq_class(-7, 2)), "{'value': -3.5, 'numerator': -7.0, 'denominator': 2.0}"},
      {PyValue::fraction(mpq_class(9)), "{'value': 9.0, 'numerator': 9.0, 'denominator': 1.0}"},
      {PyValue::fraction(mpq_class(1, 3)), "{'value': 0.3333333333333333, 'numerator': 1.0, 'denominator': 3.0}"},
      {num(1.4142135623730951), "{'value': 1.4142135623730951}"},
      {PyValue::integer(4), "{'value': 4.0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_text(fraction_result_dict(c.v)), c.expected) << value_repr(c.v);
  EXPECT_FALSE(fraction_result_dict(PyValue::none()));
}

// A pattern accepts the text when its match method returns anything other than None. Texts such as
// "2x" are refused although "2" alone is allowed, so the pattern must cover the whole text.
bool matches(const PyResult& pattern, const char* s) {
  PyValue subject = text(s);
  PyResult m = call_method(*pattern, "match", std::span<const PyValue>(&subject, 1));
  return m && !m->is_none();
}

// The arithmetic pattern takes digits, the point, the operators, round and square brackets and
// white space. Letters, commas and "=" are refused, and so is the empty text. The function pattern
// also takes lowercase letters and spaces, but refuses commas, "<" and uppercase letters.
TEST(CharacterPatterns, AcceptAndReject) {
  const struct {
    PyResult (*pattern)();
    const char* text;
    bool accepted;
  } cases[] = {
      {arith_chars_pattern, "3 + 4 * (2 - 5)^2 / 6", true},
      {arith_chars_pattern, "[1+2]*3", true},
      {arith_chars_pattern, "1.5\t/\n2", true},
      {arith_chars_pattern, "2x", false},
      {arith_chars_pattern, "pi", false},
      {arith_chars_pattern, "1,000", false},
      {arith_chars_pattern, "6 = 6", false},
      {arith_chars_pattern, "", false},
      {function_chars_pattern, "sqrt(x) + ln(2)", true},
      {function_chars_pattern, "abc xyz", true},
      {function_chars_pattern, "x,y", false},
      {function_chars_pattern, "x<3", false},
      {function_chars_pattern, "X", false},
      {function_chars_pattern, "", false},
  };
  for (const auto& c : cases) {
    PyResult p = c.pattern();
    ASSERT_TRUE(p);
    EXPECT_EQ(matches(p, c.text), c.accepted) << c.text;
  }
}

// Within one thread, repeated calls return the very same pattern object. A second thread must
// still get a working pattern and be able to evaluate a function text.
TEST(CharacterPatterns, EachThreadBuildsItsOwn) {
  PyResult here = arith_chars_pattern();
  ASSERT_TRUE(here);
  EXPECT_TRUE(here->same_object(*arith_chars_pattern()));
  bool accepted = false, evaluated = false;
  std::thread t([&] {
    accepted = matches(arith_chars_pattern(), "1 + 2");
    PyResult r = eval_function_text(text("2x"), num(3.0));
    evaluated = r && value_repr(*r) == "Fraction(6, 1)";
  });
  // The flags are written by the thread, so they are read only after join.
  t.join();
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(evaluated);
}

}  // namespace
}  // namespace corvane
