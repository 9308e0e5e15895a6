// Polynomials in one variable, and the reading of expressions as polynomials.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;

// canonicalize is needed because GMP does not reduce a fraction read from a string, and an
// unreduced "2/4" would not compare equal to 1/2.
RatList rats(std::initializer_list<const char*> texts) {
  RatList out;
  for (const char* t : texts) {
    mpq_class v(t);
    v.canonicalize();
    out.push_back(v);
  }
  return out;
}
// Coefficients run from the constant term upward, so P({"1", "0", "1"}) is x**2 + 1; the generator
// defaults to x.
Poly P(std::initializer_list<const char*> coeffs, const char* gen = "x") { return poly_new(gen, rats(coeffs)); }
std::string text(const Poly& p) { return sym_print(poly_as_expr(p)); }

TEST(Poly, NormalFormAndArithmetic) {
  // The sum cancels to zero, stored as an empty list, while poly_all_coeffs lists highest degree
  // first and still reports a single 0.
  Poly zero = poly_add(P({"1", "0", "1"}), P({"-1", "0", "-1"}).coeffs);
  EXPECT_TRUE(zero.coeffs.empty());
  EXPECT_EQ(poly_all_coeffs(zero.coeffs), rats({"0"}));
  EXPECT_EQ(value_repr(poly_to_value(zero)), "Poly(0, x, domain='QQ')");
  // Zero high-order coefficients are dropped, leaving 1 + 2x with two entries.
  EXPECT_EQ(P({"1", "2", "0", "0"}).coeffs.size(), 2u);
  // A power of 0, even of the zero polynomial, is the constant 1.
  EXPECT_EQ(poly_pow(zero, 0).coeffs, rats({"1"}));
  EXPECT_TRUE(poly_pow(zero, 3).coeffs.empty());
  EXPECT_EQ(text(poly_pow(P({"1", "1"}), 3)), "x**3 + 3*x**2 + 3*x + 1");
  EXPECT_EQ(text(poly_neg(P({"1", "-2"}))), "2*x - 1");
  EXPECT_EQ(text(poly_mul(P({"1", "1"}), rats({"-1", "1"}))), "x**2 - 1");
  EXPECT_TRUE(poly_mul(P({"1", "1"}), {}).coeffs.empty());
  // The product keeps the left operand's generator; the right operand is a bare coefficient list.
  EXPECT_EQ(poly_mul(P({"1"}, "t"), rats({"2"})).gen, "t");
}

TEST(Poly, DivisionGcdAndMonic) {
  auto [q1, r1] = poly_divmod(P({"-1", "0", "1"}), rats({"-1", "1"}));
  EXPECT_EQ(text(q1), "x + 1");
  EXPECT_TRUE(r1.coeffs.empty());
  // A divisor of higher degree gives an empty quotient and returns the dividend as remainder.
  auto [q2, r2] = poly_divmod(P({"0", "1"}), rats({"0", "0", "1"}));
  EXPECT_TRUE(q2.coeffs.empty());
  EXPECT_EQ(text(r2), "x");
  auto [q3, r3] = poly_divmod(P({"1", "2", "3", "4"}), rats({"1", "2"}));
  // Quotient times divisor plus remainder must rebuild the dividend, and dividing by a linear
  // divisor leaves a constant remainder.
  EXPECT_EQ(text(poly_add(poly_mul(q3, rats({"1", "2"})), r3.coeffs)), "4*x**3 + 3*x**2 + 2*x + 1");
  EXPECT_EQ(r3.coeffs.size(), 1u);

  // gcd results are monic: x**2 - 1 and 2x - 2 give x - 1, coprime inputs give 1, and a zero
  // partner returns the other input made monic.
  EXPECT_EQ(text(poly_gcd(P({"-1", "0", "1"}), P({"-2", "2"}))), "x - 1");
  EXPECT_EQ(text(poly_gcd(P({"1", "1"}), P({"2", "1"}))), "1");
  EXPECT_EQ(text(poly_gcd(P({"4", "2"}), P({}))), "x + 2");
  EXPECT_TRUE(poly_gcd(P({}), P({})).coeffs.empty());
  EXPECT_EQ(text(poly_monic(P({"4", "2"}))), "x + 2");
  EXPECT_EQ(text(poly_monic(P({"1", "3"}))), "x + 1/3");
}

