// Algebra capabilities: procedures with their checks, the shared routines and
// the check bodies on answers that are wrong on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

// GCC 12 with the sanitizers reports a false maybe-uninitialized in the move of
// the input variant when its constructors are emitted out of line here.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "case_helpers.hpp"
#include "corvane/algebra.hpp"
#include "corvane/lib.hpp"
#include "qz/solve/boundary.hpp"
#include "qz/solve/entry.hpp"
#pragma GCC diagnostic pop

namespace corvane {
namespace {

using namespace qz;

// Infinity and NaN feed the refusal cases. kNaN also serves as an expected residual:
// expect_residual and run_bodies test it with isnan, because NaN never compares equal.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Expected residual: any value that passes (at most 1e-9).
constexpr double kPasses = -1.0;
// Expected residual: any value that does not pass (above 1e-9 or NaN).
constexpr double kFails = -2.0;

// One-letter builders for the harness's input values. N makes a number, Z an integer, T text, V a
// vector of doubles and M a matrix. The cases use them so that each argument map stays on one
// line.
ArgValue N(double x) { return ArgValue::number(x); }
ArgValue Z(int64_t i) { return ArgValue::integer(i); }
ArgValue T(const char* s) { return ArgValue::text(s); }
ArgValue V(std::vector<double> xs) { return ArgValue::vector(std::move(xs)); }
ArgValue M(Matrix rows) { return ArgValue::matrix(std::move(rows)); }

// Finds a capability row by a linear scan of native_rows(), comparing each row's key with the
// requested one. A key that is not found records a non-fatal failure and returns the first row, so
// callers still get a valid reference.
const NativeRow& row_of(const std::string& key) {
  for (const NativeRow& r : native_rows())
    if (key == r.key) return r;
  ADD_FAILURE() << "no row " << key;
  return native_rows().front();
}

// One procedure run. The test reads it as a success when the procedure returns a value, and as a
// refusal when the procedure returns an error.
struct Case {
  // Keyed by input symbol. run_cases looks each of the row's inputs up here, so every symbol the
  // row declares must be present.
  ArgMap args;
  // The procedure's result as the runtime writes it, or the refusal text.
  std::string expected;
  // kPasses is the default, so a case that states no residual only needs to pass the 1e-9
  // threshold, not match an exact value.
  double residual = kPasses;  // exact, kPasses or kFails; ignored for refusals
};

// The two sentinels are negative and are tested first, so they are never compared exactly. Any
// other expectation is matched exactly, or with isnan when the expectation is NaN.
void expect_residual(double got, double want) {
  if (want == kPasses) {
    EXPECT_LE(got, 1e-9);
  } else if (want == kFails) {
    // Written as !(got <= 1e-9) rather than got > 1e-9, so a NaN residual counts as failing. Every
    // comparison with NaN is false.
    EXPECT_FALSE(got <= 1e-9) << got;
  } else if (std::isnan(want)) {
    // EXPECT_EQ cannot match NaN, because NaN != NaN. A NaN expectation therefore only asks that
    // the residual be NaN too.
    EXPECT_TRUE(std::isnan(got)) << got;
  } else {
    EXPECT_EQ(got, want);
  }
}

// Runs the procedure with the inputs in call order and then its check through the harness.
void run_cases(const std::string& key, const std::vector<Case>& cases) {
  // The row supplies the input order, the procedure and the check. All three come from the same
  // entry, so the check always judges the same procedure's output.
  const NativeRow& row = row_of(key);
  for (const Case& c : cases) {
    // The trace text is built before any assertion. If a later input is missing, the failure
    // message still shows the inputs that were found.
    std::string shown;
    for (const InputSlot& slot : row.inputs) {
      auto it = c.args.find(slot.symbol);
      if (it != c.args.end()) shown += std::string(slot.symbol) + "=" + value_repr(value_from_input(it->second)) + " ";
    }
    SCOPED_TRACE(key + " " + shown);
    ValueVec values;
    // Values are pushed in the row's declared input order, not in the map's order, because the
    // procedure takes them positionally.
    for (const InputSlot& slot : row.inputs) {
      auto it = c.args.find(slot.symbol);
      // ASSERT returns from run_cases itself, so a case with a missing input also stops every case
      // after it.
      ASSERT_NE(it, c.args.end()) << slot.symbol;
      values.push_back(value_from_input(it->second));
    }
    // The procedure is called directly, without the input reader. Non-finite numbers therefore
    // reach it and must be refused by the procedure itself.
    PyResult result = row.proc(values);
    // A refusal must be a Value error whose message equals expected. Its residual field is never
    // looked at.
    if (!result) {
      EXPECT_EQ(result.error().kind, ErrorKind::Value);
      EXPECT_EQ(result.error().message, c.expected);
      continue;
    }
    // The answer's printed form is compared before the check runs. run_check takes ownership of
    // the result, so this is the last point where it can be read.
    EXPECT_EQ(value_repr(*result), c.expected);
    // The check receives the original argument map with the procedure's own result, so it judges
    // the answer against the inputs as written.
    NativeOutcome o = run_check(std::move(result), c.args, row.check);
    // Every non-refused case in these tables must reach a residual. A NoAnswer outcome here fails
    // the test.
    ASSERT_TRUE(std::holds_alternative<NativeOutcome::Checked>(o.v));
    expect_residual(std::get<NativeOutcome::Checked>(o.v).residual, c.residual);
  }
}

// The first case traces as |2x + 3| < 7, so -7 < 2x + 3 < 7 and -5 < x < 2. With a = -2 the bounds
// come out as -2 < x < 5 and stay ordered low to high.
TEST(AlgebraCapabilities, AbsoluteValueLinearInequality) {
  const char* zero_a = "a must not be 0 (no x inside the absolute value)";
  const char* bad_c = "c must be positive (with c <= 0 the solution set is empty, a point or every x)";
  // Both 0 and -0.0 for a give the zero_a text. The case with a = 0 and c = 0 also gives zero_a,
  // so a is checked before c. NaN a with infinite b reports a, so finiteness is checked in input
  // order.
  run_cases("abs_linear_inequality", {
      {{{"a", N(2)}, {"b", N(3)}, {"c", N(7)}, {"rel", T("<")}},
       "{'lower': -5.0, 'upper': 2.0, 'region': 'between', 'solution': '-5 < x < 2'}", 0.0},
      {{{"a", N(3)}, {"b", N(-1)}, {"c", N(5)}, {"rel", T(">=")}},
       "{'lower': -1.3333333333333333, 'upper': 2.0, 'region': 'outside', 'solution': 'x <= -1.333333333 or x >= 2'}"},
      {{{"a", N(-2)}, {"b", N(3)}, {"c", N(7)}, {"rel", T("<")}},
       "{'lower': -2.0, 'upper': 5.0, 'region': 'between', 'solution': '-2 < x < 5'}"},
      {{{"a", N(0.5)}, {"b", N(0)}, {"c", N(0.25)}, {"rel", T(">")}},
       "{'lower': -0.5, 'upper': 0.5, 'region': 'outside', 'solution': 'x < -0.5 or x > 0.5'}"},
      {{{"a", N(0.1)}, {"b", N(0.2)}, {"c", N(0.3)}, {"rel", T(">")}},
       "{'lower': -5.0, 'upper': 0.9999999999999998, 'region': 'outside', 'solution': 'x < -5 or x > 1'}"},
      {{{"a", N(1)}, {"b", N(4)}, {"c", N(5)}, {"rel", T("<=")}},
       "{'lower': -9.0, 'upper': 1.0, 'region': 'between', 'solution': '-9 <= x <= 1'}"},
      // Both pieces round to -1e20: the check withholds the answer.
      {{{"a", N(1)}, {"b", N(1e20)}, {"c", N(1)}, {"rel", T("<")}},
       "{'lower': -1e+20, 'upper': -1e+20, 'region': 'between', 'solution': '-1e+20 < x < -1e+20'}", 2.0},
      {{{"a", N(0)}, {"b", N(3)}, {"c", N(7)}, {"rel", T("<")}}, zero_a},
      {{{"a", N(-0.0)}, {"b", N(3)}, {"c", N(7)}, {"rel", T("<")}}, zero_a},
      {{{"a", N(1)}, {"b", N(4)}, {"c", N(0)}, {"rel", T("<=")}}, bad_c},
      {{{"a", N(1)}, {"b", N(4)}, {"c", N(-2)}, {"rel", T(">")}}, bad_c},
      {{{"a", N(0)}, {"b", N(4)}, {"c", N(0)}, {"rel", T("<")}}, zero_a},
      {{{"a", N(kNaN)}, {"b", N(kInf)}, {"c", N(1)}, {"rel", T("<")}}, "a must be a finite number"},
      {{{"a", N(1)}, {"b", N(2)}, {"c", N(-kInf)}, {"rel", T("<")}}, "c must be a finite number"},
  });
}

// The first case is x^2 - 5x + 6 < 0, with roots 2 and 3, so the solution lies between them. With
// a = -1 the case -x^2 + 4 > 0 is also between, because a negative leading coefficient flips which
// region the relation picks.
TEST(AlgebraCapabilities, QuadraticInequality) {
  const char* no_roots = "refused: the quadratic has no two distinct real roots (this capability answers that case only)";
  // A double root (1, 2, 1) is refused like the case with no real roots. With a = 0 and b = 0, the
  // a refusal wins over the root test.
  run_cases("quadratic_inequality", {
      {{{"a", N(1)}, {"b", N(-5)}, {"c", N(6)}, {"rel", T("<")}},
       "{'r1': 2.0, 'r2': 3.0, 'region': 'between', 'solution': '2 < x < 3'}", 0.0},
      {{{"a", N(2)}, {"b", N(-1)}, {"c", N(-3)}, {"rel", T(">=")}},
       "{'r1': -1.0, 'r2': 1.5, 'region': 'outside', 'solution': 'x <= -1 or x >= 1.5'}"},
      {{{"a", N(-1)}, {"b", N(0)}, {"c", N(4)}, {"rel", T(">")}},
       "{'r1': -2.0, 'r2': 2.0, 'region': 'between', 'solution': '-2 < x < 2'}"},
      {{{"a", N(-2)}, {"b", N(1)}, {"c", N(1)}, {"rel", T("<")}},
       "{'r1': -0.5, 'r2': 1.0, 'region': 'outside', 'solution': 'x < -0.5 or x > 1'}"},
      {{{"a", N(1)}, {"b", N(-6)}, {"c", N(6)}, {"rel", T("<")}},
       "{'r1': 1.2679491924311228, 'r2': 4.732050807568877, 'region': 'between', "
       "'solution': '1.267949192 < x < 4.732050808'}"},
      {{{"a", N(1)}, {"b", N(0)}, {"c", N(-2)}, {"rel", T("<=")}},
       "{'r1': -1.4142135623730951, 'r2': 1.414213562373095, 'region': 'between', "
       "'solution': '-1.414213562 <= x <= 1.414213562'}"},
      {{{"a", N(1e-8)}, {"b", N(1)}, {"c", N(1e-8)}, {"rel", T(">")}},
       "{'r1': -99999999.99999999, 'r2': -1.0000000000000002e-08, 'region': 'outside', "
       "'solution': 'x < -100000000 or x > -1e-08'}"},
      {{{"a", N(1)}, {"b", N(0)}, {"c", N(1)}, {"rel", T("<")}}, no_roots},
      {{{"a", N(1)}, {"b", N(2)}, {"c", N(1)}, {"rel", T("<")}}, no_roots},
      {{{"a", N(0)}, {"b", N(0)}, {"c", N(1)}, {"rel", T("<")}}, "a must not be 0 (not a quadratic)"},
      {{{"a", N(1)}, {"b", N(kNaN)}, {"c", N(1)}, {"rel", T("<")}}, "b must be a finite number"},
  });
}

// The first case traces to x = 1, y = 2, z = 3, because 1 + 2 + 3 = 6, 2 - 2 + 3 = 3 and 1 + 4 - 3
// = 2. The answers print as exact wholes even when the coefficients are 0.1 or a pivot is 1e-20.
TEST(AlgebraCapabilities, LinearSystem3x3) {
  const char* shape = "the augmented matrix must have 3 rows of 4 numbers (a, b, c | d)";
  const char* singular = "the system has no unique solution (its determinant is 0)";
  // A matrix with zeros in the leading positions is still solved, so rows are exchanged rather
  // than refused. An infinite entry is refused with the exact-fraction converter's own message.
  run_cases("linear_system_3x3", {
      {{{"augmented", M({{1, 1, 1, 6}, {2, -1, 1, 3}, {1, 2, -1, 2}})}}, "{'x': 1.0, 'y': 2.0, 'z': 3.0}", 0.0},
      {{{"augmented", M({{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}})}}, "{'x': 2.0, 'y': 3.0, 'z': -1.0}", 0.0},
      {{{"augmented", M({{0, 1, 1, 2}, {1, 0, 1, 2}, {1, 1, 0, 2}})}}, "{'x': 1.0, 'y': 1.0, 'z': 1.0}"},
      {{{"augmented", M({{0, 1, 1, 3}, {1, 0, 1, 2}, {1, 1, 0, 1}})}}, "{'x': 0.0, 'y': 1.0, 'z': 2.0}"},
      {{{"augmented", M({{0, 0, 1, 1}, {0, 1, 0, 2}, {1, 0, 0, 3}})}}, "{'x': 3.0, 'y': 2.0, 'z': 1.0}"},
      {{{"augmented", M({{0.1, 0, 0, 0.3}, {0, 1, 0, 0}, {0, 0, 1, 0}})}}, "{'x': 3.0, 'y': 0.0, 'z': 0.0}"},
      {{{"augmented", M({{0.1, 0.2, 0.3, 1.4}, {1, 1, 1, 6}, {1, -1, 2, 5}})}}, "{'x': 1.0, 'y': 2.0, 'z': 3.0}"},
      {{{"augmented", M({{3, 0, 0, 1}, {0, 3, 0, 2}, {0, 0, 7, 1}})}},
       "{'x': 0.3333333333333333, 'y': 0.6666666666666666, 'z': 0.14285714285714285}"},
      {{{"augmented", M({{1e-20, 1, 0, 1}, {1, 1, 0, 2}, {0, 0, 1, 3}})}}, "{'x': 1.0, 'y': 1.0, 'z': 3.0}"},
      {{{"augmented", M({{1, 1, 1, 1}, {2, 2, 2, 2}, {1, -1, 0, 0}})}}, singular},
      {{{"augmented", M({{1, 2, 3, 4}, {2, 4, 6, 9}, {0, 0, 1, 1}})}}, singular},
      {{{"augmented", M({{1, 1, 1, 6}, {2, -1, 1, 3}})}}, shape},
      {{{"augmented", M({{1, 1, 1, 6}, {2, -1, 1, 3}, {1, 2, -1, 2}, {1, 1, 1, 6}})}}, shape},
      {{{"augmented", M({{1, 1, 1}, {2, -1, 1}, {1, 2, -1}})}}, shape},
      {{{"augmented", M({{1, 1, 1, 6}, {2, -1, 1, kInf}, {1, 2, -1, 2}})}}, "Invalid literal for Fraction: 'inf'"},
  });
}

// The inputs read as sqrt(a x + b) = c x + d. For (2, 3, 1, 0), squaring gives x = 3 or x = -1.
// Then sqrt(9) = 3 keeps 3, while sqrt(1) = 1 differs from -1, which makes -1 extraneous.
TEST(AlgebraCapabilities, RadicalEquation) {
  const char* zero_a = "a must not be 0 (no x under the root)";
  // Builds the argument map for the four coefficients in order, so each case reads as one call.
  auto abcd = [](double a, double b, double c, double d) {
    return ArgMap{{"a", N(a)}, {"b", N(b)}, {"c", N(c)}, {"d", N(d)}};
  };
  // The count comes back as a float, such as 1.0, and counts only the kept solutions. Extraneous
  // candidates are listed apart and add nothing to the count.
  run_cases("radical_equation", {
      {abcd(2, 3, 1, 0), "{'count': 1.0, 'solutions': [3.0], 'extraneous': [-1.0]}", 0.0},
      {abcd(1, 7, 1, -5), "{'count': 1.0, 'solutions': [9.0], 'extraneous': [2.0]}", 0.0},
      {abcd(1, -1, 1, -1), "{'count': 2.0, 'solutions': [1.0, 2.0], 'extraneous': []}", 0.0},
      {abcd(1, 0, -1, 0), "{'count': 1.0, 'solutions': [0.0], 'extraneous': [1.0]}", 0.0},
      {abcd(1, 4, 0, -2), "{'count': 0.0, 'solutions': [], 'extraneous': [0.0]}", 0.0},
      {abcd(1, -4, 0, 3), "{'count': 1.0, 'solutions': [13.0], 'extraneous': []}", 0.0},
      {abcd(1, 1, 1, 0), "{'count': 1.0, 'solutions': [1.618033988749895], 'extraneous': [-0.6180339887498948]}"},
      {abcd(1, 0, 1, -1), "{'count': 1.0, 'solutions': [2.618033988749895], 'extraneous': [0.38196601125010515]}"},
      {abcd(1, 1, 1, 2), "{'count': 0.0, 'solutions': [], 'extraneous': []}", 0.0},
      {abcd(1, -2, 1, -1), "{'count': 0.0, 'solutions': [], 'extraneous': []}", 0.0},
      {abcd(1, 0, 1, 1), "{'count': 0.0, 'solutions': [], 'extraneous': []}", 0.0},
      {abcd(1, 8, 1, -5), "{'count': 1.0, 'solutions': [9.140054944640259], 'extraneous': [1.859945055359741]}"},
      {abcd(1, 0, 0.5, 0.5), "{'count': 1.0, 'solutions': [1.0], 'extraneous': []}", 0.0},
      {abcd(0.1, 0.2, 0.3, 0.4),
       "{'count': 1.0, 'solutions': [0.24661605081032079], 'extraneous': [-1.8021716063658766]}"},
      // A double root in exact arithmetic, which the check counts in the numbers as written
      // (its float coefficients see no root).
      {abcd(1, 0, 0.1, 2.5), "{'count': 1.0, 'solutions': [25.0], 'extraneous': []}", 0.0},
      {abcd(0, 1, 1, 1), zero_a},
      {abcd(-0.0, 1, 1, 1), zero_a},
      {abcd(1, 1, kNaN, 1), "c must be a finite number"},
      {abcd(kInf, 1, 1, kNaN), "a must be a finite number"},
      {abcd(0, kNaN, 1, 1), "b must be a finite number"},
  });
}

// The first case fits a / (x + b) = c / (x + d): 3 (14 - 4) = 2 (14 + 1) = 30, so x = 14. A
// candidate that zeroes x + b or x + d is refused as extraneous.
TEST(AlgebraCapabilities, RationalEquation) {
  const char* equal = "no unique solution (equal numerators: no solution or the same expression on both sides)";
  auto abcd = [](double a, double b, double c, double d) {
    return ArgMap{{"a", N(a)}, {"b", N(b)}, {"c", N(c)}, {"d", N(d)}};
  };
  // Builds the refusal text around the candidate's printed form. The -1.23457e+06 case shows that
  // the candidate is printed to six significant digits.
  auto extraneous = [](const char* x) {
    return std::string("no solution: the only candidate x = ") + x + " makes a denominator 0 (extraneous)";
  };
  // a equal to c is refused as equal numerators, whatever b and d are, as the two (2, 1, 2, d)
  // cases show.
  run_cases("rational_equation", {
      {abcd(3, 1, 2, -4), "{'x': 14.0}", 0.0},
      {abcd(5, -2, 3, 6), "{'x': -18.0}", 0.0},
      {abcd(5, -3, 3, 6), "{'x': -19.5}", 0.0},
      {abcd(1, 0.1, 3, 0.3), "{'x': 0.0}"},
      {abcd(2, 1, 2, 3), equal},
      {abcd(2, 1, 2, 1), equal},
      {abcd(0, 1, 4, -2), extraneous("-1")},
      {abcd(1, 0, 3, 0), extraneous("0")},
      {abcd(0, 1234567, 1, 0), extraneous("-1.23457e+06")},
      {abcd(1, 2.5, 3, 2.5), extraneous("-2.5")},
      {abcd(1, 1, kInf, 1), "c must be a finite number"},
  });
}

// The answer reads as g(px + q)(rx + s). For (6, 5, -6), (2x + 3)(3x - 2) = 6x^2 + 5x - 6. The
// factor with the smaller root comes first.
TEST(AlgebraCapabilities, FactorQuadraticOverTheIntegers) {
  const char* no_factors = "this quadratic does not factor over the integers (its discriminant is not a perfect square)";
  // Takes int64 inputs, so the coefficients enter as integers, not doubles.
  auto abc = [](int64_t a, int64_t b, int64_t c) { return ArgMap{{"a", Z(a)}, {"b", Z(b)}, {"c", Z(c)}}; };
  // A negative a moves the sign into g, keeping p and r positive, as in -1 and -4. A zero c gives
  // a bare (x) factor.
  run_cases("factor_quadratic_integer", {
      {abc(6, 5, -6), "{'g': 1.0, 'p': 2.0, 'q': 3.0, 'r': 3.0, 's': -2.0, 'factored': '(2x + 3)(3x - 2)'}", 0.0},
      {abc(4, 0, -9), "{'g': 1.0, 'p': 2.0, 'q': 3.0, 'r': 2.0, 's': -3.0, 'factored': '(2x + 3)(2x - 3)'}", 0.0},
      {abc(2, 0, -8), "{'g': 2.0, 'p': 1.0, 'q': 2.0, 'r': 1.0, 's': -2.0, 'factored': '2(x + 2)(x - 2)'}", 0.0},
      {abc(-1, 0, 4), "{'g': -1.0, 'p': 1.0, 'q': 2.0, 'r': 1.0, 's': -2.0, 'factored': '-(x + 2)(x - 2)'}", 0.0},
      {abc(-6, -5, 6), "{'g': -1.0, 'p': 2.0, 'q': 3.0, 'r': 3.0, 's': -2.0, 'factored': '-(2x + 3)(3x - 2)'}", 0.0},
      {abc(12, -2, -4), "{'g': 2.0, 'p': 2.0, 'q': 1.0, 'r': 3.0, 's': -2.0, 'factored': '2(2x + 1)(3x - 2)'}", 0.0},
      {abc(4, 4, 1), "{'g': 1.0, 'p': 2.0, 'q': 1.0, 'r': 2.0, 's': 1.0, 'factored': '(2x + 1)(2x + 1)'}", 0.0},
      {abc(-4, 8, -4), "{'g': -4.0, 'p': 1.0, 'q': -1.0, 'r': 1.0, 's': -1.0, 'factored': '-4(x - 1)(x - 1)'}", 0.0},
      {abc(1, 2, 0), "{'g': 1.0, 'p': 1.0, 'q': 2.0, 'r': 1.0, 's': 0.0, 'factored': '(x + 2)(x)'}", 0.0},
      {abc(1, -1, 0), "{'g': 1.0, 'p': 1.0, 'q': 0.0, 'r': 1.0, 's': -1.0, 'factored': '(x)(x - 1)'}", 0.0},
      {abc(3, 0, 0), "{'g': 3.0, 'p': 1.0, 'q': 0.0, 'r': 1.0, 's': 0.0, 'factored': '3(x)(x)'}", 0.0},
      {abc(-2, 0, 0), "{'g': -2.0, 'p': 1.0, 'q': 0.0, 'r': 1.0, 's': 0.0, 'factored': '-2(x)(x)'}", 0.0},
      {abc(1, 7, 12), "{'g': 1.0, 'p': 1.0, 'q': 4.0, 'r': 1.0, 's': 3.0, 'factored': '(x + 4)(x + 3)'}", 0.0},
      // Factors beyond 2^53: exact text, rounded numbers.
      {abc(1, 0, -(int64_t{1} << 62)),
       "{'g': 1.0, 'p': 1.0, 'q': 2147483648.0, 'r': 1.0, 's': -2147483648.0, "
       "'factored': '(x + 2147483648)(x - 2147483648)'}", 0.0},
      {abc(2, 3, 5), no_factors},
      {abc(1, 3, 1), no_factors},
      {abc(6, 6, -6), no_factors},
      {abc(0, 1, 1), "a must not be 0 (not a quadratic)"},
  });
}

// Splits (px + q) / ((x - r1)(x - r2)) into A/(x - r1) + B/(x - r2). For (5, 1, 1, -2): A = (5 +
// 1) / 3 = 2 and B = (-10 + 1) / -3 = 3.
TEST(AlgebraCapabilities, PartialFractionsOverLinearFactors) {
  const char* repeated = "the two linear factors must be different (repeated factors need another form)";
  auto pqr = [](double p, double q, double r1, double r2) {
    return ArgMap{{"p", N(p)}, {"q", N(q)}, {"r1", N(r1)}, {"r2", N(r2)}};
  };
  // 0.0 and -0.0 compare equal, so they are refused as a repeated factor.
  run_cases("partial_fractions_linear", {
      {pqr(5, 1, 1, -2), "{'A': 2.0, 'B': 3.0}", 0.0},
      {pqr(3, 5, -1, 2), "{'A': -0.6666666666666666, 'B': 3.6666666666666665}"},
      // Float rounding shows in the residual, well below the threshold.
      {pqr(4, 5, -1, 2), "{'A': -0.3333333333333333, 'B': 4.333333333333333}", 1.0248212535001446e-16},
      {pqr(3, 5, -1.3027756377319946, 2.302775637731995), "{'A': -0.30277563773199473, 'B': 3.302775637731995}"},
      // r1 - r2 overflows: A and B come out 0 and the check withholds them.
      {pqr(1, 1, 1e308, -1e308), "{'A': 0.0, 'B': 0.0}", 2.0},
      {pqr(2, 3, 4, 4), repeated},
      {pqr(2, 3, 0.0, -0.0), repeated},
      {pqr(kInf, 3, kNaN, 1), "p must be a finite number"},
      {pqr(1, 3, kNaN, 1), "r1 must be a finite number"},
      {pqr(1, 1, kInf, kInf), "r1 must be a finite number"},
  });
}

// Coefficients are listed from the highest degree down. For 2x^3 + 3x^2 - x + 5 divided by x^2 +
// 1, the quotient is 2x + 3 and the remainder is -3x + 2.
TEST(AlgebraCapabilities, PolynomialLongDivision) {
  auto div = [](std::vector<double> p, std::vector<double> d) {
    return ArgMap{{"dividend", V(std::move(p))}, {"divisor", V(std::move(d))}};
  };
  // Leading zeros in the divisor are skipped, so {0, 0, 2, 1} divides as 2x + 1. {0, 5} is refused
  // because it reduces to a constant.
  run_cases("polynomial_long_division", {
      {div({2, 3, -1, 5}, {1, 0, 1}), "{'quotient': [2.0, 3.0], 'remainder': [-3.0, 2.0]}", 0.0},
      {div({6, -5, 0, 4}, {2, -3}), "{'quotient': [3.0, 2.0, 3.0], 'remainder': [13.0]}", 0.0},
      {div({1, 0, 0, 0, -1}, {1, 1, 1}), "{'quotient': [1.0, -1.0, 0.0], 'remainder': [1.0, -1.0]}", 0.0},
      {div({1, 2, 1}, {1, 1}), "{'quotient': [1.0, 1.0], 'remainder': [0.0]}", 0.0},
      {div({5}, {1, 1}), "{'quotient': [0.0], 'remainder': [5.0]}", 0.0},
      {div({0, 0}, {1, 1}), "{'quotient': [0.0], 'remainder': [0.0]}", 0.0},
      {div({1, 2, 3}, {0, 0, 2, 1}), "{'quotient': [0.5, 0.75], 'remainder': [2.25]}", 0.0},
      {div({1, 0, 0}, {1, -0.1}), "{'quotient': [1.0, 0.1], 'remainder': [0.01]}"},
      {div({0.1, 0.2, 0.3}, {0.3, 0.1}),
       "{'quotient': [0.3333333333333333, 0.5555555555555556], 'remainder': [0.24444444444444444]}"},
      // Remainder coefficients that vanish are trimmed.
      {div({1, 0, -1, 0}, {1, 0, -1}), "{'quotient': [1.0, 0.0], 'remainder': [0.0]}", 0.0},
      {div({1, 0, 0}, {0, 0}), "the divisor must not be the zero polynomial"},
      {div({1, 0, 0}, {0, 5}), "the divisor must have degree at least 1"},
  });
}

// Divides by x - r. For x^3 - 6x^2 + 11x - 6 at r = 1, the quotient is 1, -5, 6 and the remainder
// is 0.
TEST(AlgebraCapabilities, SyntheticDivision) {
  auto syn = [](std::vector<double> p, double r) { return ArgMap{{"coefficients", V(std::move(p))}, {"r", N(r)}}; };
  // A leading zero is dropped before dividing: {0, 1, 2} at 0.5 acts as x + 2, which gives the
  // quotient [1] and the remainder 2.5.
  run_cases("synthetic_division", {
      {syn({1, -6, 11, -6}, 1), "{'quotient': [1.0, -5.0, 6.0], 'remainder': 0.0}", 0.0},
      {syn({1, 0, -3, 0, 2}, 3), "{'quotient': [1.0, 3.0, 6.0, 18.0], 'remainder': 56.0}", 0.0},
      {syn({2, 0, 3, -4}, -2), "{'quotient': [2.0, -4.0, 11.0], 'remainder': -26.0}", 0.0},
      {syn({2, 0, -5, 1}, 2), "{'quotient': [2.0, 4.0, 3.0], 'remainder': 7.0}", 0.0},
      {syn({0, 1, 2}, 0.5), "{'quotient': [1.0], 'remainder': 2.5}", 0.0},
      {syn({3, 0}, 0), "{'quotient': [3.0], 'remainder': 0.0}", 0.0},
      {syn({1, 0, 0}, 0.1), "{'quotient': [1.0, 0.1], 'remainder': 0.01}"},
      {syn({0, 5}, 1), "the dividend must have degree at least 1"},
      {syn({0, 0}, 1), "the dividend must have degree at least 1"},
      {syn({1, 2}, kNaN), "r must be a finite number"},
      {syn({0, 0}, kInf), "r must be a finite number"},
  });
}

// Roots are listed distinct and in ascending order. Each float has an exact text partner, such as
// 0.5 with '1/2'.
TEST(AlgebraCapabilities, RationalRoots) {
  auto co = [](std::vector<double> c) { return ArgMap{{"coefficients", V(std::move(c))}}; };
  const char* degree = "the polynomial must have degree at least 1";
  // A repeated root counts once, as in (x - 1)^2 and (x - 1)^3. Trailing zeros give the root 0.
  // 10^7 is the largest coefficient accepted, and 10000001 is refused.
  run_cases("rational_roots", {
      {co({2, -3, -11, 6}), "{'count': 3.0, 'roots': [-2.0, 0.5, 3.0], 'roots_exact': ['-2', '1/2', '3']}", 0.0},
      {co({1, 0, -7, 6}), "{'count': 3.0, 'roots': [-3.0, 1.0, 2.0], 'roots_exact': ['-3', '1', '2']}", 0.0},
      {co({1, 0, -2}), "{'count': 0.0, 'roots': [], 'roots_exact': []}", 0.0},
      {co({1, -2, 1}), "{'count': 1.0, 'roots': [1.0], 'roots_exact': ['1']}", 0.0},
      {co({3, 0, 0}), "{'count': 1.0, 'roots': [0.0], 'roots_exact': ['0']}", 0.0},
      {co({0, 0, 1, 0, 0}), "{'count': 1.0, 'roots': [0.0], 'roots_exact': ['0']}", 0.0},
      {co({4, 0, -1}), "{'count': 2.0, 'roots': [-0.5, 0.5], 'roots_exact': ['-1/2', '1/2']}", 0.0},
      {co({6, -1, -1}), "{'count': 2.0, 'roots': [-0.3333333333333333, 0.5], 'roots_exact': ['-1/3', '1/2']}", 0.0},
      {co({1, 0, -1, 0, 0}), "{'count': 3.0, 'roots': [-1.0, 0.0, 1.0], 'roots_exact': ['-1', '0', '1']}", 0.0},
      {co({1, -3, 3, -1}), "{'count': 1.0, 'roots': [1.0], 'roots_exact': ['1']}", 0.0},
      {co({10000000, 1}), "{'count': 1.0, 'roots': [-1e-07], 'roots_exact': ['-1/10000000']}", 0.0},
      {co({10000001, 1}), "coefficients are limited to 10^7 in size"},
      {co({0.5, 0, -2}), "the coefficients must be whole numbers"},
      {co({0, 5}), degree},
      {co({0, 0, 0}), degree},
  });
}

// The sum is a / (1 - r), so 8 with r = 0.5 gives 16. |r| = 1 in either sign is refused, as is
// 1.5.
TEST(AlgebraCapabilities, InfiniteGeometricSeries) {
  auto ar = [](double a, double r) { return ArgMap{{"a", N(a)}, {"r", N(r)}}; };
  const char* diverges = "the series diverges unless |r| < 1";
  // |8.999999999999998 * (1 - 0.3333333333333333) - 6| / 6, as the floats give it.
  const double thirds = std::fabs(8.999999999999998 * (1.0 - 0.3333333333333333) - 6.0) / 6.0;
  // The first case's expected residual is the value that the check computes, which lets EXPECT_EQ
  // match it exactly.
  run_cases("infinite_geometric_series", {
      {ar(6, 0.3333333333333333), "{'sum': 8.999999999999998}", thirds},
      {ar(8, 0.5), "{'sum': 16.0}", 0.0},
      {ar(9, -0.3333333333333333), "{'sum': 6.75}"},
      {ar(0, 0.7), "{'sum': 0.0}", 0.0},
      {ar(5, 0), "{'sum': 5.0}", 0.0},
      {ar(1, 0.999999), "{'sum': 999999.9999712444}"},
      {ar(1, 1), diverges},
      {ar(1, -1), diverges},
      {ar(1, 1.5), diverges},
      {ar(kNaN, 0.5), "a must be a finite number"},
      {ar(1, kInf), "r must be a finite number"},
  });
  // Shows that the first case's exact expectation asks for a nonzero rounding residual, not a bare
  // 0.
  EXPECT_GT(thirds, 1e-16);
}

// A procedure stopped by the work limit gives no answer rather than a refusal.
TEST(AlgebraCapabilities, WorkLimitGivesNoAnswer) {
  // Four procedures, each run through the full dispatch rather than the bare procedure call.
  struct Stop { const char* key; ArgMap args; } cases[] = {
      {"abs_linear_inequality", {{"a", N(2)}, {"b", N(3)}, {"c", N(7)}, {"rel", T("<")}}},
      {"linear_system_3x3", {{"augmented", M({{1, 1, 1, 6}, {2, -1, 1, 3}, {1, 2, -1, 2}})}}},
      {"rational_roots", {{"coefficients", V({2, -3, -11, 6})}}},
      {"factor_quadratic_integer", {{"a", Z(6)}, {"b", Z(5)}, {"c", Z(-6)}}},
  };
  for (const auto& c : cases) {
    // Allows only three more work steps from the current count. Each guard lives for one loop
    // pass, so every case starts from its own limit.
    WorkLimitGuard guard(work_steps() + 3);
    // dispatch_native reads the argument map, runs the procedure and checks it. The outcome must
    // be NoAnswer, not Checked.
    NativeOutcome o = dispatch_native(c.key, c.args);
    EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(o.v)) << c.key;
  }
}

// The input reader refuses a constant divisor before the procedure runs.
TEST(AlgebraCapabilities, ConstantDivisorIsRefusedByTheInputReader) {
  // Builds the inputs from JSON text, the way an outside request arrives.
  InputPairs pairs;
  pairs.emplace_back("dividend", json_to_input(std::get<Json>(json_parse("[1, 2, 3]"))));
  pairs.emplace_back("divisor", json_to_input(std::get<Json>(json_parse("[7]"))));
  Outcome out;
  // Goes through solve, which reads the inputs first. A one-entry divisor is stopped there, so the
  // procedure's own degree refusal is never reached.
  solve(out, native_table(), "polynomial_long_division", pairs, std::nullopt);
  EXPECT_EQ(out.outcome, "INVALID_INPUT");
  EXPECT_NE(out.message.find("divisor: needs at least 2 entries, got 1"), std::string::npos) << out.message;
}

// Answers that leave the float range are never shown as solved.
TEST(AlgebraCapabilities, OverflowIsNeverSolved) {
  // Each case either gives no answer or reaches a residual that does not pass.
  struct Huge { const char* key; ArgMap args; } cases[] = {
      // b*b and 4ac both overflow: the discriminant is NaN and the roots cannot be ordered.
      {"quadratic_inequality", {{"a", N(1e300)}, {"b", N(1e300)}, {"c", N(1e300)}, {"rel", T("<")}}},
      // Only b*b overflows: one root is infinite.
      {"quadratic_inequality", {{"a", N(1)}, {"b", N(1e300)}, {"c", N(1)}, {"rel", T("<")}}},
      // A finite root whose check term a*r*r overflows: undefined terms fail safe.
      {"quadratic_inequality", {{"a", N(1e-10)}, {"b", N(1e154)}, {"c", N(1)}, {"rel", T("<")}}},
      {"abs_linear_inequality", {{"a", N(1e-300)}, {"b", N(1e300)}, {"c", N(1)}, {"rel", T(">")}}},
      {"partial_fractions_linear", {{"p", N(1)}, {"q", N(1)}, {"r1", N(1e308)}, {"r2", N(-1e308)}}},
      {"infinite_geometric_series", {{"a", N(1.7e308)}, {"r", N(0.5)}}},
      // Quotient and remainder beyond the float range: their differences are NaN.
      {"synthetic_division", {{"coefficients", V({1e300, 0, 0})}, {"r", N(1e300)}}},
      {"polynomial_long_division", {{"dividend", V({1, 0, 0, 0})}, {"divisor", V({1e-300, 1})}}},
      {"linear_system_3x3", {{"augmented", M({{1e-300, 0, 0, 1e300}, {0, 1, 0, 0}, {0, 0, 1, 0}})}}},
      {"radical_equation", {{"a", N(1e300)}, {"b", N(0)}, {"c", N(1e-150)}, {"d", N(0)}}},
  };
  // A refusal counts as neither of the accepted outcomes, so none of these inputs may be refused
  // either.
  for (const auto& c : cases) {
    NativeOutcome o = dispatch_native(c.key, c.args);
    // A NaN residual fails !(residual <= 1e-9), so it satisfies this expectation.
    if (const auto* checked = std::get_if<NativeOutcome::Checked>(&o.v)) {
      EXPECT_FALSE(checked->residual <= 1e-9) << c.key << " " << checked->residual;
    } else {
      EXPECT_TRUE(std::holds_alternative<NativeOutcome::NoAnswer>(o.v)) << c.key;
    }
  }
}

// ---- routines ----

PyValue floats(std::initializer_list<double> xs) {
  // Each entry goes through num, so value_repr prints it as a float (2.0). ints below prints whole
  // numbers (2), and the expected strings depend on which builder a case uses.
  ValueVec v;
  for (double x : xs) v.push_back(num(x));
  return PyValue::list(std::move(v));
}

// Integer entries, needed where the routines' exact arithmetic must see whole numbers.
PyValue ints(std::initializer_list<int64_t> xs) {
  ValueVec v;
  for (int64_t x : xs) v.push_back(PyValue::integer(x));
  return PyValue::list(std::move(v));
}

// An exact rational value. The denominator defaults to 1, so frac(5) is five.
PyValue frac(int64_t n, int64_t d = 1) { return PyValue::fraction(mpq_class(n, d)); }

// Errors print as "error: " followed by their debug form, so one expected string can hold either
// an answer or an error.
std::string shown(const PyResult& r) {
  if (!r) return "error: " + r.error().debug();
  return value_repr(*r);
}

// Numbers are shown to ten significant digits, as 1.414213562 shows. Small and large values switch
// to exponent form, as in 1e-05 and -1e+20.
TEST(AlgebraRoutines, InequalitySolutionText) {
  struct Case { double lower, upper; const char* rel; bool between; const char* text; } cases[] = {
      {-5.0, 2.0, "<", true, "-5 < x < 2"},
      {-1.0, 1.5, ">=", false, "x <= -1 or x >= 1.5"},
      {-2.0, 2.0, ">", true, "-2 < x < 2"},
      {-0.5, 1.0, "<", false, "x < -0.5 or x > 1"},
      {-1.4142135623730951, 1.414213562373095, "<=", true, "-1.414213562 <= x <= 1.414213562"},
      {-1e-5, 1e-5, "<=", true, "-1e-05 <= x <= 1e-05"},
      {-1e20, -1e20, "<", true, "-1e+20 < x < -1e+20"},
      {-4.0 / 3.0, 2 + std::sqrt(3.0), "!=", false, "x <= -1.333333333 or x >= 3.732050808"},
  };
  for (const auto& c : cases) {
    uint64_t before = work_steps();
    // Takes the bounds, the relation and a flag for the between region, all as runtime values.
    PyResult r = inequality_solution_text(num(c.lower), num(c.upper), text(c.rel), PyValue::boolean(c.between));
    // Comparing the step counter before and after shows that building the text counts no work
    // steps.
    EXPECT_EQ(work_steps(), before) << "the text costs no arithmetic";
    ASSERT_TRUE(r) << c.text;
    EXPECT_EQ(r->text(), c.text);
  }
}

// Leading zeros are dropped, including -0.0 and the fraction 0. An all-zero list keeps one 0,
// while an empty list stays empty. A tuple comes back as a list, a leading NaN is kept, and a
// plain integer is a type error.
TEST(AlgebraRoutines, TrimCoefficients) {
  struct Case { PyValue in; const char* out; } cases[] = {
      {ints({0, 0, 3, 1}), "[3, 1]"},
      {floats({0.0, -0.0, 2.0}), "[2.0]"},
      {ints({0, 0, 0}), "[0]"},
      {ints({0}), "[0]"},
      {ints({5}), "[5]"},
      {PyValue::list(), "[]"},
      {ints({1, 0, 0}), "[1, 0, 0]"},
      {floats({1e-300, 2}), "[1e-300, 2.0]"},
      {PyValue::list({frac(0), frac(3, 2)}), "[Fraction(3, 2)]"},
      {PyValue::tuple({PyValue::integer(0), PyValue::integer(1)}), "[1]"},
      {floats({NAN, 1}), "[nan, 1.0]"},
      {PyValue::integer(3), "error: Type(\"object is not iterable\")"},
  };
  // Expectations are printed forms, so the element types show: [2.0] stays float and [3, 1] stays
  // integer.
  for (const auto& c : cases) EXPECT_EQ(shown(trim_coefficients(c.in)), c.out) << value_repr(c.in);
  PyValue original = ints({0, 0, 3});
  (void)trim_coefficients(original);
  // The input list is left as it was, so the result is a separate list.
  EXPECT_EQ(value_repr(original), "[0, 0, 3]");
  PyValue untouched = ints({3, 1});
  // Even with nothing to trim, the routine returns a new object rather than its argument.
  EXPECT_FALSE(trim_coefficients(untouched)->same_object(untouched));
}

// Coefficients are listed from the highest degree down. At 1/2: 2/8 - 3/4 - 11/2 + 6 = 0, so 1/2
// is a root. An empty polynomial evaluates to exact 0.
TEST(AlgebraRoutines, ExactEvaluationDivisorsAndRationalRoots) {
  EXPECT_EQ(shown(eval_poly_exact(ints({2, -3, -11, 6}), frac(1, 2))), "Fraction(0, 1)");
  EXPECT_EQ(shown(eval_poly_exact(PyValue::list(), PyValue::integer(3))), "Fraction(0, 1)");
  EXPECT_EQ(shown(eval_poly_exact(ints({1, 2}), PyValue::integer(3))), "Fraction(5, 1)");

  // The sign is ignored, so -12 gives the same list as 12. Zero has no divisors listed, and the
  // results come back ascending.
  struct Div { int64_t n; const char* out; } divs[] = {
      {36, "[1, 2, 3, 4, 6, 9, 12, 18, 36]"}, {-12, "[1, 2, 3, 4, 6, 12]"}, {1, "[1]"}, {0, "[]"}, {7, "[1, 7]"},
  };
  for (const auto& d : divs) EXPECT_EQ(shown(positive_divisors(PyValue::integer(d.n))), d.out) << d.n;

  // Roots come back as exact fractions, ascending and distinct. A constant has none. Both {3, 0}
  // and {0, 0} list 0.
  struct Roots { PyValue coefficients; const char* out; } roots[] = {
      {ints({2, -3, -11, 6}), "[Fraction(-2, 1), Fraction(1, 2), Fraction(3, 1)]"},
      {ints({1, 0, -7, 6}), "[Fraction(-3, 1), Fraction(1, 1), Fraction(2, 1)]"},
      {ints({1, 0, -2}), "[]"},
      {ints({6, -5, 1}), "[Fraction(1, 3), Fraction(1, 2)]"},
      {ints({4, 0, -1}), "[Fraction(-1, 2), Fraction(1, 2)]"},
      {ints({1, -3, 3, -1}), "[Fraction(1, 1)]"},
      {ints({1, 0, -1, 0, 0}), "[Fraction(-1, 1), Fraction(0, 1), Fraction(1, 1)]"},
      {ints({3, 0}), "[Fraction(0, 1)]"},
      {ints({1, 0, 0}), "[Fraction(0, 1)]"},
      {ints({0, 0}), "[Fraction(0, 1)]"},
      {ints({1, -1, -1, 1}), "[Fraction(-1, 1), Fraction(1, 1)]"},
      {ints({5}), "[]"},
  };
  // The input appears in the failure message, so a mismatch shows which polynomial it came from.
  for (const auto& r : roots) EXPECT_EQ(shown(find_rational_roots(r.coefficients)), r.out) << value_repr(r.coefficients);
  PyValue kept = ints({1, 0, -1, 0, 0});
  (void)find_rational_roots(kept);
  EXPECT_EQ(value_repr(kept), "[1, 0, -1, 0, 0]");
}

// Solves an n by (n + 1) augmented matrix exactly; the one-row case 2x = 4 gives 2. Each float
// enters as its printed decimal: 0.1 is 1/10 and 1e-300 is 10^-300, so y comes out as exactly
// 10^300.
TEST(AlgebraRoutines, GaussJordanSolve) {
  auto matrix = [](std::initializer_list<std::initializer_list<double>> rows) {
    ValueVec out;
    for (auto r : rows) out.push_back(floats(r));
    return PyValue::list(std::move(out));
  };
  const char* singular = "error: Value(\"the system has no unique solution (its determinant is 0)\")";
  // Both singular shapes appear here: proportional rows, and rows whose left parts are
  // proportional while their right sides are not.
  struct Case { PyValue m; std::string out; } cases[] = {
      {matrix({{1, 1, 1, 6}, {2, -1, 1, 3}, {1, 2, -1, 2}}), "[Fraction(1, 1), Fraction(2, 1), Fraction(3, 1)]"},
      {matrix({{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}}), "[Fraction(2, 1), Fraction(3, 1), Fraction(-1, 1)]"},
      {matrix({{1, 1, 1, 1}, {2, 2, 2, 2}, {1, -1, 0, 0}}), singular},
      {matrix({{1, 2, 3, 4}, {2, 4, 6, 9}, {0, 0, 1, 1}}), singular},
      {matrix({{0, 1, 1, 3}, {1, 0, 1, 2}, {1, 1, 0, 1}}), "[Fraction(0, 1), Fraction(1, 1), Fraction(2, 1)]"},
      {matrix({{0, 0, 1, 1}, {0, 1, 0, 2}, {1, 0, 0, 3}}), "[Fraction(3, 1), Fraction(2, 1), Fraction(1, 1)]"},
      {matrix({{0.1, 0.2, 0.3, 1.4}, {1, 1, 1, 6}, {1, -1, 2, 5}}), "[Fraction(1, 1), Fraction(2, 1), Fraction(3, 1)]"},
      {matrix({{1, 0, 0, 1}, {0, 1e-300, 0, 1}, {0, 0, 1, 1}}),
       "[Fraction(1, 1), Fraction(1" + std::string(300, '0') + ", 1), Fraction(1, 1)]"},
      {matrix({{2, 4}}), "[Fraction(2, 1)]"},
      {matrix({{1, 2, NAN}, {3, 4, 5}}), "error: Value(\"Invalid literal for Fraction: 'nan'\")"},
  };
  // Each matrix is compared with the printed form of its result or error.
  for (const auto& c : cases) EXPECT_EQ(shown(gauss_jordan_solve(c.m)), c.out) << value_repr(c.m);
  PyValue m = matrix({{0, 0, 1, 1}, {0, 1, 0, 2}, {1, 0, 0, 3}});
  std::string before = value_repr(m);
  (void)gauss_jordan_solve(m);
  // Row exchanges, as in the reversed-identity case, leave the caller's matrix unchanged.
  EXPECT_EQ(value_repr(m), before);
}

// Gives the sign of u + v sqrt(w) from exact values. For example, 3 - 2 sqrt(2) is 1 because 9 >
// 8, and 2 - sqrt(4) is 0. With w = 0 only u counts.
TEST(AlgebraRoutines, SurdSign) {
  struct Case { PyValue u, v, w; int64_t sign; } cases[] = {
      {frac(1), frac(-1), frac(5), -1},
      {frac(1), frac(1), frac(5), 1},
      {frac(3), frac(-2), frac(2), 1},
      {frac(-3), frac(2), frac(2), -1},
      {frac(2), frac(-1), frac(4), 0},
      {frac(-3), frac(1), frac(9), 0},
      {frac(0), frac(1), frac(3), 1},
      {frac(0), frac(-1), frac(3), -1},
      {frac(0), frac(0), frac(5), 0},
      {frac(5), frac(3), frac(0), 1},
      {frac(-2), frac(0), frac(7), -1},
      {frac(1, 2), frac(-1, 3), frac(2), 1},   // 1/2 > sqrt(2)/3
      {frac(-1, 2), frac(1, 3), frac(3), 1},   // sqrt(3)/3 > 1/2
      {PyValue::integer(1), PyValue::integer(0), PyValue::integer(2), 1},
  };
  for (const auto& c : cases) {
    // Plain integer inputs are accepted as well as fractions, as the last case shows.
    PyResult r = surd_sign(c.u, c.v, c.w);
    ASSERT_TRUE(r);
    // The sign comes back as an Int, not a float or a fraction.
    EXPECT_TRUE(r->is(ValueKind::Int)) << value_repr(*r);
    EXPECT_EQ(r->as_int(), c.sign) << value_repr(c.u) << " " << value_repr(c.v) << " " << value_repr(c.w);
  }
}

// ---- check bodies on answers that are wrong on purpose ----

struct BodyCase {
  // A check function called on its own, outside the procedure.
  CheckBody body;
  PyValue inputs;
  PyValue outputs;
  // kNaN is used here as well, and run_bodies reads it as an error or a residual that is not a
  // number.
  double residual;  // exact, or kFails
};

// Feeds the hand-written outputs straight to the body. This tests checks against wrong answers
// that no procedure would produce.
void run_bodies(const std::vector<BodyCase>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) {
    const BodyCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i) + ": " + value_repr(c.outputs));
    PyResult r = c.body(c.inputs, c.outputs);
    // A NaN expectation accepts three outcomes: an error, a result that does not convert to a
    // double, or NaN.
    if (std::isnan(c.residual)) {
      if (r) {
        Res<double> d = value_to_f64(*r);
        // Without this, a body that reports a malformed answer as an error would fail a case that
        // expects it to be rejected.
        EXPECT_TRUE(!d || std::isnan(*d)) << shown(r);
      }
      continue;
    }
    ASSERT_TRUE(r) << r.error().debug();
    Res<double> d = value_to_f64(*r);
    ASSERT_TRUE(d);
    // Unlike expect_residual, EXPECT_GT fails on NaN, so kFails here demands a real number above
    // 1e-9.
    if (c.residual == kFails) EXPECT_GT(*d, 1e-9);
    else EXPECT_EQ(*d, c.residual);
  }
}

