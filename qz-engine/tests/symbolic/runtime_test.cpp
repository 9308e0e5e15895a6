// Expr and Poly values in the runtime: operators, comparisons, text forms,
// conversions and the answer JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/op_testing.hpp"
#include "qz/solve/boundary.hpp"
#include "qz/runtime/methods.hpp"
#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;
using qz::testing::F;
using qz::testing::I;
using qz::testing::Q;
using qz::testing::B;

// x**2 + 1, with coefficients given constant term first.
PyValue poly_x2_plus_1() { return poly_to_value(poly_new("x", {1, 0, 1})); }
PyValue poly_y() { return poly_to_value(poly_new("y", {0, 1})); }

using BinFn = PyResult (*)(const PyValue&, const PyValue&);

// A number or the generator's own symbol keeps a Poly a Poly, as does a power by a non-negative
// integer, even one given as the expression 2. Another symbol, a Poly in y, the powers 513, -1 or
// 1/2, and any true division give an Expr. Division by zero yields zoo, not an error. Floats enter
// exactly, so 0.1 is 3602879701896397/2**55. With a Poly operand a bad type is named in the error,
// while NaN with an Expr fails as an unsupported operand.
TEST(SymOperators, ExprAndPolyOperands) {
  const PyValue p = poly_x2_plus_1();
  const PyValue nan = F(std::numeric_limits<double>::quiet_NaN());
  const PyValue inf = F(std::numeric_limits<double>::infinity());
  struct Case {
    BinFn op;
    PyValue a, b;
    const char* want;
  };
  const std::vector<Case> cases = {
      {value_add, p, I(2), "Poly Poly(x**2 + 3, x, domain='QQ')"},
      {value_add, I(2), p, "Poly Poly(x**2 + 3, x, domain='QQ')"},
      {value_mul, p, Q("1/2"), "Poly Poly(x**2/2 + 1/2, x, domain='QQ')"},
      {value_sub, p, S("x"), "Poly Poly(x**2 - x + 1, x, domain='QQ')"},
      {value_sub, I(1), p, "Poly Poly(-x**2, x, domain='QQ')"},
      {value_add, p, S("y"), "Expr x**2 + y + 1"},
      {value_add, p, poly_y(), "Expr x**2 + y + 1"},
      {value_mul, p, p, "Poly Poly(x**4 + 2*x**2 + 1, x, domain='QQ')"},
      {value_pow, p, I(3), "Poly Poly(x**6 + 3*x**4 + 3*x**2 + 1, x, domain='QQ')"},
      {value_pow, p, I(0), "Poly Poly(1, x, domain='QQ')"},
      {value_pow, p, S("2"), "Poly Poly(x**4 + 2*x**2 + 1, x, domain='QQ')"},
      {value_pow, p, I(513), "Expr (x**2 + 1)**513"},
      {value_pow, p, I(-1), "Expr 1/(x**2 + 1)"},
      {value_pow, p, Q("1/2"), "Expr sqrt(x**2 + 1)"},
      {value_pow, I(2), p, "Expr 2**(x**2 + 1)"},
      {value_truediv, p, I(2), "Expr x**2/2 + 1/2"},
      {value_truediv, p, S("x"), "Expr (x**2 + 1)/x"},
      {value_truediv, S("x"), I(0), "Expr zoo"},
      {value_truediv, p, F(0.0), "Expr zoo"},
      {value_truediv, I(0), S("x"), "Expr 0"},
      {value_add, S("x"), F(0.5), "Expr x + 1/2"},
      {value_add, S("x"), F(0.1), "Expr x + 3602879701896397/36028797018963968"},
      {value_mul, S("x"), B(true), "Expr x"},
      {value_mul, S("x"), qz::testing::Big("100000000000000000000"), "Expr 100000000000000000000*x"},
      {value_sub, S("x"), S("x"), "Expr 0"},
      {value_pow, S("x"), I(2), "Expr x**2"},
      {value_pow, S("4"), Q("1/2"), "Expr 2"},
      {value_pow, I(2), S("x"), "Expr 2**x"},
      {value_add, S("x"), Str("a"), "error Type(\"unsupported operand for +\")"},
      {value_mul, PyValue::none(), S("x"), "error Type(\"unsupported operand for *\")"},
      {value_pow, S("x"), qz::testing::C(1, 1), "error Type(\"unsupported operand for **\")"},
      {value_add, S("x"), nan, "error Type(\"unsupported operand for +\")"},
      {value_add, p, Str("a"), "error Type(\"cannot use str as an expression\")"},
      {value_truediv, p, inf, "error Type(\"cannot use float as an expression\")"},
      {value_add, p, qz::testing::L({}), "error Type(\"cannot use list as an expression\")"},
  };
  // The row index identifies a failing case, since the operands have no single text.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(shown(cases[i].op(cases[i].a, cases[i].b)), cases[i].want) << "case " << i;
}

TEST(SymOperators, NotApplicableToPlainNumbers) {
  // sym_binary_op returns no value when neither operand is an Expr, even for a mix such as str and
  // float.
  EXPECT_FALSE(sym_binary_op(I(1), I(2), "+").has_value());
  EXPECT_FALSE(sym_binary_op(Str("a"), F(2), "*").has_value());
  EXPECT_TRUE(sym_binary_op(I(1), S("x"), "+").has_value());
}

TEST(SymOperators, NegationAndTruth) {
  EXPECT_EQ(shown(value_neg(S("x - y"))), "Expr y - x");
  EXPECT_EQ(shown(value_neg(poly_x2_plus_1())), "Poly Poly(-x**2 - 1, x, domain='QQ')");
  // Truth is false for a zero value: a symbol or a fraction is true, and an empty Poly is false.
  EXPECT_FALSE(value_truth(S("0")));
  EXPECT_TRUE(value_truth(S("x")));
  EXPECT_TRUE(value_truth(S("1/2")));
  EXPECT_FALSE(value_truth(poly_to_value(poly_new("x", {}))));
  EXPECT_TRUE(value_truth(poly_to_value(poly_new("x", {3}))));
}