TEST(Poly, CalculusAndValues) {
  EXPECT_TRUE(poly_diff(P({"5"})).coeffs.empty());
  EXPECT_EQ(text(poly_diff(P({"1", "1", "1", "1"}))), "3*x**2 + 2*x + 1");
  EXPECT_EQ(text(poly_integrate(P({"2", "0", "3"}))), "x**3 + 2*x");
  EXPECT_TRUE(poly_integrate(P({})).coeffs.empty());
  // -3 + 0*(1/2) + 2*(1/2)**2 = -5/2.
  EXPECT_EQ(poly_horner(rats({"-3", "0", "2"}), mpq_class(1, 2)), mpq_class(-5, 2));
  EXPECT_EQ(poly_horner({}, mpq_class(7)), 0);
  EXPECT_EQ(poly_all_coeffs(rats({"1", "2", "3"})), rats({"3", "2", "1"}));
  EXPECT_EQ(sym_print(poly_as_expr(P({"1", "0", "3"}))), "3*x**2 + 1");
  EXPECT_EQ(tree(poly_as_expr(P({}))), "0");
}

TEST(Poly, SquareFreeDecomposition) {
  // 2x**3 - 6x + 4 = 2*(x - 1)**2*(x + 2), so the leading coefficient 2 is split off and the monic
  // factors come in order of multiplicity.
  auto [lc, f] = poly_sqf_list(P({"4", "-6", "0", "2"}));  // 2*(x - 1)**2*(x + 2)
  EXPECT_EQ(lc, 2);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(text(f[0].first), "x + 2");
  EXPECT_EQ(f[0].second, 1u);
  EXPECT_EQ(text(f[1].first), "x - 1");
  EXPECT_EQ(f[1].second, 2u);
  auto [lc3, f3] = poly_sqf_list(P({"-1", "3", "-3", "1"}));  // (x - 1)**3
  EXPECT_EQ(lc3, 1);
  ASSERT_EQ(f3.size(), 1u);
  EXPECT_EQ(text(f3[0].first), "x - 1");
  EXPECT_EQ(f3[0].second, 3u);
  auto [lc5, f5] = poly_sqf_list(P({"5"}));
  EXPECT_EQ(lc5, 5);
  EXPECT_TRUE(f5.empty());
  auto [lc0, f0] = poly_sqf_list(P({}));
  EXPECT_EQ(lc0, 0);
  EXPECT_TRUE(f0.empty());
  // The square-free part is the product of the distinct factors, (x - 1)(x + 2), made monic.
  EXPECT_EQ(text(poly_sqf_part(P({"4", "-6", "0", "2"}))), "x**2 + x - 2");
  EXPECT_EQ(text(poly_sqf_part(P({"7"}))), "1");
}

// lc * prod(factor**m) rebuilds the polynomial; factors are monic, square-free,
// pairwise coprime and in increasing multiplicity.
TEST(Poly, SquareFreeDecompositionRebuildsRandomProducts) {
  // The fixed seed makes the sixty random products the same on every run.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coef(-4, 4), mult(1, 3), count(1, 3);
  for (int round = 0; round < 60; ++round) {
    Poly f = P({"3"});
    int k = count(rng);
    for (int i = 0; i < k; ++i) {
      int a = coef(rng), b = coef(rng);
      // A zero leading coefficient would make the factor a constant, so a is forced to 1.
      if (a == 0) a = 1;
      Poly lin = poly_new("x", {mpq_class(b), mpq_class(a)});
      f = poly_mul(f, poly_pow(lin, static_cast<uint32_t>(mult(rng))).coeffs);
    }
    auto [lc, factors] = poly_sqf_list(f);
    Poly rebuilt = poly_new("x", {lc});
    uint32_t last = 0;
    for (const auto& [g, m] : factors) {
      EXPECT_GT(m, last);
      last = m;
      EXPECT_EQ(g.coeffs.back(), 1);
      // A factor is square-free when its gcd with its derivative is a constant, a single
      // coefficient.
      EXPECT_EQ(poly_gcd(g, poly_diff(g)).coeffs.size(), 1u) << text(g);
      rebuilt = poly_mul(rebuilt, poly_pow(g, m).coeffs);
    }
    EXPECT_EQ(rebuilt.coeffs, f.coeffs) << text(f);
    Poly part = poly_sqf_part(f);
    EXPECT_EQ(poly_divmod(f, part.coeffs).second.coeffs.size(), 0u) << text(f);
  }
}