// Wraps ready-made values into a list, for the matrix rows below.
PyValue list_of(ValueVec v) { return PyValue::list(std::move(v)); }

// The abs input solves to -5 < x < 2, and the quadratic input has roots 2 and 3. A wrong region or
// reversed bounds scores 1. The case-changed region word scores 2 in the abs check but 1 in the
// quadratic check.
TEST(AlgebraChecks, InequalitiesRejectWrongRegionsAndOrder) {
  PyValue abs_in = dict_of({{"a", num(2)}, {"b", num(3)}, {"c", num(7)}, {"rel", text("<")}});
  PyValue quad_in = dict_of({{"a", num(1)}, {"b", num(-5)}, {"c", num(6)}, {"rel", text("<")}});
  PyValue quad_down = dict_of({{"a", num(-1)}, {"b", num(0)}, {"c", num(4)}, {"rel", text(">")}});
  auto abs_out = [](double lo, double hi, const char* region) {
    return dict_of({{"lower", num(lo)}, {"upper", num(hi)}, {"region", text(region)}});
  };
  auto quad_out = [](double r1, double r2, const char* region) {
    return dict_of({{"r1", num(r1)}, {"r2", num(r2)}, {"region", text(region)}});
  };
  // An output missing r2 gives NaN, and run_bodies accepts that as an error or a non-number.
  run_bodies({
      {residual_abs_linear_inequality, abs_in, abs_out(-5, 2, "between"), 0.0},
      {residual_abs_linear_inequality, abs_in, abs_out(-5, 2, "outside"), 1.0},
      {residual_abs_linear_inequality, abs_in, abs_out(2, -5, "between"), 1.0},
      {residual_abs_linear_inequality, abs_in, abs_out(2, -5, "Between"), 2.0},
      // Both points on the same piece: e3 = |7 + 7| / 7.
      {residual_abs_linear_inequality, abs_in, abs_out(2, 2, "between"), 2.0},
      {quadratic_inequality_residual, quad_in, quad_out(2, 3, "between"), 0.0},
      {quadratic_inequality_residual, quad_in, quad_out(2, 3, "outside"), 1.0},
      {quadratic_inequality_residual, quad_in, quad_out(3, 2, "between"), 1.0},
      {quadratic_inequality_residual, quad_in, quad_out(2, 2, "between"), kFails},
      {quadratic_inequality_residual, quad_in, quad_out(2, 3, "BETWEEN"), 1.0},
      {quadratic_inequality_residual, quad_down, quad_out(-2, 2, "between"), 0.0},
      {quadratic_inequality_residual, quad_down, quad_out(-2, 2, "outside"), 1.0},
      {quadratic_inequality_residual, dict_of({{"a", num(2)}, {"b", num(-1)}, {"c", num(-3)}, {"rel", text(">=")}}),
       quad_out(-1, 1.5, "outside"), 0.0},
      // A root that is off: relative to the size of its terms.
      {quadratic_inequality_residual, quad_in, quad_out(2, 3.5, "between"), kFails},
      {quadratic_inequality_residual, quad_in, dict_of({{"r1", num(2)}, {"region", text("between")}}), kNaN},
  });
}

