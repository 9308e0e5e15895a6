// Functions and polynomial equations: quadratic to quartic roots, the discriminant,
// formulas in x, lines, transformations and domains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "corvane/lib.hpp"
#include "corvane/native.hpp"
#include "../src/procedures/functions.hpp"
#include "case_helpers.hpp"
#include "qz/solve/entry.hpp"
#include "qz/multiprecision/mpf.hpp"

namespace corvane {
namespace {

using namespace qz;

// Short builders for the value kinds the case tables use: a float, a string, a boolean and None.
PyValue F(double x) { return PyValue::flt(x); }
PyValue S(const char* s) { return PyValue::str(s); }
PyValue B(bool b) { return PyValue::boolean(b); }
PyValue N() { return PyValue::none(); }

// Linear search over native_rows() by key, returning the first row whose key matches, or null when
// none does, so callers must test the pointer before using it.
const NativeRow* find_row(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return &r;
  return nullptr;
}

// The procedure's arguments in call order: the given inputs, the row's defaults for the rest.
ValueVec call_args(const NativeRow& row, const Named& given) {
  // Argument order comes only from row.inputs: a given name that matches no slot is never passed,
  // and each slot gets exactly one value. For example, inverse_linear_function given only a = 4
  // and b = -6 yields [4.0, -6.0, None], because the default for y builds None.
  ValueVec args;
  for (const InputSlot& slot : row.inputs) {
    // A slot with no default that the request leaves out still occupies its place, as None, so the
    // procedure receives it and can refuse it.
    PyValue v = slot.make_default ? slot.make_default() : PyValue::none();
    // Every given pair is scanned for every slot, so if a name is given twice, the later value
    // wins.
    for (const auto& [k, x] : given)
      if (std::string(k) == slot.symbol) v = x;
    args.push_back(v);
  }
  return args;
}

// A complex number from its real and imaginary parts.
PyValue C(double re, double im) { return PyValue::complex(re, im); }

// A formula case. result is compared as text with outcome_text of the procedure's outcome.
// residual is compared with the check's residual text only when it is non-null and the procedure
// succeeded.
struct ProcCase {
  const char* key;
  Named inputs;          // as the request gives them (the check sees only these)
  const char* result;    // repr of the result dict, or "!Kind:message"
  const char* residual;  // repr of the check's residual; null for a refusal
};

// The mathematics of a case: its outputs rounded to doubles and the check's residual at them.
struct MathCase {
  const char* key;
  Named inputs;
  const char* refusal;  // the capability's refusal, or null
  // These pairs become the expected result dict through dict_from, in the order written. They are
  // also handed to the check as the answer whose residual is measured.
  Named outputs;
  const char* residual;  // to three digits; null for a refusal
  // Appended to the failure trace only when non-null; it does not change what is compared.
  const char* differs;   // the rule by which the answer differs from the mathematics
};

// Each element's initialiser list comes from the included file, so the number of math cases is
// whatever that file holds.
const MathCase kCases[] = {
#include "functions_cases.inc"
};

// Formulas in x, through the expression language: x enters as the Fraction of its decimal text.
const ProcCase kFormulaCases[] = {
    {"evaluate_function", {{"expression", S("2x^2 - 3x + 1")}, {"x", F(3.0)}},
     "{'value': 10.0, 'numerator': 10.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("2x^2 - 3x + 1")}, {"x", F(4.0)}},
     "{'value': 21.0, 'numerator': 21.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("2x^2 - 4x + 1")}, {"x", F(3.0)}},
     "{'value': 7.0, 'numerator': 7.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("x^3 - 2x + 5")}, {"x", F(-2.0)}},
     "{'value': 1.0, 'numerator': 1.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("x^3 - 2x + 5")}, {"x", F(-3.0)}},
     "{'value': -16.0, 'numerator': -16.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("4x^2 - 1")}, {"x", F(0.5)}},
     "{'value': 0.0, 'numerator': 0.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("4x^2 - 1")}, {"x", F(0.75)}},
     "{'value': 1.25, 'numerator': 5.0, 'denominator': 4.0}", "0.0"},
    {"evaluate_function", {{"expression", S("10x")}, {"x", F(0.1)}},
     "{'value': 1.0, 'numerator': 1.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("1 - x")}, {"x", F(3.0)}},
     "{'value': -2.0, 'numerator': -2.0, 'denominator': 1.0}", "0.0"},
    {"evaluate_function", {{"expression", S("x/3")}, {"x", F(1.0)}},
     "{'value': 0.3333333333333333, 'numerator': 1.0, 'denominator': 3.0}", "0.0"},
    {"evaluate_function", {{"expression", S("sqrt(x)")}, {"x", F(2.0)}}, "{'value': 1.4142135623730951}", "0.0"},
    // 32-digit numerator and denominator: their floats are inexact, the rebuilt fraction is close
    {"evaluate_function", {{"expression", S("4x^2 - 1")}, {"x", F(0.3333333333333333)}},
     "{'value': -0.5555555555555557, 'numerator': -1.3888888888888892e+31, 'denominator': 2.5e+31}",
     "8.824895513413404e-18"},
    {"evaluate_function", {{"expression", S("(x + 1)/(x - 3)")}, {"x", F(3.0)}},
     "!Value:f(3) is not defined: division by zero", nullptr},
    {"evaluate_function", {{"expression", S("2x % 3")}, {"x", F(3.0)}},
     "!Value:f(3) is not defined: the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln",
     nullptr},
    {"evaluate_function", {{"expression", S("x")}, {"x", F(NAN)}}, "!Value:f(nan) is not defined: x must be a finite number",
     nullptr},
    {"evaluate_function", {{"expression", S("x")}, {"x", F(-INFINITY)}},
     "!Value:f(-inf) is not defined: x must be a finite number", nullptr},
    {"evaluate_function", {{"expression", S("ln(x - x)")}, {"x", F(0.3333333333333333)}},
     "!Value:f(0.333333) is not defined: logarithm of a number that is not positive", nullptr},
    {"evaluate_function", {{"expression", S("sqrt(x)")}, {"x", F(-2.0)}},
     "!Value:f(-2) is not defined: square root of a negative number", nullptr},
    {"evaluate_function", {{"expression", S("sin(x)")}, {"x", F(1.0)}}, "!Value:f(1) is not defined: unknown name 'sin'",
     nullptr},
    {"evaluate_function", {{"expression", N()}, {"x", F(1.0)}},
     "!Value:f(1) is not defined: the function must be written with numbers, x, + - * / ^, parentheses, sqrt, abs or ln",
     nullptr},

    {"composite_function_value", {{"f", S("x^2 + 1")}, {"g", S("2x - 3")}, {"x", F(2.0)}, {"order", S("f(g(x))")}},
     "{'inner': 1.0, 'value': 2.0}", "0.0"},
    {"composite_function_value", {{"f", S("x^2 + 1")}, {"g", S("2x - 3")}, {"x", F(2.0)}, {"order", S("g(f(x))")}},
     "{'inner': 5.0, 'value': 7.0}", "0.0"},
    {"composite_function_value", {{"f", S("3x + 2")}, {"g", S("x^2")}, {"x", F(-1.0)}, {"order", S("g(f(x))")}},
     "{'inner': -1.0, 'value': 1.0}", "0.0"},
    {"composite_function_value", {{"f", S("x^2 + 2")}, {"g", S("2x - 3")}, {"x", F(2.0)}, {"order", S("f(g(x))")}},
     "{'inner': 1.0, 'value': 3.0}", "0.0"},
    {"composite_function_value", {{"f", S("x^2 + 1")}, {"g", S("2x - 3")}, {"x", F(3.0)}, {"order", S("g(f(x))")}},
     "{'inner': 10.0, 'value': 17.0}", "0.0"},
    {"composite_function_value", {{"f", S("3x")}, {"g", S("x/3")}, {"x", F(1.0)}, {"order", S("f(g(x))")}},
     "{'inner': 0.3333333333333333, 'value': 1.0}", "0.0"},  // the exact 1/3 goes on, not its float
    // an inner value that is not rational reaches f as the Fraction of its float's decimal text
    {"composite_function_value", {{"f", S("x^2")}, {"g", S("sqrt(x)")}, {"x", F(2.0)}, {"order", S("f(g(x))")}},
     "{'inner': 1.4142135623730951, 'value': 2.0}", "0.0"},
    {"composite_function_value", {{"f", S("x + 1")}, {"g", S("2x")}, {"x", F(1.0)}, {"order", S("h(x)")}},
     "{'inner': 2.0, 'value': 4.0}", "0.0"},  // any other order text evaluates f first
    {"composite_function_value", {{"f", S("1/x")}, {"g", S("x - 2")}, {"x", F(2.0)}, {"order", S("f(g(x))")}},
     "!Value:the composition is not defined at x = 2: division by zero", nullptr},
    {"composite_function_value", {{"f", S("x")}, {"g", S("1/(x - 0.5)")}, {"x", F(0.5)}, {"order", S("f(g(x))")}},
     "!Value:the composition is not defined at x = 0.5: division by zero", nullptr},
    {"composite_function_value", {{"f", S("pi")}, {"g", S("x%")}, {"x", F(-1.0)}, {"order", S("f(g(x))")}},
     "!Value:the composition is not defined at x = -1: the function must be written with numbers, x, + - * / ^, "
     "parentheses, sqrt, abs or ln",
     nullptr},  // a failing inner formula hides the outer one
    {"composite_function_value", {{"f", S("pi")}, {"g", S("x%")}, {"x", F(-1.0)}, {"order", S("g(f(x))")}},
     "!Value:the composition is not defined at x = -1: unknown name 'pi'", nullptr},
    {"composite_function_value", {{"f", S("x")}, {"g", S("x")}, {"x", F(INFINITY)}, {"order", S("f(g(x))")}},
     "!Value:the composition is not defined at x = inf: x must be a finite number", nullptr},

    {"piecewise_evaluate", {{"e1", S("2x + 1")}, {"left_rel", S("<")}, {"c", F(2.0)}, {"e2", S("x^2 - 1")}, {"x", F(3.0)}},
     "{'value': 8.0, 'piece': 2.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("2x + 1")}, {"left_rel", S("<")}, {"c", F(2.0)}, {"e2", S("x^2 - 1")}, {"x", F(2.0)}},
     "{'value': 3.0, 'piece': 2.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("2x + 1")}, {"left_rel", S("<")}, {"c", F(2.0)}, {"e2", S("x^2 - 1")}, {"x", F(4.0)}},
     "{'value': 15.0, 'piece': 2.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("3 - x")}, {"left_rel", S("<=")}, {"c", F(0.0)}, {"e2", S("x^2 + 4")}, {"x", F(0.0)}},
     "{'value': 3.0, 'piece': 1.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("3 - x")}, {"left_rel", S("<=")}, {"c", F(0.0)}, {"e2", S("x^2 + 4")}, {"x", F(-0.0)}},
     "{'value': 3.0, 'piece': 1.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("3 - x")}, {"left_rel", S("<=")}, {"c", F(0.0)}, {"e2", S("x^2 + 4")}, {"x", F(1.0)}},
     "{'value': 5.0, 'piece': 2.0}", "0.0"},
    {"piecewise_evaluate", {{"e1", S("x/3")}, {"left_rel", S("<")}, {"c", F(0.0)}, {"e2", S("%")}, {"x", F(-1.0)}},
     "{'value': -0.3333333333333333, 'piece': 1.0}", "0.0"},  // the other piece is never read
    {"piecewise_evaluate", {{"e1", S("1/(x - 2)")}, {"left_rel", S("<=")}, {"c", F(2.0)}, {"e2", S("x")}, {"x", F(2.0)}},
     "!Value:f(2) is not defined: division by zero", nullptr},
    {"piecewise_evaluate", {{"e1", S("x")}, {"left_rel", S(">")}, {"c", F(2.0)}, {"e2", S("x")}, {"x", F(2.0)}},
     "!Value:the first piece must be for x < c or x <= c", nullptr},
    {"piecewise_evaluate", {{"e1", S("x")}, {"left_rel", S("<")}, {"c", F(NAN)}, {"e2", S("x")}, {"x", F(NAN)}},
     "!Value:c must be a finite number", nullptr},
    {"piecewise_evaluate", {{"e1", S("x")}, {"left_rel", S("=<")}, {"c", F(0.0)}, {"e2", S("x")}, {"x", F(INFINITY)}},
     "!Value:x must be a finite number", nullptr},  // finiteness before the relation, without the prefix
};

// Answers that are wrong, incomplete or undefined: the checks measure them.
const JudgedAnswer kJudged[] = {
#include "functions_judged.inc"
};

// Each output within 1e-14 of the mathematics; the check, given the mathematics' outputs, finds
// their residual to within 1e-15 + 1e-13 of it (right answers leave a few 1e-17, an answer
// wrong by a relative 1e-13 misses by more); and the procedure's own answer passes or fails the
// check as the mathematics' does.
void expect_math_case(const MathCase& c) {
  // Every failure inside this helper, including failed ASSERTs, is reported together with the
  // case's key and inputs and, when present, its rule of difference.
  SCOPED_TRACE(describe(c.key, c.inputs) + (c.differs ? std::string("\n") + c.differs : ""));
  const NativeRow* r = find_row(c.key);
  ASSERT_NE(r, nullptr) << c.key;
  // The procedure gets the row's defaults through call_args, but the check further down is given
  // dict_from(c.inputs) alone, so it never sees those defaults.
  PyResult out = r->proc(call_args(*r, c.inputs));
  // For a refusal the whole outcome text must equal "!Value:" followed by the refusal, and nothing
  // else about the case is tested.
  if (c.refusal) {
    EXPECT_EQ(outcome_text(out), std::string("!Value:") + c.refusal);
    return;
  }
  // ASSERT returns from this helper only, so one failing case does not stop the loop in the
  // calling test from trying the rest.
  ASSERT_TRUE(out) << out.error().debug();
  const std::string expected = value_repr(dict_from(c.outputs));
  // The repr of the procedure's result and the repr of the mathematics' outputs must agree within
  // 1e-14, key by key.
  EXPECT_TRUE(reprs_agree(value_repr(*out), expected, 1e-14)) << value_repr(*out) << "\nthe mathematics: " << expected;
  // strtod also reads the texts "nan" and "inf", so a residual stored as either becomes NaN or
  // infinity here and is routed to the exact text comparison below.
  const double residual = std::strtod(c.residual, nullptr);
  const std::string at_expected = residual_text_of(r->check(dict_from(c.inputs), dict_from(c.outputs)));
  // A numeric tolerance cannot work for these values: any comparison with NaN is false. So the
  // check's residual text must match exactly.
  if (std::isnan(residual) || std::isinf(residual)) {
    EXPECT_EQ(at_expected, c.residual);
  } else {
    // The allowance grows with the residual. For a residual of 0.0 it is 1e-15, for 1e-3 it is
    // 1e-15 + 1e-16, and for 1.0 it is about 1e-13.
    EXPECT_LE(std::fabs(std::strtod(at_expected.c_str(), nullptr) - residual), 1e-15 + 1e-13 * residual)
        << at_expected;
  }
  // The residual of the procedure's own answer, re-read from its text. If that text is "nan",
  // strtod gives NaN, and NaN <= 1e-9 is false, so it counts as failing.
  const double own = std::strtod(residual_text_of(r->check(dict_from(c.inputs), *out)).c_str(), nullptr);
  // Only pass or fail at the 1e-9 threshold must match: a right mathematics must let the
  // procedure's answer pass, and a wrong one must make it fail. The size of the residual is not
  // compared.
  EXPECT_EQ(own <= 1e-9, residual <= 1e-9) << own;
}

// Unlike the math cases, both the outcome and the residual are compared as exact text, with no
// tolerance.
void expect_case(const ProcCase& c) {
  const NativeRow* r = find_row(c.key);
  ASSERT_NE(r, nullptr) << c.key;
  PyResult out = r->proc(call_args(*r, c.inputs));
  EXPECT_EQ(outcome_text(out), c.result) << describe(c.key, c.inputs);
  // A refusal carries no residual, and an error outcome has no value to give the check.
  if (!c.residual || !out) return;
  EXPECT_EQ(residual_text_of(r->check(dict_from(c.inputs), *out)), c.residual) << describe(c.key, c.inputs);
}

// Pins, for every listed capability, the order of its input slots and which of them have defaults,
// together with the repr each default builds.
TEST(FunctionRows, OneRowPerCapabilityWithItsInputsAndDefaults) {
  struct Slot {
    const char* symbol;
    // When null, the slot must have no make_default at all. Otherwise make_default must exist and
    // its value's repr must equal this text.
    const char* absent;  // repr of the default; null when required
  };
  // std::map visits keys in sorted order, not the order written here; each key is checked on its
  // own, so the order does not matter.
  const std::map<std::string, std::vector<Slot>> expected = {
      {"quadratic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"quadratic_discriminant", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"cubic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}}},
      {"quartic_roots", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}, {"e", nullptr}}},
      {"evaluate_function", {{"expression", nullptr}, {"x", nullptr}}},
      {"composite_function_value", {{"f", nullptr}, {"g", nullptr}, {"x", nullptr}, {"order", nullptr}}},
      {"piecewise_evaluate", {{"e1", nullptr}, {"left_rel", nullptr}, {"c", nullptr}, {"e2", nullptr}, {"x", nullptr}}},
      {"line_intercepts", {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"inverse_linear_function", {{"a", nullptr}, {"b", nullptr}, {"y", "None"}}},
      {"graph_transformation_point",
       {{"x0", nullptr}, {"y0", nullptr}, {"A", "1.0"}, {"B", "1.0"}, {"h", "0.0"}, {"k", "0.0"}}},
      {"distance_point_to_line", {{"x0", nullptr}, {"y0", nullptr}, {"a", nullptr}, {"b", nullptr}, {"c", nullptr}}},
      {"domain_sqrt_over_linear",
       {{"a", nullptr}, {"b", nullptr}, {"c", nullptr}, {"d", nullptr}, {"root_in_denominator", "False"}}},
  };
  for (const auto& [key, slots] : expected) {
    const NativeRow* r = find_row(key);
    ASSERT_NE(r, nullptr) << key;
    // An ASSERT in the test body ends the whole test, so a size mismatch stops the check of every
    // key after it.
    ASSERT_EQ(r->inputs.size(), slots.size()) << key;
    for (size_t i = 0; i < slots.size(); ++i) {
      EXPECT_STREQ(r->inputs[i].symbol, slots[i].symbol) << key;
      if (!slots[i].absent) {
        EXPECT_EQ(r->inputs[i].make_default, nullptr) << key << " " << slots[i].symbol;
        continue;
      }
      // Asserted first because calling a null make_default on the next line would not be a test
      // failure but a crash.
      ASSERT_NE(r->inputs[i].make_default, nullptr) << key << " " << slots[i].symbol;
      EXPECT_EQ(value_repr(r->inputs[i].make_default()), slots[i].absent) << key << " " << slots[i].symbol;
    }
  }
}

