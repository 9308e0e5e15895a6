// Symbolic work without a natural bound is refused with a Value error instead
// of exhausting time or memory; work within the limits is unaffected.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/op_testing.hpp"
#include "qz/runtime/methods.hpp"
#include "testing.hpp"

namespace qz {
namespace {

using namespace qz::symtest;
using qz::testing::F;
using qz::testing::I;

// The result is dereferenced directly, so the text must form a valid Poly in x.
PyValue poly_of(const char* text) { return *call("Poly", {S(text), Str("x")}); }
PyValue pow2(unsigned long k) { return qz::testing::Pow2(k); }

// p*p, then its square, and so on, n times; the first error ends it.
PyResult square_repeatedly(PyValue p, int n) {
  // Each round squares the current value, so after n rounds the exponent is 2**n; 40 rounds of 3
  // would reach 3**(2**40).
  for (int i = 0; i < n; ++i) {
    PyResult r = value_mul(p, p);
    if (!r) return r;
    p = *r;
  }
  return p;
}

TEST(SymLimits, RefusedWithValueError) {
  // Every case must end in this Value error rather than run on.
  const PyError too_large = PyError::value(kSymTooLarge);
  struct Case {
    const char* what;
    std::function<PyResult()> run;
  };
  const std::vector<Case> cases = {
      {"huge exact power", [] { return value_pow(S("3"), pow2(60)); }},
      {"power just past the integer size", [] { return value_pow(S("3"), I(1 << 22)); }},
      {"negative huge power", [] { return value_pow(S("2/3"), value_neg(pow2(40)).value()); }},
      {"fractional power of a huge power", [] { return value_pow(S("2"), qz::testing::Q("1099511627777/2")); }},
      {"radical of a huge base", [] { return value_pow(value_pow(S("3"), I(50000)).value(), qz::testing::Q("1/2")); }},
      {"nested powers in the reader", [] { return call("S", {Str("((((10^64)^64)^64)^64)")}); }},
      {"derivative of a huge order", [] { return call("diff", {S("sin(x)"), Str("x"), F(1e18)}); }},
      {"derivatives that keep growing", [] { return call("diff", {S("x^60*exp(x^2)"), Str("x"), I(1000000)}); }},
      {"huge polynomial power", [] { return value_pow(poly_of("x^10+x^9+x^8+x^7+x^6+x^5+x^4+x^3+x^2+x+1"), I(512)); }},
      {"power of a polynomial with huge coefficients", [] {
         // 2**100000 added to x gives a coefficient of about 100000 bits before the 100th power.
         return value_pow(value_add(poly_of("x"), pow2(100000)).value(), I(100));
       }},
      {"expression read as a huge polynomial",
       [] { return call("Poly", {value_pow(S("x+y+1"), I(512)).value(), Str("x")}); }},
      {"expansion with too many terms", [] { return call_method(S("(x+y+z+t+1)^64"), "expand", {}); }},
      {"integration of a huge expansion", [] { return method(S("(x+y+z+t)^40"), "integrate", {Str("x")}); }},
      {"value at a point of a huge size", [] {
         return method(value_pow(poly_of("x+1"), I(512)).value(), "eval", {pow2(100000)});
       }},
      {"repeated squaring of a polynomial", [] { return square_repeatedly(poly_of("3*x**0"), 40); }},
      {"repeated squaring of an expression", [] { return square_repeatedly(S("3"), 40); }},
      {"too deep an expression", [] {
         PyValue p = S("x");
         // The depth limit is passed three times over; the loop returns the first error so the
         // refusal surfaces instead of a deeper tree.
         for (int i = 0; i < 3 * int(kSymMaxDepth); ++i) {
           PyResult r = call("sin", {p});
           if (!r) return r;
           p = *r;
         }
         return PyResult(p);
       }},
  };
  for (const auto& c : cases) EXPECT_TRUE(qz::testing::fails(c.run(), too_large)) << c.what;
}

TEST(SymLimits, LargeWorkWithinTheLimitsSucceeds) {
  // (x+1)**512 stays within the limits and yields 513 coefficients, the middle one binomial(512,
  // 256).
  PyResult p = call("Poly", {value_pow(S("x+1"), I(512)).value(), Str("x")});
  ASSERT_TRUE(p);
  EXPECT_EQ(poly_payload(*p).coeffs.size(), 513u);
  EXPECT_EQ(poly_payload(*p).coeffs[256], mpq_class(mpz_class(
                                                "4725533031549649249890043700511863894782107156424818825773288591535660703365661008446502996340542"
                                                "39969857431328433974960326174706663509667348266572071494")));  // binomial(512, 256)
  PyResult q = value_pow(poly_of("x+1"), I(512));
  ASSERT_TRUE(q);
  // Reading the expanded expression as a Poly must equal raising the Poly itself.
  EXPECT_TRUE(value_eq(*p, *q));
  PyResult e = call_method(S("(x+1)^64"), "expand", {});
  ASSERT_TRUE(e);
  // (x+1)**64 expands to exactly 65 terms.
  EXPECT_EQ(expr_payload(*e).items().size(), 65u);
  PyResult big = value_pow(S("3"), I(1 << 21));
  ASSERT_TRUE(big);
  // 3**(2**21) has 2**21 * log2(3) ≈ 3323907.6 bits, so mpz_sizeinbase reports 3323908.
  EXPECT_EQ(mpz_sizeinbase(expr_payload(*big).rational().get_num_mpz_t(), 2), 3323908u);
  PyResult sq = call_method(value_pow(poly_of("x^3-2x+7"), I(30)).value(), "sqf_list", {});
  ASSERT_TRUE(sq);
  // The cube is square-free, so the decomposition returns it once with multiplicity 30.
  EXPECT_EQ(value_repr(*sq), "(1, [(Poly(x**3 - 2*x + 7, x, domain='QQ'), 30)])");
  // A refusal leaves the next operation unaffected.
  EXPECT_FALSE(value_pow(S("3"), pow2(60)));
  EXPECT_TRUE(qz::testing::gives(value_add(S("1"), I(1)), S("2")));
  PyResult deep = S("x");
  for (int i = 0; i < 100 && deep; ++i) deep = call("exp", {*deep});
  ASSERT_TRUE(deep);
  // 100 nested exp calls around x give depth 101, so the symbol itself counts as depth 1.
  EXPECT_EQ(expr_payload(*deep).depth(), 101u);
}

}  // namespace
}  // namespace qz