// Feeds each check a wrong or borderline answer. A missing extraneous list scores 1. A radicand of
// about -1e-13 from x = -1.0000000000001 still passes.
TEST(AlgebraChecks, EquationsRejectWrongAnswers) {
  PyValue rad = dict_of({{"a", num(2)}, {"b", num(3)}, {"c", num(1)}, {"d", num(0)}});
  auto rad_out = [](double count, PyValue sol, PyValue extra) {
    return dict_of({{"count", num(count)}, {"solutions", sol}, {"extraneous", extra}});
  };
  PyValue one_one_zero_zero = dict_of({{"a", num(1)}, {"b", num(1)}, {"c", num(0)}, {"d", num(0)}});
  // |sqrt(9.002) - 3.001| / 3.001, as the floats give it.
  const double off = std::fabs(std::sqrt(2 * 3.001 + 3) - 3.001) / 3.001;
  // The geometric series check divides by at least 1. A sum of 15 for a = 8, r = 0.5 gives |7.5 -
  // 8| / 8 = 0.0625, while a = 0.5 with sum 1.5 gives 0.25 / 1 = 0.25. Swapping A and B scores
  // 0.5, and z = 4 scores 1/11.
  run_bodies({
      {radical_equation_residual, rad, rad_out(1, floats({3}), floats({-1})), 0.0},
      {radical_equation_residual, rad, rad_out(1, floats({3}), floats({})), 1.0},
      {radical_equation_residual, rad, rad_out(2, floats({3}), floats({-1})), 1.0},
      {radical_equation_residual, rad, rad_out(1, floats({3.001}), floats({-1})), off},
      {radical_equation_residual, rad, dict_of({{"count", num(1)}, {"solutions", floats({3})}}), 1.0},
      {radical_equation_residual, one_one_zero_zero, rad_out(1, floats({-1.0000000000001}), floats({})), 0.0},
      // Radicand -2e-12 with |a x| and |b| at most 1.
      {radical_equation_residual, dict_of({{"a", num(1)}, {"b", num(0)}, {"c", num(0)}, {"d", num(0)}}),
       rad_out(1, floats({-2e-12}), floats({})), 1.0},
      {radical_equation_residual, dict_of({{"a", num(1)}, {"b", num(0)}, {"c", num(1)}, {"d", num(1)}}),
       rad_out(0, floats({}), floats({})), 0.0},
      // (1e300 (x + 1))^2 = x has no real root, counted exactly though the float coefficients overflow.
      {radical_equation_residual, dict_of({{"a", num(1)}, {"b", num(0)}, {"c", num(1e300)}, {"d", num(1e300)}}),
       rad_out(0, floats({}), floats({})), 0.0},
      {radical_equation_residual, dict_of({{"a", num(1)}, {"b", num(0)}, {"c", num(1e300)}, {"d", num(1e300)}}),
       rad_out(0, floats({}), floats({-1})), 1.0},
      {check_rational_equation, dict_of({{"a", num(3)}, {"b", num(1)}, {"c", num(2)}, {"d", num(-4)}}),
       dict_of({{"x", num(-1)}}), 1.0},
      {check_rational_equation, dict_of({{"a", num(3)}, {"b", num(1)}, {"c", num(2)}, {"d", num(-4)}}),
       dict_of({{"x", num(4)}}), 1.0},
      // 3 (15 - 4) - 2 (15 + 1) = 1 over max(1, 33, 32) and the sides' terms 3 (15 + 4), 2 (15 + 1).
      {check_rational_equation, dict_of({{"a", num(3)}, {"b", num(1)}, {"c", num(2)}, {"d", num(-4)}}),
       dict_of({{"x", num(15)}}), 1.0 / 57.0},
      {check_infinite_geometric_series, dict_of({{"a", num(8)}, {"r", num(0.5)}}), dict_of({{"sum", num(15)}}), 0.0625},
      {check_infinite_geometric_series, dict_of({{"a", num(0.5)}, {"r", num(0.5)}}), dict_of({{"sum", num(1.5)}}), 0.25},
      {check_partial_fractions_linear, dict_of({{"p", num(5)}, {"q", num(1)}, {"r1", num(1)}, {"r2", num(-2)}}),
       dict_of({{"A", num(3)}, {"B", num(2)}}), 0.5},
      {check_linear_system_3x3,
       dict_of({{"augmented", list_of({floats({1, 1, 1, 6}), floats({2, -1, 1, 3}), floats({1, 2, -1, 2})})}}),
       dict_of({{"x", num(1)}, {"y", num(2)}, {"z", num(4)}}), 1.0 / 11.0},
  });
}