// Every math case runs even after failures, because expect_math_case returns on its own ASSERTs.
TEST(FunctionCapabilities, ProceduresAndChecksAgreeWithTheMathematics) {
  for (const MathCase& c : kCases) expect_math_case(c);
}

TEST(FunctionCapabilities, FormulasInX) {
  for (const ProcCase& c : kFormulaCases) expect_case(c);
}

// Each judged answer goes to the shared helper with the row found by its key and the output
// tolerance 1e-14.
TEST(FunctionCapabilities, ChecksJudgeOtherAnswers) {
  for (const JudgedAnswer& c : kJudged) expect_judged(find_row(c.key), c, 1e-14);
}

TEST(FunctionCapabilities, RootOrderRealFirstThenByRealPartAndImaginaryDescending) {
  // The same 1e-12 that order_roots is expected to use: an imaginary part up to tol times the size
  // of the root counts as real.
  const double tol = 1e-12;
  struct Case {
    ValueVec roots;
    const char* ordered;
  } cases[] = {
      // real parts 0.0 and -0.0 are equal at 12 places: the positive imaginary part comes first
      {{PyValue::complex(-0.0, -1.0), PyValue::complex(0.0, 1.0), PyValue::complex(2.0, 0.0), PyValue::complex(-1.0, 1e-13)},
       "[-1.0, 2.0, 1j, (-0-1j)]"},
      // the tolerance itself still counts as real; just above it does not
      {{PyValue::complex(1.0, tol), PyValue::complex(1.0, std::nextafter(tol, 1.0))}, "[1.0, (1+1.0000000000000002e-12j)]"},
      // the tolerance grows with |z|
      {{PyValue::complex(1e6, 1e-7), PyValue::complex(3.0, -1e-7)}, "[1000000.0, (3-1e-07j)]"},
      // real parts equal to 12 places are ordered by the imaginary part alone
      {{PyValue::complex(0.5 + 1e-14, -2.0), PyValue::complex(0.5, 1.0), PyValue::complex(0.4, -3.0)},
       "[(0.4-3j), (0.5+1j), (0.50000000000001-2j)]"},
  };
  // Tracing the first case: -1 + 1e-13j is within the tolerance, so it is real and becomes -1.0
  // ahead of 2.0. Then 0 + 1j and -0 - 1j have real parts that are equal at 12 places, so the
  // positive imaginary part comes first. Real roots print as floats and the others as complex.
  for (const Case& c : cases) {
    // The roots go in as one list value, and the whole ordered list's text is compared, so both
    // the order and the printing of real roots are fixed.
    PyResult r = fn::order_roots(PyValue::list(c.roots));
    EXPECT_EQ(outcome_text(r), c.ordered);
  }
}

