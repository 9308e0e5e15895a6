// The normal form of expressions: order, equality, free symbols, sums,
// products, powers and functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;

// Built pairs an expression, normalized as the vector is initialized, with the tree() text it must
// render to.
struct Built {
  SymExpr got;
  const char* want;  // tree()
};

// Every case runs even after a mismatch, because EXPECT_EQ does not abort; the index in the
// message locates the failing row in a long table.
void expect_trees(const std::vector<Built>& cases) {
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(tree(cases[i].got), cases[i].want) << "case " << i;
}

// ---- order, equality, free symbols ----

TEST(SymOrder, VariantsThenContents) {
  // Each row lists a pair as a before b, or as Equal; the loop below derives the swapped
  // expectation, so no row needs to be written twice.
  struct Case {
    SymExpr a, b;
    Ordering want;
  };
  // The first rows chain the kinds in rank order: rational, pi, E, symbol, Add, Mul, Pow,
  // function, zoo, nan. Contents are compared only within one kind. Rationals go by value. Symbols
  // go by name, with "X" before "x" and a prefix before its extensions. Sums go by first differing
  // term, then by length. Powers go by base before exponent. Functions go by kind before argument,
  // so sin(z) precedes cos(a).
  const std::vector<Case> cases = {
      {n(5), pi(), Ordering::Less},
      {n(-100), x(), Ordering::Less},
      {zoo(), nan(), Ordering::Less},
      {pi(), E(), Ordering::Less},
      {E(), x(), Ordering::Less},
      {x(), add_node({n(1), x()}), Ordering::Less},
      {add_node({n(1), x()}), mul_node({n(2), x()}), Ordering::Less},
      {mul_node({n(2), x()}), pow_node(x(), n(2)), Ordering::Less},
      {pow_node(x(), n(2)), sin(x()), Ordering::Less},
      {sin(x()), zoo(), Ordering::Less},
      {n(-1), q(1, 2), Ordering::Less},
      {q(1, 2), n(1), Ordering::Less},
      {n(3), n(3), Ordering::Equal},
      {s("X"), s("x"), Ordering::Less},
      {s("x"), s("x1"), Ordering::Less},
      {s("x1"), s("y"), Ordering::Less},
      {add_node({n(1), x()}), add_node({n(1), x(), y()}), Ordering::Less},
      {add_node({x(), y()}), add_node({x(), z()}), Ordering::Less},
      {pow_node(x(), n(2)), pow_node(x(), n(3)), Ordering::Less},
      {pow_node(x(), n(9)), pow_node(y(), n(2)), Ordering::Less},
      {sin(z()), cos(s("a")), Ordering::Less},
      {sin(x()), sin(y()), Ordering::Less},
      {nan(), nan(), Ordering::Equal},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(sym_order(cases[i].a, cases[i].b), cases[i].want) << "case " << i;
    // Less must come back Greater when the arguments are swapped, and Equal must stay Equal. This
    // checks antisymmetry for every row, and the third check ties sym_eq to Ordering::Equal.
    Ordering back = cases[i].want == Ordering::Less ? Ordering::Greater : cases[i].want;
    EXPECT_EQ(sym_order(cases[i].b, cases[i].a), back) << "case " << i << " reversed";
    EXPECT_EQ(sym_eq(cases[i].a, cases[i].b), cases[i].want == Ordering::Equal) << "case " << i;
  }
}

// Equality is structural: nan equals nan and zoo equals zoo, unlike IEEE NaN. q(2, 4) equals q(1,
// 2) because rationals are compared reduced. x+1 equals 1+x because operator+ normalizes term
// order.
TEST(SymEq, StructuralNotNumeric) {
  EXPECT_TRUE(sym_eq(nan(), nan()));
  EXPECT_TRUE(sym_eq(zoo(), zoo()));
  EXPECT_TRUE(sym_eq(q(2, 4), q(1, 2)));
  EXPECT_TRUE(sym_eq(x() + n(1), n(1) + x()));
  EXPECT_FALSE(sym_eq(add_node({x(), y()}), add_node({x(), y(), z()})));
  EXPECT_FALSE(sym_eq(sin(x()), cos(x())));
  EXPECT_FALSE(sym_eq(n(1), pi()));
  // Two separately built Pow nodes over the same shared operand must still compare equal.
  SymExpr shared = x() * y();
  EXPECT_TRUE(sym_eq(pow_node(shared, n(2)), pow_node(shared, n(2))));
}