TEST(Poly, EqualityComparesGeneratorCoefficientsAndSymbolicLists) {
  EXPECT_TRUE(poly_eq(P({"1", "2"}), P({"1", "2"})));
  EXPECT_FALSE(poly_eq(P({"1", "2"}), P({"1", "2"}, "y")));
  EXPECT_FALSE(poly_eq(P({"1", "2"}), P({"1", "3"})));
  Poly a = P({}), b = P({});
  // Equality compares the symbolic lists by content, since a and b hold separate but equal lists.
  a.sym_coeffs = std::make_shared<const SymList>(SymList{n(0), pi()});
  b.sym_coeffs = std::make_shared<const SymList>(SymList{n(0), pi()});
  EXPECT_TRUE(poly_eq(a, b));
  EXPECT_FALSE(poly_eq(a, P({})));
  b.sym_coeffs = std::make_shared<const SymList>(SymList{n(0), E()});
  EXPECT_FALSE(poly_eq(a, b));
}

// ---- expressions as polynomials ----

TEST(SymPolyCoeffs, ListsAndRefusals) {
  // Lists the coefficients in ascending degree as trees, or "none" when sym_poly_coeffs refuses,
  // as it does here for negative and fractional powers, sin and the power 513.
  auto coeffs = [](const SymExpr& e, const char* v = "x") -> std::string {
    auto c = sym_poly_coeffs(e, v);
    if (!c) return "none";
    std::string out;
    for (const auto& t : *c) out += (out.empty() ? "" : ", ") + tree(t);
    return out;
  };
  EXPECT_EQ(coeffs(n(3) * pw(x(), n(2)) + y() * x()), "0, y, 3");
  EXPECT_EQ(coeffs(pw(x() + n(1), n(2))), "1, 2, 1");
  EXPECT_EQ(coeffs(pw(x(), n(-1))), "none");
  EXPECT_EQ(coeffs(sin(x())), "none");
  EXPECT_EQ(coeffs(pw(x(), q(1, 2))), "none");
  EXPECT_EQ(coeffs(pw(x() + n(1), n(513))), "none");
  EXPECT_EQ(coeffs(y()), "y");
  EXPECT_EQ(coeffs(x()), "0, 1");
  EXPECT_EQ(coeffs(x() * (x() + y())), "0, y, 1");
  // Taken in y, the whole expression is one constant coefficient.
  EXPECT_EQ(coeffs(x() - x() * x(), "y"), tree(x() - x() * x()));
  EXPECT_EQ(sym_coeffs_mul({n(1), n(1)}, {n(-1), n(1)}).size(), 3u);

  auto p = poly_from_expr(y() * x() + n(1), "x");
  // The coefficient y is not rational, so conversion fails with IrrationalCoefficient; below, (x +
  // 1)**2 - x**2 cancels to 2x + 1.
  ASSERT_TRUE(std::holds_alternative<PolyExprError>(p));
  EXPECT_EQ(std::get<PolyExprError>(p), PolyExprError::IrrationalCoefficient);
  p = poly_from_expr(sin(x()), "x");
  EXPECT_EQ(std::get<PolyExprError>(p), PolyExprError::NotPolynomial);
  p = poly_from_expr(pw(x() + n(1), n(2)) - pw(x(), n(2)), "x");
  ASSERT_TRUE(std::holds_alternative<Poly>(p));
  EXPECT_EQ(std::get<Poly>(p).coeffs, rats({"1", "2"}));
}

}  // namespace
}  // namespace qz