// Checks the factored form against a = 6, b = 5, c = -6. Outputs with a wrong order, a sign or
// non-whole value in p or r, or a factor that is not primitive score 1.
TEST(AlgebraChecks, FactoringRejectsMalformedFactors) {
  PyValue in = dict_of({{"a", PyValue::integer(6)}, {"b", PyValue::integer(5)}, {"c", PyValue::integer(-6)}});
  auto out = [](double g, double p, double q, double r, double s) {
    return dict_of({{"g", num(g)}, {"p", num(p)}, {"q", num(q)}, {"r", num(r)}, {"s", num(s)}});
  };
  // A NaN g gives an error or NaN, not a number that could pass.
  run_bodies({
      {residual_factor_quadratic_integer, in, out(1, 2, 3, 3, -2), 0.0},
      {residual_factor_quadratic_integer, in, out(1, 3, -2, 2, 3), 1.0},    // larger root first
      {residual_factor_quadratic_integer, in, out(1, 2.5, 3, 3, -2), 1.0},  // not whole
      {residual_factor_quadratic_integer, in, out(1, -2, -3, 3, -2), 1.0},  // p not positive
      {residual_factor_quadratic_integer, in, out(1, 2, 3, -3, 2), 1.0},    // r not positive
      {residual_factor_quadratic_integer, in, out(0.5, 4, 6, 3, -2), 1.0},  // not whole, not primitive
      {residual_factor_quadratic_integer, dict_of({{"a", PyValue::integer(4)}, {"b", PyValue::integer(0)},
                                                   {"c", PyValue::integer(-36)}}),
       out(1, 2, 6, 2, -6), 1.0},  // 2x + 6 is not primitive
      // a = 6, b = 5, c = -6 against 2(x + 2)(3x - 2) = 6x^2 + 8x - 8: b off by 3 of 5.
      {residual_factor_quadratic_integer, in, out(2, 1, 2, 3, -2), 3.0 / 5.0},
      {residual_factor_quadratic_integer, in, out(kNaN, 2, 3, 3, -2), kNaN},
  });
}