TEST(SymFreeSymbols, FirstAppearanceOrderWithoutRepeats) {
  // The seed list is taken by value and handed to sym_free_symbols, which appends to it. It is
  // then returned, so a call can pre-seed names.
  auto names = [](const SymExpr& e, std::vector<std::string> start = {}) {
    sym_free_symbols(e, start);
    return start;
  };
  // x appears in two terms but is listed once, and the order follows first appearance.
  EXPECT_EQ(names(x() * y() + pw(x(), n(2))), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(names(pw(exp(s("t")), z())), (std::vector<std::string>{"t", "z"}));
  for (const SymExpr& c : {n(2), pi(), E(), zoo(), nan()}) EXPECT_TRUE(names(c).empty());
  // A pre-seeded name keeps its place and is not repeated; only the unseen x is appended.
  EXPECT_EQ(names(x() + y(), {"y"}), (std::vector<std::string>{"y", "x"}));
  EXPECT_TRUE(sym_is_symbol_free(sin(pi()) + n(2)));
  // n(0) * x() folds to 0 while being built, so no symbol survives to be found.
  EXPECT_TRUE(sym_is_symbol_free(n(0) * x()));
  EXPECT_FALSE(sym_is_symbol_free(exp(x())));
}

// The sign lands on the numerator, 4/2 reduces to the integer 2, and any zero numerator gives 0.
TEST(SymRational, FromInts) {
  EXPECT_EQ(tree(rational_from_ints(-1, 2)), "-1/2");
  EXPECT_EQ(tree(rational_from_ints(4, 2)), "2");
  EXPECT_EQ(tree(rational_from_ints(0, 7)), "0");
}

// ---- sums and products ----

TEST(SymAdd, CollectsFoldsAndSorts) {
  // An empty sum is 0, and a single term comes back unwrapped. Like terms are collected by
  // coefficient (2x + 3x = 5x), and cancelled terms vanish. Nested sums are flattened with their
  // constants folded to the front. zoo absorbs finite terms, but zoo + zoo and any sum with nan
  // give nan. The last row shows x*y and 2*y*x recognized as one term.
  expect_trees({
      {sym_add({}), "0"},
      {sym_add({x()}), "x"},
      {sym_add({n(2), n(3)}), "5"},
      {sym_add({x(), n(2), n(-2)}), "x"},
      {x() + x(), "Mul(2, x)"},
      {x() + n(-1) * x(), "0"},
      {sym_add({n(2) * x(), n(3) * x(), n(1), n(1)}), "Add(2, Mul(5, x))"},
      {sym_add({x(), y(), x() * y()}), "Add(x, y, Mul(x, y))"},
      {sym_add({n(1), x(), pw(x(), n(2))}), "Add(1, x, Pow(x, 2))"},
      {sym_add({n(1) + x(), n(2) + y()}), "Add(3, x, y)"},
      {n(1) + zoo(), "zoo"},
      {zoo() + zoo(), "nan"},
      {zoo() + nan(), "nan"},
      {x() + nan(), "nan"},
      {sym_add({x() * y(), n(2) * y() * x()}), "Mul(3, x, y)"},
  });
}

// Equal bases merge by adding exponents (x * x**-1 → 1, sqrt(x) * sqrt(x) → x), and rational
// coefficients fold. A rational times a sum distributes over its terms. exp factors and E merge
// into a single exp of the summed arguments. 0 annihilates finite factors, but 0 * zoo is nan. The
// two Pow(x, zoo) factors collapse the whole product to nan even beside y.
TEST(SymMul, MergesBasesAndDistributesCoefficients) {
  expect_trees({
      {x() * x(), "Pow(x, 2)"},
      {x() * pw(x(), n(-1)), "1"},
      {sym_mul({x(), y(), x()}), "Mul(y, Pow(x, 2))"},
      {sym_mul({n(2), n(3), x()}), "Mul(6, x)"},
      {(n(2) * x()) * q(1, 2), "x"},
      {n(2) * (x() + y()), "Add(Mul(2, x), Mul(2, y))"},
      {n(-1) * (x() + n(-1) * y()), "Add(y, Mul(-1, x))"},
      {exp(x()) * exp(y()), "exp(Add(x, y))"},
      {E() * exp(x()), "exp(Add(1, x))"},
      {E() * E(), "exp(2)"},
      {sym_mul({E()}), "E"},
      {n(0) * x(), "0"},
      {n(0) * zoo(), "nan"},
      {zoo() * x(), "zoo"},
      {zoo() * zoo(), "zoo"},
      {sym_mul({y(), pow_node(x(), zoo()), pow_node(x(), zoo())}), "nan"},
      {pw(x(), q(1, 2)) * pw(x(), q(1, 2)), "x"},
      {pw(n(2), q(1, 2)) * pw(n(2), q(1, 2)), "2"},
      {sym_div(n(1), n(2)), "1/2"},
      {sym_div(x(), x()), "1"},
      {sym_neg(x() - y()), "Add(y, Mul(-1, x))"},
  });
}

TEST(SymSplitAndScale, InverseOperations) {
  // coeff and rest are the expected tree() texts of the pair returned by sym_split_coeff.
  struct Split {
    SymExpr term;
    const char* coeff;
    const char* rest;
  };
  // A bare rational splits into itself and 1. A product with no leading rational gets coefficient
  // 1. A remainder of several factors stays a Mul.
  const std::vector<Split> splits = {
      {n(5), "5", "1"},
      {mul_node({n(3), x()}), "3", "x"},
      {mul_node({n(3), x(), y()}), "3", "Mul(x, y)"},
      {mul_node({x(), y()}), "1", "Mul(x, y)"},
  };
  for (const auto& c : splits) {
    auto [k, rest] = sym_split_coeff(c.term);
    EXPECT_EQ(tree(SymExpr::rational(k)), c.coeff);
    EXPECT_EQ(tree(rest), c.rest);
  }
  // sym_scale by 0 gives 0 and by 1 returns its argument unchanged. Over a sum it distributes, and
  // into a Mul it becomes the leading factor.
  expect_trees({
      {sym_scale(0, x()), "0"},
      {sym_scale(3, n(1)), "3"},
      {sym_scale(1, x()), "x"},
      {sym_scale(2, x() + n(1)), "Add(2, Mul(2, x))"},
      {sym_scale(2, mul_node({x(), y()})), "Mul(2, x, y)"},
  });
}

// ---- powers ----

TEST(SymPow, SpecialValuesAndExactPowers) {
  // Anything to the power 0 is 1, even zoo and 0, but nan**0 stays nan. zoo**-1 is 0 and zoo**x is
  // nan. A rational base with a rational exponent pulls out its largest perfect power: 8**(3/2) =
  // 8 * sqrt(8) = 16 * 2**(1/2), and (2/9)**(-1/2) = 3/sqrt(2) = 3/2 * 2**(1/2). (x**2)**(1/2)
  // needs Abs, but (x**4)**(1/2) does not. A product raised to a power distributes.
  expect_trees({
      {pw(x(), n(0)), "1"},
      {pw(zoo(), n(0)), "1"},
      {pw(n(0), n(0)), "1"},
      {pw(x(), n(1)), "x"},
      {pw(n(1), x()), "1"},
      {pw(nan(), n(0)), "nan"},
      {pw(E(), x()), "exp(x)"},
      {pw(E(), n(2)), "exp(2)"},
      {pw(zoo(), n(2)), "zoo"},
      {pw(zoo(), n(-1)), "0"},
      {pw(zoo(), x()), "nan"},
      {pw(x(), zoo()), "Pow(x, zoo)"},
      {pw(n(0), n(2)), "0"},
      {pw(n(0), n(-1)), "zoo"},
      {pw(n(0), q(1, 2)), "0"},
      {pw(n(0), q(-1, 2)), "zoo"},
      {pw(n(0), x()), "Pow(0, x)"},
      {pw(n(2), n(10)), "1024"},
      {pw(q(2, 3), n(-2)), "9/4"},
      {pw(n(-2), n(3)), "-8"},
      {pw(n(4), q(1, 2)), "2"},
      {pw(n(8), q(2, 3)), "4"},
      {pw(n(12), q(1, 2)), "Mul(2, Pow(3, 1/2))"},
      {pw(n(8), q(3, 2)), "Mul(16, Pow(2, 1/2))"},
      {pw(n(2), q(1, 2)), "Pow(2, 1/2)"},
      {pw(q(2, 9), q(-1, 2)), "Mul(3/2, Pow(2, 1/2))"},
      {pw(q(1, 2), q(1, 2)), "Pow(2, -1/2)"},
      {pw(q(3, 2), q(1, 2)), "Mul(Pow(3, 1/2), Pow(2, -1/2))"},
      {pw(n(-8), q(1, 3)), "Pow(-8, 1/3)"},
      {pw(n(2), SymExpr::rational(mpq_class(1, mpz_class("4294967296")))), "Pow(2, 1/4294967296)"},
      {pw(pw(x(), n(2)), q(1, 2)), "Abs(x)"},
      {pw(pw(x(), n(4)), q(1, 2)), "Pow(x, 2)"},
      {pw(pow_node(pi(), n(2)), q(1, 2)), "Pow(Pow(pi, 2), 1/2)"},
      {pw(Abs(x()), n(2)), "Pow(x, 2)"},
      {pw(Abs(x()), n(3)), "Pow(Abs(x), 3)"},
      {pw(pw(x(), q(1, 2)), n(2)), "x"},
      {pw(pw(x(), y()), n(2)), "Pow(x, Mul(2, y))"},
      {pw(exp(x()), n(3)), "exp(Mul(3, x))"},
      {pw(n(2) * x(), n(2)), "Mul(4, Pow(x, 2))"},
      {pw(n(2) * x(), n(-1)), "Mul(1/2, Pow(x, -1))"},
      {sym_sqrt(n(9)), "3"},
      {sym_sqrt(n(8)), "Mul(2, Pow(2, 1/2))"},
      {sym_sqrt(pw(x(), n(2))), "Abs(x)"},
  });
}

TEST(SymPow, ExponentBeyondSixtyFourBitsStaysAPower) {
  // 2**70 exceeds 64 bits; such an exponent must leave the node as an unevaluated Pow with base 2.
  mpz_class big;
  mpz_ui_pow_ui(big.get_mpz_t(), 2, 70);
  SymExpr p = pw(n(2), SymExpr::rational(mpq_class(big)));
  EXPECT_TRUE(p.is(SymKind::Pow));
  EXPECT_EQ(tree(p.base()), "2");
}

TEST(SymPow, ExtractPowerFactor) {
  // Each row names n, exponent q and the expected root and rest with n = root**q * rest. For
  // example, 1048576 = 2**20 = 64**3 * 4.
  struct Case {
    const char* n;
    unsigned long q;
    const char* root;
    const char* rest;
  };
  const std::vector<Case> cases = {
      {"12", 2, "2", "3"},
      {"1", 5, "1", "1"},
      {"1048576", 3, "64", "4"},
      {"10000600009", 2, "100003", "1"},   // 100003**2: found by the final root
      {"20001200018", 2, "1", "20001200018"},  // 2 * 100003**2: the trial bound stops first
      {"72", 3, "2", "9"},
      {"1024", 4294967295UL, "1", "1024"},  // a huge exponent divides nothing
  };
  for (const auto& c : cases) {
    auto [root, rest] = extract_power_factor(mpz_class(c.n), c.q);
    EXPECT_EQ(root.get_str(), c.root) << c.n << " " << c.q;
    EXPECT_EQ(rest.get_str(), c.rest) << c.n << " " << c.q;
  }
}

// ---- functions ----

TEST(SymBuild, ExactValuesAndSymmetries) {
  // The pi fractions are built by division, so each argument reaches the function already in
  // normalized rational-times-pi form.
  SymExpr p6 = pi() / n(6), p4 = pi() / n(4), p3 = pi() / n(3), p2 = pi() / n(2);
  auto F = [](SymFunc k, SymExpr a) { return f(k, std::move(a)); };
  // Odd functions (sin, tan, cot, csc, asin, atan, sinh, tanh) pull out a leading -1, and even
  // ones (cos, sec, cosh) drop it. Arguments reduce modulo the period: 7pi/6 and -13pi/6 both give
  // -1/2. A minus is pulled only from a sum that looks negative, so sin(x - y) and sin(y - x) stay
  // as written. acos is neither odd nor even and keeps its sign.
  expect_trees({
      {sin(pi()), "0"},
      {cos(pi()), "-1"},
      {sin(p6), "1/2"},
      {cos(p3), "1/2"},
      {sin(n(7) * p6), "-1/2"},
      {sin(-p2), "-1"},
      {sin(p4), "Mul(1/2, Pow(2, 1/2))"},
      {sin(n(2) * p3), "Mul(1/2, Pow(3, 1/2))"},
      {F(SymFunc::Tan, p4), "1"},
      {F(SymFunc::Tan, p3), "Pow(3, 1/2)"},
      {F(SymFunc::Tan, p2), "zoo"},
      {F(SymFunc::Sec, p3), "2"},
      {F(SymFunc::Csc, p6), "2"},
      {F(SymFunc::Cot, n(0)), "zoo"},
      {F(SymFunc::Cot, p2), "0"},
      {cos(n(0)), "1"},
      {sin(n(-13) * p6), "-1/2"},
      {sin(pi() / n(5)), "sin(Mul(1/5, pi))"},
      {sin(-pi() / n(5)), "Mul(-1, sin(Mul(1/5, pi)))"},
      {sin(n(2)), "sin(2)"},
      {sin(n(-2)), "Mul(-1, sin(2))"},
      {sin(-x()), "Mul(-1, sin(x))"},
      {cos(-x()), "cos(x)"},
      {F(SymFunc::Sec, -x()), "sec(x)"},
      {F(SymFunc::Cot, -x()), "Mul(-1, cot(x))"},
      {sin(x() - y()), "sin(Add(x, Mul(-1, y)))"},
      {sin(y() - x()), "sin(Add(y, Mul(-1, x)))"},
      {sin(-x() - y()), "Mul(-1, sin(Add(x, y)))"},
      {F(SymFunc::Asin, n(1)), "Mul(1/2, pi)"},
      {F(SymFunc::Asin, n(-1)), "Mul(-1/2, pi)"},
      {F(SymFunc::Asin, q(-1, 2)), "Mul(-1, asin(1/2))"},
      {F(SymFunc::Atan, n(1)), "Mul(1/4, pi)"},
      {F(SymFunc::Atan, n(-1)), "Mul(-1/4, pi)"},
      {F(SymFunc::Atan, -x()), "Mul(-1, atan(x))"},
      {F(SymFunc::Acos, n(0)), "Mul(1/2, pi)"},
      {F(SymFunc::Acos, n(1)), "0"},
      {F(SymFunc::Acos, n(-1)), "pi"},
      {F(SymFunc::Acos, q(1, 2)), "acos(1/2)"},
      {F(SymFunc::Acos, -x()), "acos(Mul(-1, x))"},
      {F(SymFunc::Sinh, n(0)), "0"},
      {F(SymFunc::Tanh, -x()), "Mul(-1, tanh(x))"},
      {F(SymFunc::Cosh, n(0)), "1"},
      {F(SymFunc::Cosh, n(-2)), "cosh(2)"},
      {exp(n(0)), "1"},
      {exp(n(1)), "E"},
      {exp(log(x())), "x"},
      {exp(n(2)), "exp(2)"},
      {log(n(1)), "0"},
      {log(n(0)), "zoo"},
      {log(E()), "1"},
      {log(exp(x())), "x"},
      {log(n(2)), "log(2)"},
      {log(n(-1)), "log(-1)"},
      {Abs(q(-3, 4)), "3/4"},
      {Abs(-x()), "Abs(x)"},
      {Abs(Abs(x())), "Abs(x)"},
      {Abs(pw(x(), n(2))), "Pow(x, 2)"},
      {Abs(pw(x(), n(-2))), "Pow(x, -2)"},
      {Abs(pw(x(), n(3))), "Abs(Pow(x, 3))"},
      {Abs(pi()), "Abs(pi)"},
      {sin(zoo()), "nan"},
      {exp(zoo()), "nan"},
      {log(zoo()), "zoo"},
      {Abs(zoo()), "zoo"},
  });
  // Every function kind maps nan to nan; the loop reaches kinds by casting 0..kSymFuncCount-1, so
  // it relies on SymFunc values being contiguous from 0.
  for (int k = 0; k < kSymFuncCount; ++k) EXPECT_EQ(tree(F(static_cast<SymFunc>(k), nan())), "nan");
}

TEST(SymBuild, SineTableAtEveryTwelfthAndQuarter) {
  // Both sin(q*pi) and sin((q + 1/2)*pi) are tabulated, or neither is.
  for (int k = -48; k <= 48; ++k) {
    // k/12 spans the twelfths in [-4, 4] and k/8 the eighths in [-6, 6].
    mpq_class a(k, 12), b(k, 8);
    // GMP does not reduce an mpq_class built from two integers; canonicalizing turns 6/12 into 1/2
    // before the lookup.
    a.canonicalize();
    b.canonicalize();
    for (const mpq_class& v : {a, b}) {
      // sin((v + 1/2)pi) equals cos(v pi), so the table must cover sine and cosine at the same
      // points.
      bool s = exact_sin_pi(v).has_value(), c = exact_sin_pi(v + mpq_class(1, 2)).has_value();
      EXPECT_EQ(s, c) << v.get_str();
      if (!s) continue;
      // Each tabulated exact value must agree with std::sin to within 1e-14 when evaluated in
      // doubles.
      auto [d, err] = sym_evalf(*exact_sin_pi(v), no_symbol_values());
      ASSERT_FALSE(err);
      EXPECT_NEAR(d, std::sin(v.get_d() * 3.141592653589793), 1e-14) << v.get_str();
    }
  }
  EXPECT_FALSE(exact_sin_pi(mpq_class(1, 5)));
}

TEST(SymBuild, ExtractMinus) {
  // Only a clearly negative leading sign is extracted. x - y is left alone, so sin(x - y) above is
  // not rewritten.
  EXPECT_FALSE(sym_extract_minus(n(2)));
  EXPECT_EQ(tree(*sym_extract_minus(n(-2))), "2");
  EXPECT_EQ(tree(*sym_extract_minus(-x())), "x");
  EXPECT_FALSE(sym_extract_minus(x() - y()));
  EXPECT_TRUE(sym_looks_negative(n(-1) - x()));  // the first non-rational term decides
  EXPECT_FALSE(sym_looks_negative(n(-1) + x()));
  EXPECT_EQ(tree(SymExpr::rational(rational_abs(mpq_class(-5, 3)))), "5/3");
}

// ---- text ----

TEST(SymPrint, TextsOfStructures) {
  struct Case {
    SymExpr e;
    const char* want;
  };
  // Terms of a sum print by descending degree with rationals last, and pi ranks before 1. A
  // negative coefficient turns into subtraction, and a rational one into division. Negative
  // exponents move to a denominator. Exponent 1/2 prints as sqrt, and -1/2 as 1/sqrt. Other
  // fractional or negative exponents, and negative or fractional bases, are parenthesized. An
  // empty sum prints as an empty string.
  const std::vector<Case> cases = {
      {n(-7), "-7"},
      {q(3, 4), "3/4"},
      {q(-3, 4), "-3/4"},
      {SymExpr::rational(mpq_class(mpz_class("123456789012345678901234567890"))), "123456789012345678901234567890"},
      {add_node({n(1), x(), pw(x(), n(2))}), "x**2 + x + 1"},
      {add_node({pw(x(), n(2)), n(1), x()}), "x**2 + x + 1"},
      {add_node({q(1, 2), mul_node({n(-3), x()}), mul_node({n(2), pw(x(), n(2))})}), "2*x**2 - 3*x + 1/2"},
      {add_node({n(1), pi()}), "pi + 1"},
      {add_node({x(), n(1), pow_node(x(), n(-1))}), "x + 1 + 1/x"},
      {add_node({mul_node({n(-1), x()}), n(1)}), "-x + 1"},
      {add_node({n(-1), x()}), "x - 1"},
      {add_node({x(), y(), x() * y()}), "x*y + x + y"},
      {add_node({}), ""},
      {mul_node({n(-1), x()}), "-x"},
      {mul_node({q(1, 2), x()}), "x/2"},
      {mul_node({q(-3, 4), x(), pow_node(y(), n(-2))}), "-3*x/(4*y**2)"},
      {mul_node({q(1, 2), pow_node(x(), n(-1))}), "1/(2*x)"},
      {mul_node({n(-1), pow_node(x(), n(-1))}), "-1/x"},
      {mul_node({x(), pow_node(y() + n(1), n(-1))}), "x/(y + 1)"},
      {mul_node({x(), y() + n(1)}), "x*(y + 1)"},
      {mul_node({x(), pow_node(n(2), q(-1, 2))}), "x/sqrt(2)"},
      {mul_node({n(3), pow_node(x() + n(1), n(-2))}), "3/(x + 1)**2"},
      {pow_node(x() + n(1), n(2)), "(x + 1)**2"},
      {pow_node(x(), q(1, 2)), "sqrt(x)"},
      {pow_node(n(2), q(1, 2)), "sqrt(2)"},
      {pow_node(x() + n(1), q(-1, 2)), "1/sqrt(x + 1)"},
      {pow_node(x() + n(1), q(1, 2)), "sqrt(x + 1)"},
      {pow_node(x(), n(-1)), "1/x"},
      {pow_node(x() + n(1), n(-1)), "1/(x + 1)"},
      {pow_node(x(), n(-2)), "x**(-2)"},
      {pow_node(x(), q(1, 3)), "x**(1/3)"},
      {pow_node(x(), q(-3, 2)), "x**(-3/2)"},
      {pow_node(n(2), x()), "2**x"},
      {pow_node(n(-2), x()), "(-2)**x"},
      {pow_node(q(1, 2), x()), "(1/2)**x"},
      {pow_node(x(), y() + n(1)), "x**(y + 1)"},
      {pow_node(x(), sin(y())), "x**(sin(y))"},
      {pow_node(x(), pi()), "x**pi"},
      {pow_node(pow_node(x(), n(2)), y()), "(x**2)**y"},
      {pow_node(x() * y(), n(2)), "(x*y)**2"},
      {exp(x() + n(1)), "exp(x + 1)"},
      {sin(x() + n(1)), "sin(x + 1)"},
      {Abs(x()), "Abs(x)"},
      {zoo(), "zoo"},
      {nan(), "nan"},
      {E(), "E"},
      {add_node({x(), mul_node({n(-2), y()})}), "x - 2*y"},
  };
  // The tree text is attached so a wrong print can be matched to its structure.
  for (const auto& c : cases) EXPECT_EQ(sym_print(c.e), c.want) << tree(c.e);
}

TEST(SymPrint, DegreeOrdersTermsOfSums) {
  // Degree adds the exponents of symbol factors: x * y**(3/2) gives 1 + 3/2 = 5/2. Symbol-free
  // factors and function calls count as 0.
  EXPECT_EQ(sym_print_degree(x() * pw(y(), q(3, 2))), mpq_class(5, 2));
  EXPECT_EQ(sym_print_degree(pw(pi(), n(2))), 0);
  EXPECT_EQ(sym_print_degree(sin(x())), 0);
  // At equal degree a rational goes after pi, and sin(x) does not go before pi.
  EXPECT_TRUE(sym_print_order(x(), n(3)));
  EXPECT_FALSE(sym_print_order(n(3), pi()));
  EXPECT_TRUE(sym_print_order(pi(), n(3)));
  EXPECT_FALSE(sym_print_order(sin(x()), pi()));
}

// ---- evaluation in doubles ----

template <class Reason>
struct EvalCase {
  SymExpr e;
  double want;  // NaN: any NaN
  // Empty means evaluation must succeed; otherwise the exact reason is expected.
  std::optional<Reason> err;
};

template <class Reason, class Evaluate>
void expect_evaluations(const std::vector<EvalCase<Reason>>& cases, Evaluate evaluate) {
  for (size_t i = 0; i < cases.size(); ++i) {
    auto [d, err] = evaluate(cases[i].e, no_symbol_values());
    EXPECT_EQ(err, cases[i].err) << "case " << i << " " << tree(cases[i].e);
    if (cases[i].err || err) continue;
    if (std::isnan(cases[i].want)) {
      EXPECT_TRUE(std::isnan(d)) << "case " << i;
    } else {
      EXPECT_EQ(d, cases[i].want) << "case " << i;
    }
  }
}

TEST(SymEvalf, ValuesAndFailures) {
  using Err = std::optional<EvalfError>;
  const Err U = EvalfError::Undefined, R = EvalfError::NotReal;
  // An unset symbol is Undefined even under a raw 0 in an unsimplified Mul, so evaluation does not
  // shortcut on zero. Odd roots of negatives are NotReal. For base 1 the exponent must fit a
  // 32-bit int: -2147483648 passes, while one past either end is Undefined. Overflow such as
  // 10**400 or 10**200 * 10**200 is Undefined. func_node builds calls without simplification.
  expect_evaluations<EvalfError>({
      {pi(), 3.141592653589793, {}},
      {E(), 2.718281828459045, {}},
      {add_node({}), 0.0, {}},
      {mul_node({}), 1.0, {}},
      {q(1, 3), 1.0 / 3, {}},
      {x(), 0, U},
      {mul_node({n(0), x()}), 0, U},
      {pow_node(n(-4), q(1, 2)), 0, R},
      {pow_node(n(-8), q(1, 3)), 0, R},
      {pow_node(n(-2), n(3)), -8.0, {}},
      {pow_node(n(0), n(-1)), 0, U},
      {pow_node(n(0), q(-1, 3)), 0, U},
      {pow_node(n(0), -pi()), 0, U},
      {pow_node(n(-2), pi()), 0, R},
      {log(n(0) * pi()), 0, U},
      {SymExpr::func_node(SymFunc::Log, n(0)), 0, U},
      {SymExpr::func_node(SymFunc::Log, n(-1)), 0, R},
      {SymExpr::func_node(SymFunc::Asin, q(3, 2)), 0, R},
      {SymExpr::func_node(SymFunc::Acos, n(-2)), 0, R},
      {pow_node(n(1), SymExpr::rational(mpq_class(mpz_class("-2147483649")))), 0, U},
      {pow_node(n(1), SymExpr::rational(mpq_class(mpz_class("2147483648")))), 0, U},
      {pow_node(n(1), SymExpr::rational(mpq_class(mpz_class("-2147483648")))), 1.0, {}},
      {pow_node(n(10), n(400)), 0, U},
      {mul_node({pow_node(n(10), n(200)), pow_node(n(10), n(200))}), 0, U},
      {pow_node(n(10), q(1001, 2)), 0, U},
      {nan(), 0, U},
      {zoo(), 0, U},
      {SymExpr::func_node(SymFunc::Abs, zoo()), 0, U},
      {SymExpr::func_node(SymFunc::Csc, n(0)), 0, U},
      {SymExpr::func_node(SymFunc::Cot, n(0)), 0, U},
      {SymExpr::func_node(SymFunc::Sec, n(0)), 1.0, {}},
      {SymExpr::func_node(SymFunc::Log, n(2)), 0.6931471805599453, {}},
      {pow_node(n(2), q(1, 2)), 1.4142135623730951, {}},
      {pow_node(pi() - n(4), n(2)), (3.141592653589793 - 4) * (3.141592653589793 - 4), {}},
  }, sym_evalf);
  // The lookup supplies 2.5 for x only, so any expression using y is Undefined.
  auto look = [](std::string_view name) { return name == "x" ? std::optional<double>(2.5) : std::nullopt; };
  EXPECT_EQ(sym_evalf(x() * n(2), look).first, 5.0);
  EXPECT_EQ(sym_evalf(x() * y(), look).second, U);
}

TEST(SymEvalReal, ValuesAndThreeReasons) {
  using Err = std::optional<RealEvalError>;
  const Err D = RealEvalError::DivisionByZero, U = RealEvalError::Undefined, R = RealEvalError::NotReal;
  const double inf = std::numeric_limits<double>::infinity();
  // Unlike sym_evalf, a zero divisor gets its own reason, and log(0) gives -inf. Exponents are not
  // range-limited: 2**(2**40) is inf and 2**(-2**40) is 0. A 401-digit integer must yield some
  // NaN, not an error.
  expect_evaluations<RealEvalError>({
      {pi(), 3.141592653589793, {}},
      {E(), 2.718281828459045, {}},
      {q(1, 3), 0.3333333333333333, {}},
      {x() + n(1), 0, U},
      {zoo(), 0, U},
      {nan(), 0, U},
      {SymExpr::func_node(SymFunc::Csc, n(0)), 0, D},
      {SymExpr::func_node(SymFunc::Cot, n(0)), 0, D},
      {SymExpr::func_node(SymFunc::Sec, n(0)), 1.0, {}},
      {SymExpr::func_node(SymFunc::Log, n(0)), -inf, {}},
      {SymExpr::func_node(SymFunc::Log, n(-1)), 0, R},
      {pow_node(n(0), n(-1)), 0, D},
      {pow_node(n(0), -pi()), 0, D},
      {pow_node(n(-8), q(1, 3)), 0, R},
      {pow_node(n(-2), n(3)), -8.0, {}},
      {pow_node(n(2), SymExpr::rational(mpq_class(mpz_class("1099511627776")))), inf, {}},
      {pow_node(n(2), SymExpr::rational(mpq_class(mpz_class("-1099511627776")))), 0.0, {}},
      {pow_node(n(-4), q(1, 2)), 0, R},
      {pow_node(n(4), q(1, 2)), 2.0, {}},
      {SymExpr::func_node(SymFunc::Asin, q(3, 2)), 0, R},
      {SymExpr::func_node(SymFunc::Asin, n(1)), 1.5707963267948966, {}},
      {pow_node(n(10), n(400)), inf, {}},  // no finiteness test here
      {SymExpr::rational(mpq_class(mpz_class("1" + std::string(400, '0')))), std::numeric_limits<double>::quiet_NaN(), {}},
  }, sym_eval_real);
}

}  // namespace
}  // namespace qz
