/*
 * Tests the expression layer of the solver: turning JSON nodes into ExprTree, evaluating trees to
 * complex values, estimating log10 magnitudes beyond the double range, carrying running error
 * bounds, and telling signs. Each test goes through small helpers that turn JSON text into a tree
 * or a value and record a parse or evaluation failure as a nonfatal gtest failure, so one bad
 * input does not stop the rest. Table-driven cases run under SCOPED_TRACE so a failure names its
 * input. Expected values are compared exactly where the result is the nearest double and otherwise
 * within small multiples of kU.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

#include "qz/solve/formula.hpp"

namespace qz {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// kU is 2^-52, the gap between 1 and the next double; the error-bound tests below expect a literal
// 1 to carry exactly this error.
constexpr double kU = 0x1p-52;

// On a JsonError this records a failure naming the text and returns a default Json, so the caller
// still gets a value to work on.
Json parse(const std::string& text) {
  auto r = json_parse(text);
  if (auto* e = std::get_if<JsonError>(&r)) ADD_FAILURE() << text << ": " << e->message;
  return std::holds_alternative<Json>(r) ? std::get<Json>(r) : Json();
}

// Same pattern for tree building: a refused node yields a default ExprTree after the failure is
// recorded.
ExprTree tree(const std::string& text) {
  auto t = expr_from_json(parse(text));
  if (!t) ADD_FAILURE() << text << ": " << t.error().message;
  return t ? *t : ExprTree();
}

// A failed evaluation returns NaN in both parts, so any exact comparison made afterwards also
// fails.
CValue eval(const std::string& text, const SymbolValues& values = {}) {
  auto r = eval_expr(tree(text), values);
  if (!r) ADD_FAILURE() << text << ": " << r.error().message;
  return r ? *r : CValue{NAN, NAN};
}

// Returns the message text, or "(no error)" when evaluation succeeds, so EXPECT_EQ shows the
// mismatch instead of reading error() from a success.
std::string eval_error(const std::string& text, const SymbolValues& values = {}) {
  auto r = eval_expr(tree(text), values);
  return r ? "(no error)" : r.error().message;
}

TEST(ExprFromJson, RefusesBadNodesWithTheirMessages) {
  // Each pair is an input and the exact message expected. For the "+" list, the second child {"x":
  // 1} is reported as "unknown expression node" rather than the later {"n": "bad"} giving "bad
  // number", so the first failing child decides. A non-string function name prints as empty, and a
  // branch of 2.0 prints as 2.
  const std::pair<const char*, const char*> cases[] = {
      {"3", "an expression node must be an object"},
      {"null", "an expression node must be an object"},
      {R"({"n": "1"})", "bad number"},
      {R"({"n": 1e999})", "bad number"},
      {R"({"k": "E"})", "unknown constant E"},
      {R"({"k": 1})", "unknown expression node"},
      {R"({"q": "1/2"})", "unknown expression node"},
      {R"({"c": 1})", "bad complex"},
      {R"({"s": 1})", "bad symbol"},
      {R"({"+": 1})", "bad list"},
      {R"({"*": {"n": 1}})", "bad list"},
      {R"({"^": [{"n": 2}]})", "bad power"},
      {R"({"f": "sqrt", "a": [{"n": 2}]})", "unsupported function sqrt"},
      {R"({"f": "Log", "a": [{"n": 2}]})", "unsupported function Log"},
      {R"({"f": 3, "a": [{"n": 2}]})", "unsupported function "},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"a": [{"n": 1}]})", "unknown expression node"},
      {R"({"f": "sin", "a": 2})", "bad list"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1}]})", "unsupported LambertW branch 1"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0.5}]})", "unsupported LambertW branch 0.5"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 2.0}]})", "unsupported LambertW branch 2"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"s": "b"}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"n": 1}, 5]})", "bad LambertW branch"},
      {R"({"+": [{"n": 1}, {"x": 1}, {"n": 2}, {"n": "bad"}]})", "unknown expression node"},
      {R"({})", "unknown expression node"},
  };
  for (const auto& [text, msg] : cases) {
    SCOPED_TRACE(text);
    auto t = expr_from_json(parse(text));
    // ASSERT ends the whole test on an accepted case, before error() is read from a result that
    // holds none.
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().message, msg);
  }
}

// Key order in the object does not matter: "a" before "f" still builds a log1p node.
TEST(ExprFromJson, BuildsTheNodes) {
  ExprTree both = tree(R"({"s": "x", "n": 4})");  // "n" decides before "s"
  EXPECT_EQ(both.tag, ExprTag::Num);
  EXPECT_EQ(both.a, 4);
  // A zero denominator is accepted when building the node; evaluation later turns 1/0 into
  // infinity.
  ExprTree q = tree(R"({"q": [1, 0]})");
  EXPECT_EQ(q.tag, ExprTag::Rational);
  EXPECT_EQ(q.a, 1);
  EXPECT_EQ(q.b, 0);
  // A denominator that is not a number is stored as 1.
  ExprTree qx = tree(R"({"q": [1, "x"]})");
  EXPECT_EQ(qx.b, 1);
  // A null real part becomes 0.
  ExprTree c = tree(R"({"c": [null, 2]})");
  EXPECT_EQ(c.tag, ExprTag::Complex);
  EXPECT_EQ(c.a, 0);
  EXPECT_EQ(c.b, 2);
  EXPECT_EQ(tree(R"({"k": "pi"})").a, 3.141592653589793);
  EXPECT_EQ(tree(R"({"k": "e"})").a, 2.718281828459045);
  EXPECT_EQ(tree(R"({"k": 1, "n": 2})").a, 2);  // a non-string "k" is passed over
  EXPECT_TRUE(tree(R"({"+": []})").kids.empty());
  EXPECT_TRUE(tree(R"({"*": []})").kids.empty());
  // Three operands leave two kids holding 2 and 3.
  ExprTree p3 = tree(R"({"^": [{"n": 1}, {"n": 2}, {"n": 3}]})");
  ASSERT_EQ(p3.kids.size(), 2u);
  EXPECT_EQ(p3.kids[0].a, 2);
  EXPECT_EQ(p3.kids[1].a, 3);
  EXPECT_EQ(tree(R"({"f": "LambertW", "a": [{"n": 1}]})").func, ExprFunc::LambertW);
  EXPECT_EQ(tree(R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}]})").func, ExprFunc::LambertW);
  // Branch -1 maps to the separate LambertWm1 function but keeps both kids, while branch 0 maps to
  // plain LambertW.
  ExprTree lower = tree(R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1}]})");
  EXPECT_EQ(lower.func, ExprFunc::LambertWm1);
  EXPECT_EQ(lower.kids.size(), 2u);
  EXPECT_EQ(tree(R"({"a": [{"s": "amount"}], "f": "log1p"})").func, ExprFunc::Log1p);
}

// A rational or complex pair with fewer than two entries is refused.
TEST(ExprFromJson, ShortPairsAreRefusedNotReadPastTheirEnd) {
  EXPECT_FALSE(expr_from_json(parse(R"({"q": [1]})")).ok());
  EXPECT_FALSE(expr_from_json(parse(R"({"c": []})")).ok());
}

TEST(EvalExpr, SumsProductsAndSymbols) {
  EXPECT_EQ(eval(R"({"+": []})").re, 0);
  EXPECT_EQ(eval(R"({"*": []})").re, 1);
  // c + (-1)·d with c = 5, d = 3 gives 2 with zero imaginary part.
  CValue d = eval(R"({"+": [{"s": "c"}, {"*": [{"n": -1.0}, {"s": "d"}]}]})", {{"c", 5}, {"d", 3}});
  EXPECT_EQ(d.re, 2);
  EXPECT_EQ(d.im, 0);
  // (1+2i)(3-i) = 3 - i + 6i + 2 = 5 + 5i.
  CValue z = eval(R"({"*": [{"c": [1, 2]}, {"c": [3, -1]}]})");
  EXPECT_EQ(z.re, 5);
  EXPECT_EQ(z.im, 5);
  EXPECT_EQ(eval(R"({"^": [{"s": "a"}, {"n": -1.0}]})", {{"a", 4}}).re, 0.25);
  // A missing symbol is an error even under a zero factor, so products do not short-circuit.
  EXPECT_EQ(eval_error(R"({"*": [{"n": 0}, {"s": "zz"}]})"), "no value for zz");
  EXPECT_TRUE(std::isinf(eval(R"({"q": [1, 0]})").re));
}

TEST(EvalExpr, Powers) {
  struct Case {
    const char* text;
    double re, im;
  };
  // A rational exponent gives the exact root, 8^(1/3) = 2. Zero to a negative power is infinity,
  // and zero to an exponent with positive real part is 0.
  const Case cases[] = {
      {R"({"^": [{"n": 8}, {"q": [1, 3]}]})", 2, 0},
      {R"({"^": [{"n": 8}, {"q": [-1, 3]}]})", 0.5, 0},
      {R"({"^": [{"n": 0}, {"n": -1}]})", kInf, 0},
      {R"({"^": [{"n": 0}, {"n": 0.5}]})", 0, 0},
      {R"({"^": [{"n": 0}, {"n": -0.5}]})", kInf, 0},
      {R"({"^": [{"n": 0}, {"c": [1, 1]}]})", 0, 0},
      {R"({"^": [{"n": -2}, {"n": 3}]})", -8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CValue v = eval(c.text);
    EXPECT_EQ(v.re, c.re);
    EXPECT_EQ(v.im, c.im);
  }
  // A negative base with a fractional exponent takes the principal complex root: 2(cos π/3 + i sin
  // π/3) = 1 + 1.732...i.
  CValue neg = eval(R"({"^": [{"n": -8}, {"q": [1, 3]}]})");
  EXPECT_NEAR(neg.re, 1, 1e-15);
  EXPECT_NEAR(neg.im, 1.7320508075688772, 1e-15);
  // Zero to an exponent with negative real part and nonzero imaginary part gives NaN.
  EXPECT_TRUE(std::isnan(eval(R"({"^": [{"n": 0}, {"c": [-1, 1]}]})").re));
  // 8 to the double just below 1/3 is 1.99999999999999992305..., nearest to 2.0.
  CValue general = eval(R"({"^": [{"n": 8}, {"n": 0.3333333333333333}]})");
  EXPECT_EQ(general.re, 2.0);
  EXPECT_EQ(general.im, 0);
}

TEST(EvalExpr, Functions) {
  // 10^400 overflows a double, yet log returns 400·ln 10, so the logarithm is found without
  // forming the power.
  EXPECT_EQ(eval(R"({"f": "log", "a": [{"^": [{"n": 10}, {"n": 400}]}]})").re, 921.0340371976183);
  // log(-1) is iπ and log 0 is -infinity.
  CValue lm1 = eval(R"({"f": "log", "a": [{"n": -1}]})");
  EXPECT_EQ(lm1.re, 0);
  EXPECT_EQ(lm1.im, 3.141592653589793);
  CValue l0 = eval(R"({"f": "log", "a": [{"n": 0}]})");
  EXPECT_EQ(l0.re, -kInf);
  // pi/4 = 0.785398163397448309615..., and sinh 1 = 1.17520119364380145688...: within the
  // two units in the last place of the nearest doubles (the C library is not exact).
  EXPECT_NEAR(eval(R"({"f": "atan", "a": [{"n": 1}]})").re, 0.7853981633974483, kU);
  // atan refuses complex arguments, while asin and acos of reals beyond ±1 give complex results.
  EXPECT_EQ(eval_error(R"({"f": "atan", "a": [{"c": [0, 1]}]})"), "complex atan");
  CValue as2 = eval(R"({"f": "asin", "a": [{"n": 2}]})");
  EXPECT_NEAR(as2.re, 1.5707963267948966, 1e-15);
  EXPECT_NEAR(as2.im, -1.3169578969248168, 1e-15);
  CValue ac2 = eval(R"({"f": "acos", "a": [{"n": 2}]})");
  EXPECT_NEAR(ac2.re, 0, 1e-15);
  EXPECT_NEAR(ac2.im, 1.3169578969248168, 1e-15);
  CValue asm2 = eval(R"({"f": "asin", "a": [{"n": -2}]})");
  EXPECT_NEAR(asm2.re, -1.5707963267948961, 1e-15);
  EXPECT_NEAR(asm2.im, 1.3169578969248172, 1e-15);
  CValue sh = eval(R"({"f": "sinh", "a": [{"c": [1, 5]}]})");
  EXPECT_NEAR(sh.re, 1.1752011936438014, 2 * kU);
  EXPECT_EQ(sh.im, 0);
  // tan 0.5 = 0.546302489843790513...
  CValue t = eval(R"({"f": "tan", "a": [{"n": 0.5}]})");
  EXPECT_NEAR(t.re, 0.5463024898437905, kU / 2);
  // log1p and expm1 keep 1e-20 exact, where forming 1 + x first would round it away.
  EXPECT_EQ(eval(R"({"f": "log1p", "a": [{"n": 1e-20}]})").re, 1e-20);
  EXPECT_EQ(eval(R"({"f": "expm1", "a": [{"n": 1e-20}]})").re, 1e-20);
  EXPECT_EQ(eval(R"({"f": "Abs", "a": [{"c": [3, 4]}]})").re, 5);
  CValue e = eval(R"({"f": "exp", "a": [{"c": [0, 3.141592653589793]}]})");
  EXPECT_NEAR(e.re, -1, 1e-15);
  // A hand-built function node with no kids must fail rather than read a missing argument.
  ExprTree no_args;
  no_args.tag = ExprTag::Func;
  no_args.func = ExprFunc::Sin;
  EXPECT_FALSE(eval_expr(no_args, {}).ok());
}

TEST(EvalExpr, LambertW) {
  EXPECT_EQ(eval(R"({"f": "LambertW", "a": [{"n": 0}]})").re, 0);
  EXPECT_NEAR(eval(R"({"f": "LambertW", "a": [{"n": 1}]})").re, 0.5671432904097838, 2e-16);
  // -1/e is the branch point, and W there is exactly -1.
  EXPECT_EQ(eval(R"({"f": "LambertW", "a": [{"*": [{"n": -1}, {"^": [{"k": "e"}, {"n": -1}]}]}]})").re, -1);
  EXPECT_NEAR(eval(R"({"f": "LambertW", "a": [{"n": -0.1}, {"n": -1}]})").re, -3.577152063957297, 5e-16);
  // An imaginary part as small as 1e-13 is treated as real, while 1 + i is refused.
  EXPECT_NEAR(eval(R"({"f": "LambertW", "a": [{"c": [1, 1e-13]}]})").re, 0.5671432904097838, 2e-16);
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"n": -1}]})"), "LambertW below -1/e has no real value");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"n": 0.5}, {"n": -1}]})"),
            "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"c": [1, 1]}]})"), "LambertW of a complex number");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"s": "x"}]})", {{"x", NAN}}), "LambertW of NaN");
  // Every value on both branches satisfies w e^w = x.
  for (double x : {1e-300, 1e-10, 0.3, 2.0, 10.0, 1e10, 1e300, -0.3678, -0.2, -1e-5}) {
    SCOPED_TRACE(x);
    auto w = expr_lambert_w(x, 0);
    ASSERT_TRUE(w.ok());
    EXPECT_NEAR(*w * std::exp(*w), x, std::fabs(x) * 1e-13);
    if (x < 0) {
      auto wm = expr_lambert_w(x, -1);
      ASSERT_TRUE(wm.ok());
      EXPECT_LE(*wm, -1);
      EXPECT_NEAR(*wm * std::exp(*wm), x, std::fabs(x) * 1e-12);
    }
  }
  // W of infinity is infinity.
  EXPECT_EQ(*expr_lambert_w(kInf, 0), kInf);
}

TEST(Log10Magnitude, EstimatesBeyondTheDoubleRange) {
  EXPECT_FALSE(log10_magnitude(tree(R"({"+": [{"n": 1e308}, {"n": 1e308}, {"n": 1e-300}]})"), {}));
  // exp(1000) overflows, but its magnitude is 1000 / ln 10 = 434.29...
  EXPECT_EQ(*log10_magnitude(tree(R"({"f": "exp", "a": [{"n": 1000}]})"), {}), 434.2944819032518);
  EXPECT_EQ(*log10_magnitude(tree(R"({"^": [{"n": 10}, {"n": 400}]})"), {}), 400);
  // Zero, a sum that cancels to zero and an empty sum give no estimate.
  EXPECT_FALSE(log10_magnitude(tree(R"({"n": 0})"), {}));
  EXPECT_FALSE(log10_magnitude(tree(R"({"+": [{"n": 1}, {"n": -1}]})"), {}));
  EXPECT_FALSE(log10_magnitude(tree(R"({"+": []})"), {}));
  // 10^400 + 1 is dominated by its first term, giving 400.
  auto dominated = log10_magnitude(tree(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 1}]})"), {});
  ASSERT_TRUE(dominated);
  EXPECT_EQ(*dominated, 400);
  // Each factor is 10^-200, and their product underflows to 0 as a double, yet the estimate is
  // -400.
  auto tiny = log10_magnitude(tree(R"({"*": [{"^": [{"n": 10}, {"n": -200}]}, {"^": [{"n": 10}, {"n": -200}]}]})"), {});
  ASSERT_TRUE(tiny);
  EXPECT_NEAR(*tiny, -400, 1e-12);
  // The empty product is 1, and its log10 comes back as negative zero.
  EXPECT_TRUE(std::signbit(*log10_magnitude(tree(R"({"*": []})"), {})));
}

TEST(EvalWithError, RunningBounds) {
  auto one = eval_with_error(tree(R"({"n": 1})"), {});
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one->err, kU);
  // Each term is 1e16 and carries 1e16·kU. The sum adds another 2·1e16·kU for the summed moduli,
  // so the value 0 has a nonzero bound and is not determined.
  ExprTree cancel = tree(R"({"+": [{"n": 1e16}, {"n": -1e16}]})");
  auto c = eval_with_error(cancel, {});
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->z.re, 0);
  EXPECT_EQ(c->err, 2 * 1e16 * kU + 2 * (1e16 * kU));
  EXPECT_FALSE(is_determined(cancel, {}));
  // 0^-1 has an infinite bound, while 0^2 is an exact zero with zero error.
  auto inv0 = eval_with_error(tree(R"({"^": [{"s": "b"}, {"n": -1}]})"), {{"b", 0}});
  ASSERT_TRUE(inv0.ok());
  EXPECT_EQ(inv0->err, kInf);
  auto sq0 = eval_with_error(tree(R"({"^": [{"s": "b"}, {"n": 2}]})"), {{"b", 0}});
  ASSERT_TRUE(sq0.ok());
  EXPECT_EQ(sq0->z.re, 0);
  EXPECT_EQ(sq0->err, 0);
  // A zero factor adds its error times the other moduli instead of dividing by zero.
  auto zero_factor = eval_with_error(tree(R"({"*": [{"+": [{"n": 1}, {"n": -1}]}, {"n": 3}]})"), {});
  ASSERT_TRUE(zero_factor.ok());
  EXPECT_EQ(zero_factor->z.re, 0);
  EXPECT_EQ(zero_factor->err, 4 * kU * 3);
  EXPECT_EQ(eval_with_error(tree(R"({"s": "q"})"), {}).error().message, "no value for q");
}

TEST(EvalWithError, DeterminedAndConditioned) {
  // An exact zero from literals or a symbol counts as determined. A zero reached by cancellation
  // does not.
  EXPECT_TRUE(is_determined(tree(R"({"*": [{"n": 0}, {"n": 0}]})"), {}));
  EXPECT_TRUE(is_determined(tree(R"({"s": "z"})"), {{"z", 0}}));
  EXPECT_FALSE(is_determined(tree(R"({"+": [{"n": 1}, {"n": -1}]})"), {}));
  // Overflow alone does not make a tree ill-conditioned, but cancellation does, even inside an
  // exponent.
  EXPECT_TRUE(well_conditioned(tree(R"({"f": "exp", "a": [{"n": 1000}]})"), {}));
  EXPECT_TRUE(well_conditioned(tree(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 1}]})"), {}));
  EXPECT_FALSE(well_conditioned(tree(R"({"+": [{"n": 1e16}, {"n": -1e16}]})"), {}));
  EXPECT_FALSE(well_conditioned(tree(R"({"^": [{"n": 2}, {"+": [{"n": 1e16}, {"n": -1e16}]}]})"), {}));
}

TEST(ExprSign, SignsWhereTheyCanBeTold) {
  // exp is positive whatever its argument, so its sign is told even with the symbol unbound.
  EXPECT_EQ(expr_sign(tree(R"({"f": "exp", "a": [{"s": "missing"}]})"), {}), 1);
  EXPECT_EQ(expr_sign(tree(R"({"^": [{"n": -2}, {"n": 3}]})"), {}), -1);
  EXPECT_EQ(expr_sign(tree(R"({"^": [{"n": -2}, {"n": 4}]})"), {}), 1);
  // A negative base to a non-integer power has no sign, nor does a value of zero.
  EXPECT_FALSE(expr_sign(tree(R"({"^": [{"n": -2}, {"n": 0.5}]})"), {}));
  EXPECT_FALSE(expr_sign(tree(R"({"s": "z"})"), {{"z", 0}}));
  // Three negative factors give -1, and the empty product gives +1.
  EXPECT_EQ(expr_sign(tree(R"({"*": [{"n": -2}, {"n": -3}, {"n": -1}]})"), {}), -1);
  EXPECT_EQ(expr_sign(tree(R"({"*": []})"), {}), 1);
  // An overflowing sum takes the sign of its dominant term.
  EXPECT_EQ(expr_sign(tree(R"({"+": [{"*": [{"n": -1}, {"f": "exp", "a": [{"n": 1000}]}]}, {"n": 5}]})"), {}), -1);
}

TEST(ContainsLog1p, SearchesEveryChild) {
  // The search reaches into the exponent of a power.
  EXPECT_TRUE(contains_log1p(tree(R"({"^": [{"n": 2}, {"f": "log1p", "a": [{"s": "x"}]}]})")));
  EXPECT_FALSE(contains_log1p(tree(R"({"f": "log", "a": [{"s": "x"}]})")));
}

TEST(SumWithError, SumsOnACopy) {
  SymbolValues values{{"x", 1}};
  // An empty list sums to 0 with zero error.
  auto empty = sum_with_error({}, values, "x", 2);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->first, 0);
  EXPECT_EQ(empty->second, 0);
  std::vector<ExprTree> trees{tree(R"({"s": "x"})"), tree(R"({"n": 3})")};
  // With x set to 2, x + 3 = 5, and each term adds kU times its modulus, giving 2kU + 3kU.
  auto s = sum_with_error(trees, values, "x", 2);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->first, 5);
  EXPECT_EQ(s->second, 2 * kU + 3 * kU);
  // The caller's map still holds x = 1, so the substitution works on a copy.
  EXPECT_EQ(values.at("x"), 1);
  // A complex term yields no result.
  EXPECT_FALSE(sum_with_error({tree(R"({"c": [1, 1]})")}, values, "x", 2));
}

}  // namespace
}  // namespace qz