// Quotient 2x + 3.5 rebuilds 2x^3 + 3.5x^2 - x + 5.5, which is off by 0.5 against a largest
// coefficient of 5, so 0.1. A remainder of degree 1 for a linear divisor scores 1.
TEST(AlgebraChecks, PolynomialDivisionsRejectWrongAnswers) {
  auto div_in = [](PyValue p, PyValue d) { return dict_of({{"dividend", p}, {"divisor", d}}); };
  auto div_out = [](PyValue q, PyValue r) { return dict_of({{"quotient", q}, {"remainder", r}}); };
  auto syn_in = [](PyValue p, double r) { return dict_of({{"coefficients", p}, {"r", num(r)}}); };
  auto syn_out = [](PyValue q, double rem) { return dict_of({{"quotient", q}, {"remainder", num(rem)}}); };
  PyValue cubic = floats({1, -6, 11, -6});
  // Leading zeros are accepted in the dividend, the divisor and the remainder. An empty quotient
  // gives NaN rather than a score.
  run_bodies({
      {long_division_residual, div_in(floats({2, 3, -1, 5}), floats({1, 0, 1})),
       div_out(floats({2, 3}), floats({-3, 2})), 0.0},
      {long_division_residual, div_in(floats({2, 3, -1, 5}), floats({1, 0, 1})),
       div_out(floats({2, 3.5}), floats({-3, 2})), 0.1},
      {long_division_residual, div_in(floats({1, 0, 0}), floats({1, 1})), div_out(floats({1}), floats({-1, 0})), 1.0},
      {long_division_residual, div_in(floats({0, 0, 5}), floats({1, 1, 1})),
       div_out(floats({0}), floats({0, 0, 5})), 0.0},
      {long_division_residual, div_in(floats({2, 3, -1, 5}), floats({0, 1, 0, 1})),
       div_out(floats({2, 3}), floats({-3, 2})), 0.0},
      // 1e8-sized coefficients with an absolute error of 1e-3 pass.
      {long_division_residual, div_in(floats({1e8, 0, 0}), floats({1, 0})),
       div_out(floats({1e8, 0}), floats({1e-3})), 1e-3 / 1e8},
      {long_division_residual, div_in(floats({1}), floats({0, 1})), div_out(floats({}), floats({0})), kNaN},
      {synthetic_division_residual, syn_in(cubic, 1), syn_out(floats({1, -5, 6}), 0), 0.0},
      {synthetic_division_residual, syn_in(cubic, 1), syn_out(floats({1, -5, 6}), 1), 1.0 / 11.0},
      {synthetic_division_residual, syn_in(cubic, 1), syn_out(floats({1, -5, 6, 0}), 0), 1.0},
      {synthetic_division_residual, syn_in(cubic, 1), syn_out(floats({1, -5}), 0), 1.0},
      {synthetic_division_residual, syn_in(floats({0, 1, -1}), 1), syn_out(floats({1}), 0), 0.0},
      {synthetic_division_residual, syn_in(floats({1, 0}), 100), syn_out(floats({1}), 100 + 1e-8),
       std::fabs((100 + 1e-8) - 100 * 1.0) / 100},
      {synthetic_division_residual, syn_in(floats({0, 0}), 1), syn_out(floats({}), 0), kNaN},
  });
}