// The root search raises the thread's working precision and gives it back on every way out.
TEST(FunctionCapabilities, RootSearchRestoresTheWorkingPrecision) {
  const NativeRow* cubic = find_row("cubic_roots");
  ASSERT_NE(cubic, nullptr);
  // The thread's working precision before any call, so each way out of the procedure can be
  // compared against it.
  const uint64_t before = mp_prec();
  // The second call has a = 0 and is refused. The third is (x - 1)^3, a triple root, where the
  // search is expected not to converge.
  const std::vector<ValueVec> calls = {
      {F(1.0), F(-6.0), F(11.0), F(-6.0)},  // answers
      {F(0.0), F(1.0), F(1.0), F(1.0)},     // refused
      {F(1.0), F(-3.0), F(3.0), F(-1.0)},   // no convergence
  };
  for (const ValueVec& args : calls) {
    PyResult r = cubic->proc(args);
    // The outcome text is printed only to tell which of the three ways out changed the precision.
    EXPECT_EQ(mp_prec(), before) << outcome_text(r);
  }
  // With a nonstandard precision set beforehand, the procedure must give back exactly that value,
  // not a fixed default. Its answer must stay the same.
  mp_set_prec(200);
  PyResult r = cubic->proc(calls[0]);
  EXPECT_EQ(mp_prec(), 200u);
  EXPECT_EQ(outcome_text(r), "{'x1': 1.0, 'x2': 2.0, 'x3': 3.0}");
  // Restored so that later tests on this thread start from the precision they found.
  mp_set_prec(before);
}