// A polynomial with irrational coefficients keeps them under negation and
// truth, and its powers become expressions rather than an empty exact list.
TEST(SymOperators, PolynomialWithIrrationalCoefficients) {
  PyValue args[2] = {S("x**2 + pi*x"), Str("x")};
  PyResult p = sympy_call("Poly", args);
  ASSERT_TRUE(p);
  EXPECT_TRUE(value_truth(*p));
  // The printed domain stays 'QQ' even with pi among the coefficients.
  EXPECT_EQ(value_str(*p), "Poly(x**2 + pi*x, x, domain='QQ')");
  EXPECT_EQ(shown(value_neg(*p)), "Poly Poly(-x**2 - pi*x, x, domain='QQ')");
  EXPECT_EQ(shown(value_pow(*p, I(2))), "Expr (x**2 + pi*x)**2");
  EXPECT_EQ(shown(value_add(*p, I(1))), "Expr x**2 + pi*x + 1");
  // It does not equal the empty Poly, because the symbolic coefficient list also takes part in
  // equality.
  EXPECT_FALSE(value_eq(*p, poly_to_value(poly_new("x", {}))));
}

TEST(SymCompare, EqualityWithNumbersAndStructure) {
  const PyValue p = poly_x2_plus_1();
  struct Case {
    PyValue a, b;
    bool want;
  };
  // Numbers compare by exact value, so 1/2 equals 0.5 but 1/3 does not equal the double nearest
  // 1/3, and pi does not equal its double. An Expr never equals a str, and a Poly equals neither
  // an Expr of the same polynomial nor a Poly in another generator.
  const std::vector<Case> cases = {
      {S("2"), I(2), true},
      {I(2), S("2"), true},
      {S("1/2"), F(0.5), true},
      {S("1/3"), F(1.0 / 3), false},
      {S("1/2"), Q("1/2"), true},
      {S("1"), B(true), true},
      {S("x"), S("x"), true},
      {S("x+1"), S("1+x"), true},
      {S("x"), S("y"), false},
      {S("x"), Str("x"), false},
      {S("2"), p, false},
      {S("pi"), F(3.141592653589793), false},
      {p, poly_x2_plus_1(), true},
      {p, poly_to_value(poly_new("y", {1, 0, 1})), false},
      {p, poly_to_value(poly_new("x", {1, 0, 2})), false},
      {p, S("x**2+1"), false},
  };
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(value_eq(cases[i].a, cases[i].b), cases[i].want) << "case " << i;
}

TEST(SymCompare, OrderingThroughNumericValues) {
  // value_lt returns a result holding the bool: pi < 4 holds, and sqrt(2) ≈ 1.41421 is not below
  // 1.4.
  auto lt = value_lt(S("pi"), I(4));
  ASSERT_TRUE(lt);
  EXPECT_TRUE(*lt);
  lt = value_lt(S("sqrt(2)"), F(1.4));
  ASSERT_TRUE(lt);
  EXPECT_FALSE(*lt);
}

TEST(SymText, ReprStrAndConversions) {
  EXPECT_EQ(value_repr(S("2x^2 - 3x + 1/2")), "2*x**2 - 3*x + 1/2");
  EXPECT_EQ(value_str(S("sin(x)/x")), "sin(x)/x");
  EXPECT_EQ(value_repr(poly_x2_plus_1()), "Poly(x**2 + 1, x, domain='QQ')");
  EXPECT_EQ(value_str(poly_y()), "Poly(y, y, domain='QQ')");
  EXPECT_EQ(value_repr(qz::testing::L({S("x"), poly_y()})), "[x, Poly(y, y, domain='QQ')]");

  auto f = value_to_f64(S("pi/2"));
  ASSERT_TRUE(f);
  EXPECT_EQ(*f, 3.141592653589793 / 2);
  // Conversion to float fails for a free symbol and for a non-real value such as sqrt(pi - 4).
  EXPECT_TRUE(qz::testing::fails(value_float(S("x")), PyError::type("Cannot convert expression to float")));
  EXPECT_TRUE(qz::testing::fails(value_float(S("sqrt(pi - 4)")), PyError::type("Cannot convert expression to float")));
  // int truncates toward zero: 7/2 gives 3 and -7/2 gives -3.
  EXPECT_TRUE(qz::testing::gives(value_int(S("7/2")), I(3)));
  EXPECT_TRUE(qz::testing::gives(value_int(S("-7/2")), I(-3)));
}

TEST(SymText, AnswerJson) {
  struct Case {
    PyValue v;
    const char* want;
  };
  // Values with a real numeric value become JSON numbers, while symbolic and non-real values, nan,
  // zoo and Polys, even the constant 5, become quoted strings.
  const std::vector<Case> cases = {
      {S("pi"), "3.141592653589793"},
      {S("1/4"), "0.25"},
      {S("sqrt(2)"), "1.4142135623730951"},
      {S("x + 1"), "\"x + 1\""},
      {S("sqrt(pi - 4)"), "\"sqrt(pi - 4)\""},
      {ev(nan()), "\"nan\""},
      {ev(zoo()), "\"zoo\""},
      {poly_x2_plus_1(), "\"x**2 + 1\""},
      {poly_to_value(poly_new("x", {mpq_class(5)})), "\"5\""},
  };
  for (const auto& c : cases) EXPECT_EQ(value_to_json(c.v).dump(), c.want) << value_repr(c.v);
}

}  // namespace
}  // namespace qz