TEST(AlgebraChecks, RationalRootsMustBeExactCompleteAndDistinct) {
  auto in = [](std::initializer_list<double> c) { return dict_of({{"coefficients", floats(c)}}); };
  auto out = [](double count, PyValue roots, std::initializer_list<const char*> exact) {
    ValueVec t;
    for (const char* e : exact) t.push_back(text(e));
    return dict_of({{"count", num(count)}, {"roots", roots}, {"roots_exact", PyValue::list(std::move(t))}});
  };
  // A missing roots_exact list still passes, while a missing count or an exact text that is not a
  // number gives NaN.
  run_bodies({
      {rational_roots_residual, in({2, -3, -11, 6}), out(3, floats({-2, 0.5, 3}), {"-2", "1/2", "3"}), 0.0},
      {rational_roots_residual, in({1, 0, -2}), out(0, floats({}), {}), 0.0},
      {rational_roots_residual, in({1, 0, -7, 6}), out(2, floats({-3, 1}), {"-3", "1"}), 1.0},
      {rational_roots_residual, in({1, 0, -1, 0, 0}), out(2, floats({-1, 1}), {"-1", "1"}), 1.0},
      {rational_roots_residual, in({1, 0, -1, 0, 0}), out(3, floats({-1, 0, 1}), {"-1", "0", "1"}), 0.0},
      {rational_roots_residual, in({1, -2, 1}), out(1, floats({1}), {"1"}), 0.0},
      {rational_roots_residual, in({1, -3, 3, -1}), out(1, floats({1}), {"1"}), 0.0},
      {rational_roots_residual, in({2, -3, -11, 6}), out(3, floats({3, 0.5, -2}), {"3", "1/2", "-2"}), 0.0},
      {rational_roots_residual, in({2, -3, -11, 6}), out(3, floats({-2, 0.5, 3}), {"3", "1/2", "-2"}), 1.0},
      {rational_roots_residual, in({1, -2, 1}), out(2, floats({1, 1}), {"1", "1"}), 1.0},
      {rational_roots_residual, in({2, -3, -11, 6}), out(2, floats({-2, 0.5, 3}), {"-2", "1/2", "3"}), 1.0},
      {rational_roots_residual, in({2, -3, -11, 6}), out(3, floats({-2, 0.5}), {"-2", "1/2", "3"}), 1.0},
      {rational_roots_residual, in({1, 0, -2}), out(1, floats({1}), {"1"}), 1.0},  // not a root
      {rational_roots_residual, in({3, -1}), out(1, floats({0.333}), {"1/3"}), 1.0},
      {rational_roots_residual, in({3, -1}), out(1, floats({0.3333333333333333}), {"1/3"}), 0.0},
      {rational_roots_residual, in({0, 0, 3, 0}), out(1, floats({0}), {"0"}), 0.0},
      {rational_roots_residual, in({1, 0, -2}), dict_of({{"count", num(0)}, {"roots", floats({})}}), 0.0},
      {rational_roots_residual, in({1, 0, -2}), dict_of({{"roots", floats({})}}), kNaN},
      {rational_roots_residual, in({1, 0, -2}), out(1, floats({1}), {"one"}), kNaN},
  });
}

}  // namespace
}  // namespace corvane
