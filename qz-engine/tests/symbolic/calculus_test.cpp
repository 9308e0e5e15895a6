// Substitution, occurrence, expansion, integration, differentiation, the
// symbolic module's functions and the methods of Expr and Poly values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/op_testing.hpp"
#include "qz/runtime/methods.hpp"
#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;
using qz::testing::B;
using qz::testing::F;
using qz::testing::I;
using qz::testing::Q;
using qz::testing::T;


// ---- substitution, occurrence, expansion ----

TEST(SymSubs, ReplacesAllAtOnce) {
  // With x = 3, x^2 + y simplifies to Add(9, y). tree prints the canonical node structure with
  // numbers first.
  EXPECT_EQ(tree(sym_subs(pw(x(), n(2)) + y(), {{"x", n(3)}})), "Add(9, y)");
  // 0^-1 becomes the complex-infinity node zoo rather than an error.
  EXPECT_EQ(tree(sym_subs(pw(x(), n(-1)), {{"x", n(0)}})), "zoo");
  EXPECT_EQ(tree(sym_subs(sin(x()), {{"x", n(0)}})), "0");
  // Replacements are simultaneous: x and y swap without the first replacement feeding the second,
  // so x - 2y becomes y - 2x.
  EXPECT_EQ(sym_print(sym_subs(x() - n(2) * y(), {{"x", y()}, {"y", x()}})), "y - 2*x");
  // When the same name appears twice, the first pair is the one applied.
  EXPECT_EQ(tree(sym_subs(x(), {{"x", n(1)}, {"x", n(2)}})), "1");
  // x + y with x = y gives y + y, which is collected into 2*y.
  EXPECT_EQ(tree(sym_subs(x() + y(), {{"x", y()}})), "Mul(2, y)");
  // 2^(1/2) stays exact as a Pow node rather than becoming a float.
  EXPECT_EQ(tree(sym_subs(pw(n(2), x()), {{"x", q(1, 2)}})), "Pow(2, 1/2)");
  // A name that does not occur in the expression leaves it unchanged.
  EXPECT_EQ(tree(sym_subs(exp(x()) * y(), {{"z", n(1)}})), tree(exp(x()) * y()));
}

TEST(SymHas, WholeNodesOnly) {
  // Matching is by whole subtree. x + y is not a node of the flattened sum x + y + z, and 2*x is
  // not a node of 2*x*y, but y + 1 is a whole node as the exponent of x^(y+1).
  EXPECT_TRUE(sym_has(n(2) * x() * y(), x()));
  EXPECT_FALSE(sym_has(x() + y() + z(), x() + y()));
  EXPECT_FALSE(sym_has(n(2) * x() * y(), n(2) * x()));
  EXPECT_TRUE(sym_has(sin(x()), sin(x())));
  EXPECT_TRUE(sym_has(n(3), n(3)));
  EXPECT_TRUE(sym_has(pw(x(), y() + n(1)), y() + n(1)));
  EXPECT_FALSE(sym_has(sin(x()), y()));
  // sym_has_undefined looks for zoo or nan anywhere in the tree, including inside a function. x^-1
  // is undefined only at one point, so it does not count.
  EXPECT_TRUE(sym_has_undefined(zoo()));
  EXPECT_TRUE(sym_has_undefined(nan()));
  EXPECT_TRUE(sym_has_undefined(sin(pow_node(x(), zoo()))));
  EXPECT_FALSE(sym_has_undefined(pw(x(), n(-1))));
  EXPECT_FALSE(sym_has_undefined(x() + n(1)));
}