// ---- through the dispatcher and the solve entry ----

ArgMap arg_map(const Named& given) {
  // Converts test inputs into dispatcher arguments. Booleans and strings keep their kind, and
  // every other value is passed as a number through as_float.
  ArgMap m;
  for (const auto& [k, v] : given) {
    if (v.is(ValueKind::Bool))
      m.emplace(k, ArgValue::boolean(v.as_bool()));
    else if (v.is(ValueKind::Str))
      m.emplace(k, ArgValue::text(v.text()));
    else
      m.emplace(k, ArgValue::number(v.as_float()));
  }
  return m;
}

// Through the dispatcher, omitted inputs take the row's defaults. With only x0 and y0 given, A = B
// = 1 and h = k = 0 leave the point where it is. With y left out, the inverse function has no
// 'value' entry, while y = 0 adds value = 0.25 * 0 + 1.5 = 1.5.
TEST(FunctionDispatch, DefaultsReachTheProcedureButNotTheCheck) {
  struct Case {
    const char* key;
    Named given;
    std::vector<std::pair<const char*, const char*>> entries;  // name, JSON text
  } cases[] = {
      {"graph_transformation_point", {{"x0", F(2.5)}, {"y0", F(-1.5)}}, {{"x_new", "2.5"}, {"y_new", "-1.5"}}},
      {"graph_transformation_point", {{"x0", F(2.0)}, {"y0", F(5.0)}, {"k", F(1.0)}}, {{"x_new", "2.0"}, {"y_new", "6.0"}}},
      {"inverse_linear_function", {{"a", F(4.0)}, {"b", F(-6.0)}}, {{"inv_slope", "0.25"}, {"inv_intercept", "1.5"}}},
      {"inverse_linear_function",
       {{"a", F(4.0)}, {"b", F(-6.0)}, {"y", F(0.0)}},
       {{"inv_slope", "0.25"}, {"inv_intercept", "1.5"}, {"value", "1.5"}}},
      {"domain_sqrt_over_linear",
       {{"a", F(-1.0)}, {"b", F(5.0)}, {"c", F(1.0)}, {"d", F(-5.0)}},
       {{"boundary", "5.0"}, {"side", "\"<=\""}, {"excluded", "5.0"}, {"domain", "\"(-inf, 5)\""}}},
      {"domain_sqrt_over_linear",
       {{"a", F(2.0)}, {"b", F(-4.0)}, {"c", F(0.0)}, {"d", F(1.0)}},
       {{"boundary", "2.0"}, {"side", "\">=\""}, {"excluded", "null"}, {"domain", "\"[2, inf)\""}}},
  };
  for (const Case& c : cases) {
    NativeOutcome o = dispatch_native(c.key, arg_map(c.given));
    // Any other alternative of the outcome variant means the dispatcher did not return a checked
    // answer, so the remaining comparisons for this case cannot run.
    ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(o.v)) << describe(c.key, c.given);
    const auto& checked = std::get<NativeOutcome::Checked>(o.v);
    ASSERT_EQ(checked.entries.size(), c.entries.size()) << describe(c.key, c.given);
    for (size_t i = 0; i < c.entries.size(); ++i) {
      // Entries are compared by position, so the order of the symbols is part of what is pinned,
      // along with each value's JSON text; for example, a missing excluded value dumps as null.
      EXPECT_EQ(checked.entries[i].symbol, c.entries[i].first) << describe(c.key, c.given);
      EXPECT_EQ(checked.entries[i].value.dump(), c.entries[i].second) << describe(c.key, c.given);
    }
    // Each of these answers must leave the check with a residual of exactly zero, not just a small
    // one.
    EXPECT_EQ(checked.residual, 0.0) << describe(c.key, c.given);
  }
}