TEST(SymExpand, ProductsAndBoundedPowers) {
  struct Case {
    SymExpr e;
    const char* want;
  };
  // Products and integer powers are multiplied out, including inside function arguments and
  // exponents. Fractional, negative and large powers are left alone: (x+1)^64 expands but (x+1)^65
  // does not.
  const std::vector<Case> cases = {
      {pw(x() + n(1), n(2)), "Add(1, Mul(2, x), Pow(x, 2))"},
      {(x() + n(1)) * (x() - n(1)), "Add(-1, Pow(x, 2))"},
      {pw(x() + n(1), q(1, 2)), "Pow(Add(1, x), 1/2)"},
      {pw(x() + n(1), n(-2)), "Pow(Add(1, x), -2)"},
      {pw(x() + n(1), n(65)), "Pow(Add(1, x), 65)"},
      {sin(pw(x() + n(1), n(2))), "sin(Add(1, Mul(2, x), Pow(x, 2)))"},
      {pw(n(2), pw(x() + n(1), n(2))), "Pow(2, Pow(Add(1, x), 2))"},
      {x() * (y() + n(1)) + n(1), "Add(1, x, Mul(x, y))"},
      {(x() + y()) * (x() - y()), "Add(Mul(-1, Pow(y, 2)), Pow(x, 2))"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(sym_expand(c.e)), c.want) << sym_print(c.e);
  // (x+1)^64 expands to one term for each power from 0 to 64, which makes 65.
  SymExpr big = sym_expand(pw(x() + n(1), n(64)));
  ASSERT_TRUE(big.is(SymKind::Add));
  EXPECT_EQ(big.items().size(), 65u);
  // sym_mul_out multiplies the two factors directly, giving the difference of squares.
  EXPECT_EQ(sym_print(sym_mul_out(x() + n(1), x() - n(1))), "x**2 - 1");
}

// ---- integration ----

TEST(SymIntegrate, PolynomialsAndLinearArguments) {
  struct Case {
    const char* f;
    ValueVec args;
    const char* want;
  };
  // Arguments follow Python style: a variable given as str or Expr, or a tuple (var, lower, upper)
  // for a definite integral. Several variables are integrated in turn, so x*y over x and then y
  // gives x^2 y^2 / 4. A function of a linear argument is divided by the slope: sin(2x) gives
  // -cos(2x)/2. Over x from 0 to 0.5, x*y gives y * 0.25/2 = y/8, kept exact even though the bound
  // is a float. A list, a two-element tuple, or an int is refused as the variable.
  const std::vector<Case> cases = {
      {"x^2", {Str("x")}, "Expr x**3/3"},
      {"5", {Str("x")}, "Expr 5*x"},
      {"0", {Str("x")}, "Expr 0"},
      {"sin(2x)", {Str("x")}, "Expr -cos(2*x)/2"},
      {"3exp(2x+1)", {Str("x")}, "Expr 3*exp(2*x + 1)/2"},
      {"cos(x) + x", {Str("x")}, "Expr x**2/2 + sin(x)"},
      {"x", {T({Str("x"), I(0), I(1)})}, "Expr 1/2"},
      {"x*y", {Str("x"), Str("y")}, "Expr x**2*y**2/4"},
      {"y", {Str("x")}, "Expr x*y"},
      {"(x+1)^2", {S("x")}, "Expr x**3/3 + x**2 + x"},
      {"x^2", {T({S("x"), I(0), S("t")})}, "Expr t**3/3"},
      {"x*y", {T({Str("x"), I(0), F(0.5)})}, "Expr y/8"},
      {"y*sin(x)", {Str("x")}, "Expr -y*cos(x)"},
      {"x*exp(x)", {Str("x")}, "error Unsupported(\"integrate of a non-polynomial\")"},
      {"sin(x)^2", {Str("x")}, "error Unsupported(\"integrate of a non-polynomial\")"},
      {"1/x", {Str("x")}, "error Unsupported(\"integrate of a non-polynomial\")"},
      {"sin(x^2)", {Str("x")}, "error Unsupported(\"integrate of a non-polynomial\")"},
      {"exp(x)sin(x)", {Str("x")}, "error Unsupported(\"integrate of a non-polynomial\")"},
      {"x", {}, "error Unsupported(\"integrate without a variable\")"},
      {"x", {qz::testing::L({Str("x"), I(0), I(1)})}, "error Type(\"a variable is expected\")"},
      {"x", {T({Str("x"), I(0)})}, "error Type(\"a variable is expected\")"},
      {"x", {I(3)}, "error Type(\"a variable is expected\")"},
      {"x", {T({Str("x"), I(0), Str("a")})}, "error Type(\"cannot use str as an expression\")"},
  };
  // shown renders a result as its type name and printed value, or as "error" with the error kind
  // and message.
  for (const auto& c : cases) EXPECT_EQ(shown(method(S(c.f), "integrate", c.args)), c.want) << c.f;
}

TEST(SymIntegrate, TermRuleAndPolynomialRule) {
  // Coefficients are listed lowest degree first: 2 + 0x + 3x^2 integrates to 2x + x^3. An empty
  // list integrates to 0.
  EXPECT_EQ(tree(sym_integrate_poly({n(2), n(0), n(3)}, "x")), "Add(Mul(2, x), Pow(x, 3))");
  EXPECT_EQ(tree(sym_integrate_poly({}, "x")), "0");
  // sym_integrate_term handles a single term and returns an empty result when it cannot.
  auto r = sym_integrate_term(exp(n(3) * x()), "x");
  ASSERT_TRUE(r);
  EXPECT_EQ(sym_print(*r), "exp(3*x)/3");
  // exp(x*x) has a nonlinear argument, so no result is returned.
  r = sym_integrate_term(exp(x() * x()), "x");
  EXPECT_FALSE(r);
  r = sym_integrate_term(cos(y()) * x(), "x");  // a constant function factor
  ASSERT_TRUE(r);
  EXPECT_EQ(sym_print(*r), "x**2*cos(y)/2");
}

// ---- differentiation ----

TEST(SymDiff, Rules) {
  struct Case {
    SymExpr e;
    const char* v;
    const char* want;  // tree()
  };
  // Expected trees are in simplified form. Constants and other symbols give 0, while zoo and nan
  // give nan. The chain rule multiplies by the inner derivative, so sin(2x) gives 2cos(2x). x^x
  // uses the general power rule and gives x^x(1 + log x).
  const std::vector<Case> cases = {
      {n(7), "x", "0"},
      {pi(), "x", "0"},
      {E(), "x", "0"},
      {y(), "x", "0"},
      {x(), "x", "1"},
      {zoo(), "x", "nan"},
      {nan(), "x", "nan"},
      {pw(x(), n(3)), "x", "Mul(3, Pow(x, 2))"},
      {pw(x(), q(1, 2)), "x", "Mul(1/2, Pow(x, -1/2))"},
      {pw(n(2), x()), "x", "Mul(Pow(2, x), log(2))"},
      {pw(x(), x()), "x", "Mul(Add(1, log(x)), Pow(x, x))"},
      {x() * y(), "x", "y"},
      {pw(x(), n(2)) * sin(x()), "x", "Add(Mul(2, x, sin(x)), Mul(Pow(x, 2), cos(x)))"},
      {sin(n(2) * x()), "x", "Mul(2, cos(Mul(2, x)))"},
      {exp(pw(x(), n(2))), "x", "Mul(2, x, exp(Pow(x, 2)))"},
      {sin(y()), "x", "0"},
      {log(x()), "x", "Pow(x, -1)"},
      {f(SymFunc::Tan, x()), "x", "Add(1, Pow(tan(x), 2))"},
      {f(SymFunc::Atan, x()), "x", "Pow(Add(1, Pow(x, 2)), -1)"},
      {f(SymFunc::Asin, x()), "x", "Pow(Add(1, Mul(-1, Pow(x, 2))), -1/2)"},
      {f(SymFunc::Acos, x()), "x", "Mul(-1, Pow(Add(1, Mul(-1, Pow(x, 2))), -1/2))"},
      {Abs(x()), "x", "Mul(x, Pow(Abs(x), -1))"},
      {f(SymFunc::Cosh, x()), "x", "sinh(x)"},
      {f(SymFunc::Sinh, x()), "x", "cosh(x)"},
      {f(SymFunc::Tanh, x()), "x", "Add(1, Mul(-1, Pow(tanh(x), 2)))"},
      {f(SymFunc::Sec, x()), "x", "Mul(tan(x), sec(x))"},
      {f(SymFunc::Csc, x()), "x", "Mul(-1, csc(x), cot(x))"},
      {f(SymFunc::Cot, x()), "x", "Add(-1, Mul(-1, Pow(cot(x), 2)))"},
      {cos(x()), "x", "Mul(-1, sin(x))"},
      {x() + y() + n(3), "x", "1"},
      {x() + y() + n(3), "y", "1"},
      {x() + y() + n(3), "z", "0"},
      {pw(x() + n(1), n(2)), "x", "Add(2, Mul(2, x))"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(differentiate(c.e, c.v)), c.want) << sym_print(c.e);
  // The general power rule divides by the base: 0**x gives an undefined derivative.
  EXPECT_TRUE(sym_has_undefined(differentiate(pw(n(0), x()), "x")));
}

// ---- module functions ----

TEST(SympyCall, Functions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    ValueVec args;
    PyResult want;
  };
  // Names are case-sensitive, so Sqrt is unsupported. N gives a float: nan for a free symbol or an
  // undefined value such as csc(0), and a complex with nan parts for sqrt(pi - 4). sign settles
  // exact irrationals (pi - 4 is negative) but refuses a free symbol, text and infinity. prod
  // gives 1 for an empty iterable. S reads "2x" as 2*x and refuses None.
  const std::vector<Case> cases = {
      {"sqrt", {I(4)}, S("2")},
      {"sqrt", {S("x")}, S("x**(1/2)")},
      {"exp", {I(0)}, S("1")},
      {"log", {S("e")}, S("1")},
      {"Abs", {I(-3)}, S("3")},
      {"sin", {S("pi/6")}, S("1/2")},
      {"cos", {Str("x")}, PyError::type("cannot use str as an expression")},
      {"foo", {I(1)}, PyError::unsupported("sympy.foo")},
      {"Sqrt", {I(1)}, PyError::unsupported("sympy.Sqrt")},
      {"N", {I(2)}, F(2.0)},
      {"N", {F(0.25)}, F(0.25)},
      {"N", {S("pi")}, F(3.141592653589793)},
      {"N", {S("x")}, F(nan)},
      {"N", {S("sqrt(pi - 4)")}, qz::testing::C(nan, nan)},
      {"N", {S("log(2)")}, F(0.6931471805599453)},
      {"N", {ev(zoo())}, F(nan)},
      {"N", {Q("1/3")}, F(1.0 / 3)},
      {"N", {qz::testing::Big("100000000000000000000")}, F(1e20)},
      {"N", {ev(SymExpr::func_node(SymFunc::Csc, n(0)))}, F(nan)},
      {"N", {Str("2")}, PyError::type("cannot use str as an expression")},
      {"sign", {I(-3)}, S("-1")},
      {"sign", {F(-0.5)}, S("-1")},
      {"sign", {I(0)}, S("0")},
      {"sign", {S("pi - 4")}, S("-1")},
      {"sign", {S("sqrt(2)")}, S("1")},
      {"sign", {S("x")}, PyError::unsupported("sign")},
      {"sign", {Str("a")}, PyError::type("sign() of this value")},
      {"sign", {F(std::numeric_limits<double>::infinity())}, PyError::type("sign() of this value")},
      {"prod", {qz::testing::L({I(2), I(3)})}, S("6")},
      {"prod", {qz::testing::L({})}, S("1")},
      {"prod", {T({S("x"), S("x"), Q("1/2")})}, S("x^2/2")},
      {"prod", {I(5)}, PyError::type("object is not iterable")},
      {"prod", {}, PyError::type("sympy.prod() missing an argument")},
      {"prod", {qz::testing::L({S("x"), Str("a")})}, PyError::type("unsupported operand for *")},
      {"diff", {}, PyError::type("sympy.diff() missing an argument")},
      {"Poly", {}, PyError::type("sympy.Poly() missing an argument")},
      {"sqrt", {}, PyError::type("sympy.sqrt() missing an argument")},
      {"S", {Str("2x")}, S("2*x")},
      {"S", {I(3)}, S("3")},
      {"S", {Str("x^")}, PyError::value("cannot read the expression 'x^'")},
      {"S", {PyValue::none()}, PyError::type("cannot use NoneType as an expression")},
  };
  for (const auto& c : cases) EXPECT_TRUE(qz::testing::matches(call(c.name, c.args), c.want)) << c.name;
  // Applied to a Poly, S returns the same object rather than a new one.
  PyValue p = poly_to_value(poly_new("x", {1, 1}));
  PyResult same = call("S", {p});
  ASSERT_TRUE(same);
  EXPECT_TRUE(same->same_object(p));
}

TEST(SympyCall, Diff) {
  struct Case {
    ValueVec args;
    const char* want;
  };
  // Each count applies to the variable before it. For x^2 y^2 with x, y, 2, the first derivative
  // in x gives 2x y^2, and then the second derivative in y gives 4x. A count of 0 or below, or
  // nan, leaves the expression as it is. The float 2.9 acts as 2. A bool, an int beyond int64, or
  // a non-symbol expression is not accepted as a variable.
  const std::vector<Case> cases = {
      {{S("x^3"), Str("x")}, "Expr 3*x**2"},
      {{S("x^3"), S("x"), I(2)}, "Expr 6*x"},
      {{S("x^3"), Str("x"), I(0)}, "Expr x**3"},
      {{S("x^3"), Str("x"), I(-1)}, "Expr x**3"},
      {{S("x*y"), Str("x"), Str("y")}, "Expr 1"},
      {{S("x^2*y^2"), Str("x"), Str("y"), I(2)}, "Expr 4*x"},
      {{S("x^3"), Str("x"), F(2.9)}, "Expr 6*x"},
      {{S("x^3"), Str("x"), F(std::nan(""))}, "Expr x**3"},
      {{S("x^3"), Str("x"), Str("x"), Str("x"), Str("x")}, "Expr 0"},
      {{S("x^3")}, "error Type(\"diff() needs a variable\")"},
      {{S("x^3"), Str("x"), B(true)}, "error Type(\"a variable is expected\")"},
      {{S("x^3"), Str("x"), qz::testing::Big("100000000000000000000")}, "error Type(\"a variable is expected\")"},
      {{S("x^3"), S("2x")}, "error Type(\"a variable is expected\")"},
      {{Str("x"), Str("x")}, "error Type(\"cannot use str as an expression\")"},
      {{poly_to_value(poly_new("x", {0, 0, 1})), Str("x")}, "Expr 2*x"},
      {{I(5), Str("x")}, "Expr 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(call("diff", c.args)), c.want);
}

// Huge orders end as soon as the derivative is zero or repeats itself.
TEST(SympyCall, DiffOfHugeOrdersSettles) {
  // x^3 becomes zero after three steps and exp(x) repeats after one, so both end early however
  // large the order.
  EXPECT_EQ(shown(call("diff", {S("x^3"), Str("x"), F(1e30)})), "Expr 0");
  EXPECT_EQ(shown(call("diff", {S("exp(x)"), Str("x"), F(1e30)})), "Expr exp(x)");
  // exp(2x) never equals its own derivative, so all ten steps run, giving 2^10 = 1024.
  EXPECT_EQ(shown(call("diff", {S("exp(2x)"), Str("x"), I(10)})), "Expr 1024*exp(2*x)");
  // sin(x) comes back after four derivatives, and 1000 is a multiple of 4.
  EXPECT_EQ(shown(call("diff", {S("sin(x)"), Str("x"), I(1000)})), "Expr sin(x)");
}

TEST(SympyCall, Poly) {
  struct Case {
    ValueVec args;
    const char* want;
  };
  PyValue rational = poly_to_value(poly_new("x", {1, 0, 1}));
  // The expression is expanded in the generator, and the printed domain is QQ even when pi is a
  // coefficient. A Poly argument is relabelled with the new generator, so x^2 + 1 becomes t^2 + 1.
  // A non-polynomial such as sin(x) or 1/x gives PolynomialError.
  const std::vector<Case> cases = {
      {{S("x^2 + 1"), Str("x")}, "Poly Poly(x**2 + 1, x, domain='QQ')"},
      {{S("x^2 + 1"), S("x")}, "Poly Poly(x**2 + 1, x, domain='QQ')"},
      {{S("x^2 + 1"), Str("y")}, "Poly Poly(x**2 + 1, y, domain='QQ')"},
      {{S("(x+1)^2 - x^2"), Str("x")}, "Poly Poly(2*x + 1, x, domain='QQ')"},
      {{I(3), Str("t")}, "Poly Poly(3, t, domain='QQ')"},
      {{rational, Str("t")}, "Poly Poly(t**2 + 1, t, domain='QQ')"},
      {{S("x^2 + pi*x"), Str("x")}, "Poly Poly(x**2 + pi*x, x, domain='QQ')"},
      {{S("sin(x)"), Str("x")}, "error Other(\"PolynomialError\")"},
      {{S("1/x"), Str("x")}, "error Other(\"PolynomialError\")"},
      {{S("x")}, "error Unsupported(\"Poly without a generator\")"},
      {{S("x"), I(1)}, "error Type(\"a variable is expected\")"},
      {{Str("x"), Str("x")}, "error Type(\"cannot use str as an expression\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(call("Poly", c.args)), c.want);
  // With a non-rational coefficient, the payload stores the coefficients as expressions in
  // sym_coeffs, lowest degree first (0, pi, 1), and leaves the numeric coeffs empty.
  PyResult p = call("Poly", {S("x^2 + pi*x"), Str("x")});
  ASSERT_TRUE(p);
  const Poly& sp = poly_payload(*p);
  ASSERT_TRUE(sp.sym_coeffs);
  EXPECT_TRUE(sp.coeffs.empty());
  ASSERT_EQ(sp.sym_coeffs->size(), 3u);
  EXPECT_EQ(tree((*sp.sym_coeffs)[0]), "0");
  EXPECT_EQ(tree((*sp.sym_coeffs)[1]), "pi");
  EXPECT_EQ(tree((*sp.sym_coeffs)[2]), "1");
  // A Poly made from one with symbolic coefficients keeps them.
  EXPECT_EQ(shown(call("Poly", {*p, Str("t")})), "Poly Poly(t**2 + pi*t, t, domain='QQ')");
}

// ---- methods ----

struct MethodCase {
  PyValue receiver;
  const char* name;
  ValueVec args;
  const char* want;  // shown()
};

void expect_methods(const std::vector<MethodCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(shown(method(c.receiver, c.name, c.args)), c.want) << c.name;
}

TEST(SymMethods, ExprMethods) {
  const PyValue e = S("x + 2");
  // has compares values as expressions: the int 2 is not found in x + 2, but the Expr 2 is. With
  // no argument the answer is False. subs accepts a name and a value, or a dict, but not a list of
  // pairs. A Poly value is substituted as its expression, so x = 2y gives 3y. evalf(5) still
  // returns the full double. as_expr keeps the unexpanded form.
  expect_methods({
      {e, "has", {I(2)}, "bool False"},
      {e, "has", {S("2")}, "bool True"},
      {e, "has", {}, "bool False"},
      {e, "has", {Str("x"), S("x")}, "bool True"},
      {S("x + y"), "subs", {Str("x"), I(1)}, "Expr y + 1"},
      {S("x + y"), "subs", {PyValue::dict({{S("x"), I(1)}, {Str("y"), I(2)}})}, "Expr 3"},
      {S("x + y"), "subs", {qz::testing::L({T({S("x"), I(1)})})}, "error Type(\"subs() arguments\")"},
      {S("x + y"), "subs", {}, "error Type(\".subs() missing an argument\")"},
      {S("x + y"), "subs", {I(1), I(2)}, "error Type(\"a variable is expected\")"},
      {S("x + y"), "subs", {Str("x"), Str("a")}, "error Type(\"cannot use str as an expression\")"},
      {S("x + y"), "subs", {PyValue::dict({{I(1), I(1)}})}, "error Type(\"a variable is expected\")"},
      {S("x + y"), "subs", {Str("x"), poly_to_value(poly_new("y", {0, 2}))}, "Expr 3*y"},
      {S("1/x"), "subs", {Str("x"), I(0)}, "Expr zoo"},
      {S("x^3"), "diff", {Str("x")}, "Expr 3*x**2"},
      {S("x^3"), "diff", {}, "error Type(\"diff() needs a variable\")"},
      {S("sqrt(2)"), "evalf", {I(5)}, "float 1.4142135623730951"},
      {S("x"), "evalf", {}, "float nan"},
      {S("(x+1)^2"), "expand", {}, "Expr x**2 + 2*x + 1"},
      {S("(x+1)^2"), "as_expr", {}, "Expr (x + 1)**2"},
      {S("x"), "integrate", {Str("x")}, "Expr x**2/2"},
      {S("x"), "sqrt", {}, "error Unsupported(\"expression method .sqrt\")"},
      {S("x"), "is_integer", {}, "error Unsupported(\"expression method .is_integer\")"},
  });
}

TEST(SymMethods, PolyMethods) {
  // poly_new takes coefficients lowest degree first. This one is x^2 + 1.
  const PyValue p = poly_to_value(poly_new("x", {1, 0, 1}));
  // The zero polynomial reports degree -inf as a float and all_coeffs as [0].
  const PyValue zero = poly_to_value(poly_new("x", {}));
  // 4 - 6x + 2x^3 = 2(x - 1)^2(x + 2). sqf_list reports it as content 2 with x + 2 once and x - 1
  // twice. sqf_part gives (x + 2)(x - 1) = x^2 + x - 2.
  const PyValue sq = poly_to_value(poly_new("x", {4, -6, 0, 2}));
  // eval stays exact at an exact point, giving 5/4 at 1/2. At a float or irrational point it
  // returns a float: sqrt(2)^2 + 1 comes out as 3.0000000000000004. True counts as 1, and diff
  // ignores its argument.
  expect_methods({
      {p, "degree", {}, "int 2"},
      {zero, "degree", {}, "float -inf"},
      {p, "eval", {I(2)}, "Expr 5"},
      {p, "eval", {Q("1/2")}, "Expr 5/4"},
      {p, "eval", {S("1/3")}, "Expr 10/9"},
      {p, "eval", {B(true)}, "Expr 2"},
      {p, "eval", {F(2.0)}, "float 5.0"},
      {p, "eval", {S("sqrt(2)")}, "float 3.0000000000000004"},
      {p, "eval", {}, "error Type(\"eval() needs a point\")"},
      {p, "eval", {Str("a")}, "error Type(\"a number is required\")"},
      {p, "eval", {S("x")}, "error Type(\"Cannot convert expression to float\")"},
      {zero, "eval", {F(3.0)}, "float 0.0"},
      {zero, "eval", {I(3)}, "Expr 0"},
      {p, "diff", {Str("ignored")}, "Poly Poly(2*x, x, domain='QQ')"},
      {poly_to_value(poly_new("x", {4, 2})), "monic", {}, "Poly Poly(x + 2, x, domain='QQ')"},
      {p, "as_expr", {}, "Expr x**2 + 1"},
      {sq, "sqf_part", {}, "Poly Poly(x**2 + x - 2, x, domain='QQ')"},
      {sq, "sqf_list", {},
       "tuple (2, [(Poly(x + 2, x, domain='QQ'), 1), (Poly(x - 1, x, domain='QQ'), 2)])"},
      {zero, "sqf_list", {}, "tuple (0, [])"},
      {p, "integrate", {}, "Poly Poly(x**3/3 + x, x, domain='QQ')"},
      {p, "all_coeffs", {}, "list [1, 0, 1]"},
      {zero, "all_coeffs", {}, "list [0]"},
      {p, "roots", {}, "error Unsupported(\"polynomial method .roots\")"},
  });
  // The items are Expr values, even though they print as plain 1, 0, 1.
  PyResult coeffs = method(p, "all_coeffs");
  ASSERT_TRUE(coeffs);
  EXPECT_TRUE(coeffs->items()[0].is(ValueKind::Expr));
}

TEST(SymMethods, PolyWithIrrationalCoefficients) {
  // With pi and sqrt(2) as coefficients, monic and eval are refused. degree, as_expr and
  // all_coeffs are answered from sym_coeffs, and each method is given I(1) as an argument.
  PyResult p = call("Poly", {S("x^2 + pi*x + sqrt(2)"), Str("x")});
  ASSERT_TRUE(p);
  struct Case {
    const char* name;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"degree", "int 2"},
      {"as_expr", "Expr x**2 + pi*x + sqrt(2)"},
      {"all_coeffs", "list [1, pi, sqrt(2)]"},
      {"monic", "error Unsupported(\"method .monic of a polynomial with irrational coefficients\")"},
      {"eval", "error Unsupported(\"method .eval of a polynomial with irrational coefficients\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(method(*p, c.name, {I(1)})), c.want) << c.name;
}

}  // namespace
}  // namespace qz