// Builds the solve entry's input pairs in the given order: strings as text, booleans as JSON
// booleans, and everything else as a float.
Outcome solve_with(const char* key, const Named& given) {
  InputPairs pairs;
  for (const auto& [k, v] : given) {
    if (v.is(ValueKind::Str))
      pairs.emplace_back(k, InputValue::text(v.text()));
    else if (v.is(ValueKind::Bool))
      pairs.emplace_back(k, InputValue::json(Json::boolean(v.as_bool())));
    else
      pairs.emplace_back(k, InputValue::flt(v.as_float()));
  }
  Outcome out;
  // Runs the full solve path against the native table, with no value for its last, optional
  // parameter, and returns whatever the solve wrote into the outcome.
  solve(out, native_table(), key, pairs, std::nullopt);
  return out;
}

// The documented questions that are not answered, with the inputs their questions state.
TEST(FunctionPackage, DocumentedRefusalsGiveTheirOutcome) {
  struct Case {
    const char* question;
    const char* key;
    Named given;
    const char* outcome;
    const char* message;  // null: not compared
  } cases[] = {
      {"If f(x) = 1/x and g(x) = x - 2, find f(g(2)).", "composite_function_value",
       {{"f", S("1/x")}, {"g", S("x - 2")}, {"x", F(2.0)}, {"order", S("f(g(x))")}}, "INVALID_INPUT",
       "Value of a composite function: the composition is not defined at x = 2: division by zero."},
      {"Solve the cubic with a = 0, b = 1, c = 2, d = 1.", "cubic_roots",
       {{"a", F(0.0)}, {"b", F(1.0)}, {"c", F(2.0)}, {"d", F(1.0)}}, "INVALID_INPUT",
       "Roots of a cubic equation: a must not be 0: with a = 0 the equation has a lower degree."},
      {"Solve the cubic with a = 1, b = 2.", "cubic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT", nullptr},
      {"Find f(3) when f(x) = (x + 1)/(x - 3).", "evaluate_function",
       {{"expression", S("(x + 1)/(x - 3)")}, {"x", F(3.0)}}, "INVALID_INPUT",
       "Evaluate a function at a number: f(3) is not defined: division by zero."},
      {"Find the intercepts of the line y = 5.", "line_intercepts", {{"a", F(0.0)}, {"b", F(1.0)}, {"c", F(5.0)}},
       "INVALID_INPUT",
       "Intercepts and slope of a line: a and b must both be nonzero (otherwise the line is parallel to an axis and "
       "misses one of them)."},
      {"Solve the quadratic with a = 0, b = 2, c = 1.", "quadratic_roots", {{"a", F(0.0)}, {"b", F(2.0)}, {"c", F(1.0)}},
       "INVALID_INPUT",
       "Roots of a quadratic equation: a must not be 0: with a = 0 the equation is linear, not quadratic."},
      {"Solve the quadratic with a = 1, b = 2.", "quadratic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT",
       nullptr},
      {"Solve the quartic with a = 1, b = 2.", "quartic_roots", {{"a", F(1.0)}, {"b", F(2.0)}}, "NEEDS_INPUT", nullptr},
  };
  const Pack& pack = native_table();
  for (const Case& c : cases) {
    const Json* form = nullptr;
    // A linear scan in which the last form with the same question text wins. Every form must have
    // a "q" field, since find's result is dereferenced directly.
    for (const Json& f : pack.forms)
      if (f.find("q")->text() == c.question) form = &f;
    ASSERT_NE(form, nullptr) << c.question;
    // The documented outcome and the live outcome are each compared with the expected one, so a
    // change to either the documentation or the code shows up here.
    EXPECT_EQ(form->find("outcome")->text(), c.outcome) << c.question;
    Outcome out = solve_with(c.key, c.given);
    EXPECT_EQ(out.outcome, c.outcome) << c.question << ": " << out.message;
    // Messages are compared only where one is given; the NEEDS_INPUT cases leave it null.
    if (c.message) {
      EXPECT_EQ(out.message, c.message) << c.question;
    }
    // A refused or unanswered question must not carry partial values.
    EXPECT_TRUE(out.values.empty()) << c.question;
  }
}

// An undefined root is withheld, not shown as solved.
TEST(FunctionPackage, UndefinedRootsAreWithheld) {
  // All three coefficients are 1e200, a scaled x^2 + x + 1 = 0. The solve is expected to end in
  // INTERNAL_ERROR with the checks' fixed message, so the failed answer is reported and not shown.
  Outcome out = solve_with("quadratic_roots", {{"a", F(1e200)}, {"b", F(1e200)}, {"c", F(1e200)}});
  EXPECT_EQ(out.outcome, "INTERNAL_ERROR");
  EXPECT_EQ(out.message, "I computed a value but it did not pass the checks, so I am not showing it.");
}

}  // namespace
}  // namespace corvane
