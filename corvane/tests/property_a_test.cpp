// Randomized properties of the remaining closed forms and of the algebra, function,
// trigonometry and precalculus capabilities that property_test.cpp leaves uncovered, each
// judged against the mathematics (MPFR at 256 bits, exact GMP rationals, or the plain
// reasoning for texts and integers).
#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "property.hpp"

namespace corvane {
namespace {

using namespace property;  // NOLINT: the harness is this file's vocabulary

// ---- exact arithmetic on the decimals as written ----

// The exact rational of a double's shortest decimal text: the value a user typed.
mpq_class decimal(double x) {
  // Formats x as the shortest decimal that reads back to the same double, then rebuilds that text
  // as an exact fraction. Example: 1.5e+20 gives digits "15" and exponent 20 − 1 = 19, so
  // 15·10^19. 0.001 gives digits "0001" and exponent −3, so 1/1000.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  std::string t(buf, end);
  // The sign is removed so that the digit string passed to mpz_class holds only digits; it is put
  // back on the result at the end, so "-0" comes back as 0.
  bool negative = !t.empty() && t[0] == '-';
  if (negative) t.erase(0, 1);
  long exponent = 0;
  // The exponent is read before the point is removed, so the two adjustments add up. std::stol
  // accepts the '+' in a text such as "e+20".
  if (size_t e = t.find('e'); e != std::string::npos) {
    exponent = std::stol(t.substr(e + 1));
    t.erase(e);
  }
  // Each digit after the point divides by ten once. For "2.75", two digits follow the point, so
  // the exponent falls by 2 and the digits become 275.
  if (size_t dot = t.find('.'); dot != std::string::npos) {
    exponent -= static_cast<long>(t.size() - dot - 1);
    t.erase(dot, 1);
  }
  mpz_class digits(t, 10), ten = 10, scale;
  // 10^|exponent| is built as an exact integer; the sign of the exponent then decides whether it
  // multiplies the digits or divides them.
  mpz_pow_ui(scale.get_mpz_t(), ten.get_mpz_t(), static_cast<unsigned long>(std::labs(exponent)));
  mpq_class q = exponent >= 0 ? mpq_class(digits * scale) : mpq_class(digits, scale);
  // mpq_class(digits, scale) is not reduced, and GMP's rational comparisons and arithmetic need
  // the canonical form. Example: 2.5 gives 25/10, which becomes 5/2.
  q.canonicalize();
  return negative ? mpq_class(-q) : q;
}

// Rounds the exact rational once, to nearest, into a Big. That single rounding is the only error
// in every expected value built from exact GMP results.
Big big(const mpq_class& q) {
  Big r;
  mpfr_set_q(r.get(), q.get_mpq_t(), MPFR_RNDN);
  return r;
}
// The integer counterpart, used for binomials, permutations, numerators and denominators, with the
// same single rounding to nearest.
Big big(const mpz_class& z) {
  Big r;
  mpfr_set_z(r.get(), z.get_mpz_t(), MPFR_RNDN);
  return r;
}

// Python's format(x, ".10g") (the C library's %g agrees with it for finite doubles).
std::string g10(double x) {
  // %.10g keeps 10 significant digits, drops trailing zeros and switches to exponent form below
  // 1e-4 or from 1e10 upward. So 0.5 gives "0.5", 1e-5 gives "1e-05" and -1e9 gives "-1000000000".
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", x);
  return buf;
}

// The least |error| the double rounding of a computation over terms of this total size can
// leave: a few units in the last place of the terms. A shown value is allowed 1e-9 of its
// own size plus this bound, expressed as a scale for Expect::want.
double scale_with_terms(double value, double terms) {
  // The added term is 4·2^-52·|terms| divided by 1e-9, so the allowance 1e-9·scale equals
  // 1e-9·max(1, |value|) plus 4·2^-52·|terms| as an absolute amount. Example: with terms of 1e9
  // the extra absolute allowance is about 8.9e-7.
  return std::fmax(1.0, std::fabs(value)) + 4 * 0x1p-52 * std::fabs(terms) / 1e-9;
}

// ---- reading shown answers ----

const qz::Json* shown(const qz::Outcome& out, const std::string& name) {
  // Linear search over the shown values; the first entry with the symbol wins, and nullptr means
  // the value was not shown.
  for (const qz::ValueEntry& e : out.values)
    if (e.symbol == name) return &e.value;
  return nullptr;
}

// Returns a failure message or nullopt, the convention every judged callback here follows. A value
// that is absent and a value that is not a text get the same message.
std::optional<std::string> text_is(const qz::Outcome& out, const std::string& name, const std::string& want) {
  const qz::Json* v = shown(out, name);
  if (!v || !v->is_string()) return name + " is missing or not a text";
  if (v->text() != want) return name + " = '" + v->text() + "', the mathematics gives '" + want + "'";
  return std::nullopt;
}

// nullopt both when the value is absent and when it is not a JSON number, so callers cannot tell
// these two cases apart.
std::optional<double> number_of(const qz::Outcome& out, const std::string& name) {
  const qz::Json* v = shown(out, name);
  if (!v || !v->is_number()) return std::nullopt;
  return v->as_double();
}

// A refusal that must also carry its reason.
Expect refuse_with(std::string part) {
  // Builds on Expect::refuse() and adds a judged check that the refusal message contains part as a
  // plain substring. Callers can therefore give a fragment such as "n" or "a must not be 0".
  Expect e = Expect::refuse();
  return e.judged([part](const qz::Outcome& out) -> std::optional<std::string> {
    if (out.message.find(part) == std::string::npos) return "the refusal does not say '" + part + "'";
    return std::nullopt;
  });
}

// ---- formulas in x for the function capabilities, with their exact values ----

struct Formula {
  // The expression text exactly as it is sent to the solver; it is also the key under which the
  // formula is remembered.
  std::string text;
  // Evaluates the formula exactly on the rational of the typed x; only divisions by an exact zero
  // return nullopt.
  std::function<std::optional<mpq_class>(const mpq_class&)> at;  // nothing: undefined there
};

// Renders c times the monomial with its sign. Example: (-3, "x^2", true) gives "-3x^2", (1, "x",
// false) gives " + x", and (-4, "", false) gives " - 4". A coefficient of 1 is dropped only when a
// monomial follows, so constants keep their digit.
std::string signed_term(long c, const std::string& monomial, bool first) {
  std::string s;
  if (!first) s += c < 0 ? " - " : " + ";
  else if (c < 0) s += "-";
  long m = std::labs(c);
  if (monomial.empty()) return s + std::to_string(m);
  return s + (m == 1 ? "" : std::to_string(m)) + monomial;
}

Formula draw_formula(Rng& r) {
  // Replaces a drawn 0 with 1, so leading coefficients and numerators are never zero; as a result
  // 1 comes up twice as often as other values.
  auto small = [&r](long lo, long hi) {
    long v = r.integer(lo, hi);
    return v == 0 ? 1L : v;
  };
  // Picks one of six shapes; draws 0 to 4 have their own cases, and any other draw falls to the
  // last shape.
  switch (r.integer(0, 5)) {
    case 0: {  // c2 x^2 + c1 x + c0
      // c2 is nonzero, so the text always starts with an x^2 term, while a zero c1 or c0 is left
      // out. Example: c2 = -1, c1 = 0, c0 = 7 gives "-x^2 + 7".
      long c2 = small(-9, 9), c1 = r.integer(-9, 9), c0 = r.integer(-9, 9);
      std::string t = signed_term(c2, "x^2", true);
      if (c1) t += signed_term(c1, "x", false);
      if (c0) t += signed_term(c0, "", false);
      return {t, [=](const mpq_class& x) { return std::optional<mpq_class>(c2 * x * x + c1 * x + c0); }};
    }
    case 1: {  // (x - p)^3
      long p = r.integer(-5, 5);
      // The shift is written with the negated p: p = 2 gives "(x - 2)^3", p = -3 gives "(x +
      // 3)^3", and p = 0 gives the bare "x^3". This form is defined everywhere.
      std::string t = p == 0 ? "x^3" : "(x" + signed_term(-p, "", false) + ")^3";
      return {t, [=](const mpq_class& x) { return std::optional<mpq_class>((x - p) * (x - p) * (x - p)); }};
    }
    case 2: {  // c/(x - p)
      long c = small(-9, 9), p = r.integer(-5, 5);
      // Example: c = 3 and p = -1 give "3/(x + 1)". The formula is undefined only when the exact
      // rational of x equals p, which the whole-number x values of draw_x make frequent.
      std::string t = std::to_string(c) + "/(x" + (p == 0 ? "" : signed_term(-p, "", false)) + ")";
      return {t, [=](const mpq_class& x) -> std::optional<mpq_class> {
                if (x == p) return std::nullopt;
                return mpq_class(c) / (x - p);
              }};
    }
    case 3: {  // (x + p)/(q x + s)
      long p = r.integer(-5, 5), q = small(-4, 4), s = r.integer(-5, 5);
      // q comes from small(), so the denominator always has an x term. Example: p = 2, q = -1, s =
      // 3 gives "(x + 2)/(-x + 3)". The pole at -s/q is hit only when the typed decimal equals it
      // exactly.
      std::string t = "(x" + (p == 0 ? "" : signed_term(p, "", false)) + ")/(" + signed_term(q, "x", true) +
                      (s == 0 ? "" : signed_term(s, "", false)) + ")";
      return {t, [=](const mpq_class& x) -> std::optional<mpq_class> {
                mpq_class den = q * x + s;
                if (den == 0) return std::nullopt;
                return (x + p) / den;
              }};
    }
    case 4: {  // c abs(x - p)
      long c = small(-9, 9), p = r.integer(-5, 5);
      // Example: c = -2 and p = 1 give "-2abs(x - 1)". It is defined everywhere, and its exact
      // value uses GMP's abs on the rational.
      std::string t = std::to_string(c) + "abs(x" + (p == 0 ? "" : signed_term(-p, "", false)) + ")";
      return {t, [=](const mpq_class& x) { return std::optional<mpq_class>(c * abs(x - p)); }};
    }
    default: {  // x/c + p/q
      long c = small(2, 9), p = r.integer(-7, 7), q = small(2, 9);
      // c is in 2..9, and a nonzero shift is written as p over q. Example: c = 4, p = -3, q = 2
      // gives "x/4 - 3/2". The shift is computed separately as an exact rational.
      std::string t = "x/" + std::to_string(c) + (p == 0 ? "" : signed_term(p, "", false) + "/" + std::to_string(q));
      mpq_class shift(p, q);
      // mpq_class(p, q) is not reduced; canonicalizing turns 4/2 into 2 before the shift is used
      // in arithmetic.
      shift.canonicalize();
      return {t, [=](const mpq_class& x) { return std::optional<mpq_class>(x / c + shift); }};
    }
  }
}

// Points where the drawn formulas are undefined are small whole numbers: draw them often.
double draw_x(Rng& r) { return r.chance(0.5) ? static_cast<double>(r.integer(-5, 5)) : r.number(); }

// ---- the closed forms ----

std::vector<Property> closed_form_properties() {
  // Each closed form below pairs a draw of inputs with an oracle that states the refusal or the
  // exact answer those inputs call for.
  std::vector<Property> ps;
  ps.push_back({"arithmetic_sequence", {"a1", "d", "n"},
                [](Rng& r) {
                  // These values cover zero, a negative, a fraction, very large counts and a value
                  // just below 1, all next to the usual whole n in 1..60.
                  static const std::vector<double> odd_n = {0, -3, 2.5, 1e6, 123456789, 0.999};
                  double n = r.chance(0.8) ? static_cast<double>(r.integer(1, 60)) : r.pick(odd_n);
                  return Drawn().num("a1", r.number()).num("d", r.number()).num("n", n);
                },
                [](const Drawn& d) {
                  double n = d.at("n");
                  // The order of the checks matters: 0, -3 and 0.999 are refused by the n < 1
                  // test, whose message must name n. Only 2.5 reaches the whole-number test, which
                  // accepts any refusal message.
                  if (n < 1) return refuse_with("n");
                  if (n != std::floor(n)) return Expect::refuse();
                  Big a1 = d["a1"], dd = d["d"], nn = d["n"];
                  // These are the nth term a1 + d(n − 1) and the sum n(2a1 + d(n − 1))/2, computed
                  // in Big from the doubles exactly as given.
                  Big step = dd * (nn - Big(1));
                  Big an = a1 + step;
                  Big sn = nn * (Big(2) * a1 + step) / Big(2);
                  // an and sn are sums of terms of either sign: judged against the terms' size.
                  double an_terms = std::fabs(d.at("a1")) + std::fabs(step.d());
                  double sn_terms = n * an_terms;
                  return Expect::answer()
                      .want("an", an, scale_with_terms(an.d(), an_terms))
                      .want("sn", sn, scale_with_terms(sn.d(), sn_terms));
                }});
  ps.push_back({"circle_from_general_form", {"dd", "ee", "ff"},
                [](Rng& r) {
                  Drawn d;
                  d.num("dd", r.number()).num("ee", r.number());
                  // For x² + y² + Dx + Ey + F = 0 the squared radius is D²/4 + E²/4 − F. A draw of
                  // F near D²/4 + E²/4 puts the radicand at, just above or just below zero.
                  double radius2 = d.at("dd") * d.at("dd") / 4 + d.at("ee") * d.at("ee") / 4;
                  // Often a radicand on or near 0: the condition's boundary.
                  return d.num("ff", r.chance(0.3) ? radius2 - r.pick(std::vector<double>{0, 1, -1, 1e-6}) : r.number());
                },
                [](const Drawn& d) {
                  Big dd = d["dd"], ee = d["ee"], ff = d["ff"];
                  Big squares = dd * dd / Big(4) + ee * ee / Big(4);
                  Big radicand = squares - ff;
                  // terms is the size of the two quantities subtracted, and it sets how much
                  // double rounding the solver's own radicand can carry.
                  double terms = squares.d() + std::fabs(d.at("ff"));
                  // Within the rounding of its terms (but not 0) the condition's sign is the doubles' to decide.
                  if (radicand.sign() != 0 && std::fabs(radicand.d()) <= 8 * 0x1p-52 * terms) return Expect::skip();
                  // A zero radicand is a single point and a negative one has no real points; both
                  // must be refused.
                  if (radicand.sign() <= 0) return Expect::refuse();
                  Big rad = oracle::sqrt(radicand);
                  // The radius inherits the rounding of its radicand's terms: delta / (2 rad).
                  double rad_terms = terms / std::fmax(rad.d(), 1e-300) / 2;
                  Expect e = Expect::answer()
                                 .want("h", -dd / Big(2))
                                 .want("k", -ee / Big(2))
                                 .want("rad", rad, scale_with_terms(rad.d(), rad_terms));
                  return e;
                }});
  return ps;
}

// ---- algebra ----

Property abs_linear_inequality() {
  // The oracle's boundaries are the two solutions of a x + b = ±c, so the inequality is judged as
  // |a x + b| rel c.
  return {"abs_linear_inequality", {"a", "b", "c"},
          [](Rng& r) {
            Drawn d = numbers(r, {"a", "b", "c"});
            // The relation is sent as text and is not part of the named number inputs.
            return d.str("rel", r.pick(std::vector<std::string>{"<", "<=", ">", ">="}));
          },
          [](const Drawn& d) {
            // The check on a comes before the check on c, so with a = 0 and c ≤ 0 the expected
            // refusal names a.
            if (d.at("a") == 0) return refuse_with("a must not be 0");
            if (d.at("c") <= 0) return refuse_with("c must be positive");
            Big a = d["a"], b = d["b"], c = d["c"];
            Big x1 = (-c - b) / a, x2 = (c - b) / a;
            // Dividing by a negative a swaps the two points. Example: a = −2, b = 0, c = 4 gives
            // x1 = 2 and x2 = −2, so lower = −2 and upper = 2.
            Big lower = a.sign() > 0 ? x1 : x2, upper = a.sign() > 0 ? x2 : x1;
            double terms = (std::fabs(d.at("b")) + d.at("c")) / std::fabs(d.at("a"));
            const std::string rel = d.text.at("rel");
            // < and <= give the interval between the points; > and >= give the two rays outside
            // them.
            bool between = rel == "<" || rel == "<=";
            Expect e = Expect::answer()
                           .want("lower", lower, scale_with_terms(lower.d(), terms))
                           .want("upper", upper, scale_with_terms(upper.d(), terms));
            // Beyond the numeric bounds, the check requires the region word and a solution text
            // built from the shown bounds, formatted with g10 as the solver is expected to print
            // them.
            e.judged([rel, between](const qz::Outcome& out) -> std::optional<std::string> {
              if (auto bad = text_is(out, "region", between ? "between" : "outside")) return bad;
              auto lo = number_of(out, "lower"), hi = number_of(out, "upper");
              if (!lo || !hi) return "the boundary points are missing";
              bool strict = rel == "<" || rel == ">";
              // A zero bound may be -0.0, whose sign the JSON number does not keep.
              auto signs = [](double v) { return v == 0 ? std::vector<double>{0.0, -0.0} : std::vector<double>{v}; };
              const qz::Json* text = shown(out, "solution");
              if (!text || !text->is_string()) return std::string("solution is missing");
              for (double l : signs(*lo))
                for (double h : signs(*hi)) {
                  // Examples: "-1 < x < 3" for <, and "x <= -1 or x >= 3" for >=. Any sign choice
                  // that matches passes.
                  std::string want = between ? g10(l) + (strict ? " < x < " : " <= x <= ") + g10(h)
                                             : "x " + std::string(strict ? "< " : "<= ") + g10(l) + " or x " +
                                                   (strict ? "> " : ">= ") + g10(h);
                  if (!text_is(out, "solution", want)) return std::nullopt;
                }
              return "solution = '" + text->text() + "' does not show the boundary points";
            });
            // When c is within the rounding of b the two pieces coincide in doubles: the
            // check withholds a set it cannot tell from a point.
            return d.at("c") < 1e-13 * std::fabs(d.at("b")) ? e.optional() : e;
          }};
}

// Exact Gaussian elimination: the solution of the decimal system, or nothing when singular.
std::optional<std::vector<mpq_class>> solve_exact(std::vector<std::vector<mpq_class>> m) {
  const size_t n = m.size();
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    while (pivot < n && m[pivot][col] == 0) ++pivot;
    // A column with no nonzero entry at or below the diagonal means the matrix is singular, and
    // the singular case returns nothing.
    if (pivot == n) return std::nullopt;
    std::swap(m[col], m[pivot]);
    // Rows both above and below are cleared, so at the end only the diagonal and the last column
    // remain. k starts at col because the pivot row is already zero in the earlier columns.
    for (size_t row = 0; row < n; ++row) {
      if (row == col || m[row][col] == 0) continue;
      mpq_class f = m[row][col] / m[col][col];
      for (size_t k = col; k <= n; ++k) m[row][k] -= f * m[col][k];
    }
  }
  std::vector<mpq_class> x(n);
  // With the matrix diagonal, each unknown is its right-hand side over its pivot.
  for (size_t i = 0; i < n; ++i) x[i] = m[i][n] / m[i][i];
  return x;
}

Property linear_system_3x3() {
  // There are no named number inputs: the matrix is sent whole as the "augmented" JSON array, and
  // its entries are kept in d.x only for the oracle.
  return {"linear_system_3x3", {},
          [](Rng& r) {
            Drawn d;
            std::vector<std::vector<double>> m(3, std::vector<double>(4));
            for (auto& row : m)
              for (double& v : row) v = r.chance(0.6) ? static_cast<double>(r.integer(-9, 9)) : r.number();
            // Only the coefficient columns are copied; the right-hand side stays as drawn. The
            // oracle sees the decimals of the scaled doubles, so the row is exactly dependent only
            // where f times the entry rounds to the exact product.
            if (r.chance(0.2)) {  // a row that repeats another, scaled: no unique solution
              double f = r.pick(std::vector<double>{2, -1, 0.5, 0.1, 3});
              for (size_t k = 0; k < 3; ++k) m[2][k] = f * m[0][k];
            }
            // About 5% of draws send 2 rows or 3 columns, which must be refused before any
            // solving.
            size_t rows = r.chance(0.05) ? 2 : 3, cols = r.chance(0.05) ? 3 : 4;
            qz::Json::Array arr;
            for (size_t i = 0; i < rows; ++i) {
              qz::Json::Array row;
              for (size_t k = 0; k < cols; ++k) {
                row.push_back(qz::Json::number(m[i][k]));
                // Names are "m" followed by the row and column digits, so "m21" is row 2, column
                // 1.
                d.x["m" + std::to_string(i) + std::to_string(k)] = m[i][k];
              }
              arr.push_back(qz::Json::array(std::move(row)));
            }
            d.x["rows"] = static_cast<double>(rows);
            d.x["cols"] = static_cast<double>(cols);
            d.json.emplace_back("augmented", qz::Json::array(std::move(arr)));
            return d;
          },
          [](const Drawn& d) {
            if (d.at("rows") != 3 || d.at("cols") != 4) return refuse_with("3 rows of 4 numbers");
            std::vector<std::vector<mpq_class>> m(3, std::vector<mpq_class>(4));
            for (size_t i = 0; i < 3; ++i)
              for (size_t k = 0; k < 4; ++k) m[i][k] = decimal(d.at("m" + std::to_string(i) + std::to_string(k)));
            auto x = solve_exact(m);
            if (!x) return refuse_with("no unique solution");
            // The exact solution of the decimals, rounded once: shown to its own rounding.
            return Expect::answer()
                .want("x", big((*x)[0]), std::fmax(1e-300, std::fabs(big((*x)[0]).d())))
                .want("y", big((*x)[1]), std::fmax(1e-300, std::fabs(big((*x)[1]).d())))
                .want("z", big((*x)[2]), std::fmax(1e-300, std::fabs(big((*x)[2]).d())));
          }};
}

Property factor_quadratic_integer() {
  return {"factor_quadratic_integer", {"a", "b", "c"},
          [](Rng& r) {
            Drawn d;
            // Expanding g(px + q)(rx + s) gives a = gpr, b = g(ps + qr), c = gqs, whose
            // discriminant g²(ps − qr)² is a perfect square. With the wide draws the magnitudes
            // stay around 1e11, which doubles hold exactly.
            if (r.chance(0.6)) {  // g (p x + q)(r x + s), sometimes with wide factors
              long wide = r.chance(0.2) ? 100000 : 12;
              long g = r.integer(-6, 6), p = r.integer(1, wide), q = r.integer(-wide, wide), rr = r.integer(1, wide),
                   s = r.integer(-wide, wide);
              // g must be nonzero, or all three coefficients would be 0.
              if (g == 0) g = 1;
              return d.num("a", static_cast<double>(g * p * rr))
                  .num("b", static_cast<double>(g * (p * s + q * rr)))
                  .num("c", static_cast<double>(g * q * s));
            }
            // Otherwise the three coefficients are independent integers in -30..30, which may or
            // may not factor and may give a = 0.
            for (const char* n : {"a", "b", "c"}) d.num(n, static_cast<double>(r.integer(-30, 30)));
            // Entry 1 of d.json is b because d.num was called for a, b and c in that order. The
            // sent JSON and d.x are changed together so that the oracle and the solver see the
            // same b.
            if (r.chance(0.1)) d.json[1].second = qz::Json::number(2.5), d.x["b"] = 2.5;  // not a whole number
            return d;
          },
          [](const Drawn& d) {
            if (d.at("b") != std::floor(d.at("b"))) return refuse_with("b");
            // b has already been checked to be whole; a and c are integers in every draw, so the
            // casts to long are exact.
            mpz_class a(static_cast<long>(d.at("a"))), b(static_cast<long>(d.at("b"))), c(static_cast<long>(d.at("c")));
            if (a == 0) return refuse_with("a must not be 0");
            mpz_class disc = b * b - 4 * a * c;
            // Over the integers, ax² + bx + c has rational roots, and so splits into integer
            // linear factors, exactly when b² − 4ac is a nonnegative perfect square. Example: x² −
            // 5x + 6 has discriminant 1 and factors.
            if (disc < 0 || !mpz_perfect_square_p(disc.get_mpz_t())) return refuse_with("does not factor");
            // The factors' invariants: |g| the content with the sign of a, primitive factors
            // with positive leading coefficients, the smaller root first, the product exact.
            return Expect::answer().judged([a, b, c](const qz::Outcome& out) -> std::optional<std::string> {
              std::vector<mpz_class> v;
              for (const char* n : {"g", "p", "q", "r", "s"}) {
                auto x = number_of(out, n);
                if (!x || *x != std::floor(*x)) return std::string(n) + " is missing or not whole";
                // Each value has just been confirmed to be a whole double, so converting it to
                // mpz_class is exact.
                v.push_back(mpz_class(*x));
              }
              const mpz_class &g = v[0], &p = v[1], &q = v[2], &r = v[3], &s = v[4];
              // a ≠ 0 here, so the gcd is positive. Example: −6x² + 4x + 2 has content 2, so g
              // must be −2.
              mpz_class content = gcd(gcd(a, b), c);
              if (g != (a > 0 ? content : mpz_class(-content))) return std::string("g is not the content with a's sign");
              if (p < 1 || r < 1 || gcd(p, q) != 1 || gcd(r, s) != 1) return std::string("a factor is not primitive");
              // The roots of the factors are −q/p and −s/r. Example: 2x² − x − 3 must appear as (x
              // + 1)(2x − 3), whose roots are −1 and 3/2 in that order.
              if (mpq_class(-s, r) < mpq_class(-q, p)) return std::string("the first factor has the larger root");
              if (g * p * r != a || g * (p * s + q * r) != b || g * q * s != c) return std::string("the product differs");
              // A leading 1 is dropped and a zero constant is left out, so x² − 2x shows as "(x)(x
              // - 2)".
              auto factor = [](const mpz_class& k, const mpz_class& m) {
                std::string t = k == 1 ? "x" : k.get_str() + "x";
                if (m > 0) t += " + " + m.get_str();
                if (m < 0) t += " - " + mpz_class(-m).get_str();
                return t;
              };
              // g = 1 gives no prefix and g = −1 gives a bare "-"; any other g is printed with its
              // sign, as in "-2(x + 1)(x - 3)".
              std::string prefix = g == 1 ? "" : g == -1 ? "-" : g.get_str();
              return text_is(out, "factored", prefix + "(" + factor(p, q) + ")(" + factor(r, s) + ")");
            });
          }};
}

// ---- functions ----

std::vector<Property> function_properties() {
  std::vector<Property> ps;
  // The formula is drawn again from the same seed inside the oracle: the text alone
  // identifies it, so the table of drawn formulas is kept beside the draw.
  auto formulas = std::make_shared<std::map<std::string, Formula>>();
  auto remember = [formulas](Formula f) {
    (*formulas)[f.text] = f;
    return f.text;
  };
  ps.push_back({"evaluate_function", {"x"},
                [remember](Rng& r) {
                  Drawn d;
                  d.str("expression", remember(draw_formula(r)));
                  return d.num("x", draw_x(r));
                },
                [formulas](const Drawn& d) {
                  // map::at throws if this text was never remembered, so the oracle depends on the
                  // draw for this Drawn having run first.
                  const Formula& f = formulas->at(d.text.at("expression"));
                  auto v = f.at(decimal(d.at("x")));
                  // Only an exact zero denominator gives nothing, so only a typed x exactly at a
                  // pole must be refused.
                  if (!v) return refuse_with("is not defined: division by zero");
                  Big value = big(*v);
                  // The negated comparison also skips a NaN. Example: 3/(x − 1) at an x one part
                  // in 1e-310 from 1 gives a value beyond 1e300.
                  if (!(std::fabs(value.d()) < 1e300)) return Expect::skip();
                  return Expect::answer()
                      .want("value", value, std::fmax(1e-300, std::fabs(value.d())))
                      .want("numerator", big(v->get_num()), std::fmax(1.0, std::fabs(big(v->get_num()).d())))
                      .want("denominator", big(v->get_den()), std::fabs(big(v->get_den()).d()));
                }});
  ps.push_back({"composite_function_value", {"x"},
                [remember](Rng& r) {
                  Drawn d;
                  // Both formulas are remembered under their texts so the oracle can evaluate
                  // either one as the inner.
                  d.str("f", remember(draw_formula(r))).str("g", remember(draw_formula(r)));
                  d.num("x", draw_x(r));
                  return d.str("order", r.pick(std::vector<std::string>{"f(g(x))", "g(f(x))"}));
                },
                [formulas](const Drawn& d) {
                  // For "f(g(x))", g is applied first; for "g(f(x))", f is applied first.
                  bool fg = d.text.at("order") == "f(g(x))";
                  const Formula& inner = formulas->at(d.text.at(fg ? "g" : "f"));
                  const Formula& outer = formulas->at(d.text.at(fg ? "f" : "g"));
                  auto u = inner.at(decimal(d.at("x")));
                  // Whether the inner or the outer formula is undefined, the refusal must carry
                  // the same message prefix.
                  if (!u) return refuse_with("the composition is not defined at x = ");
                  auto w = outer.at(*u);
                  if (!w) return refuse_with("the composition is not defined at x = ");
                  Big bu = big(*u), bw = big(*w);
                  // The inner value is judged as well, so it must also stay within range;
                  // otherwise the draw is skipped.
                  if (!(std::fabs(bw.d()) < 1e300 && std::fabs(bu.d()) < 1e300)) return Expect::skip();
                  return Expect::answer()
                      .want("inner", bu, std::fmax(1e-300, std::fabs(bu.d())))
                      .want("value", bw, std::fmax(1e-300, std::fabs(bw.d())));
                }});
  ps.push_back({"line_intercepts", {"a", "b", "c"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b", "c"});
                  return d;
                },
                [](const Drawn& d) {
                  if (d.at("a") == 0 || d.at("b") == 0) return refuse_with("a and b must both be nonzero");
                  Big a = d["a"], b = d["b"], c = d["c"];
                  // These values fit the line a x + b y = c: the x-intercept c/a, the y-intercept
                  // c/b and the slope −a/b. Each is a single quotient of given numbers, judged at
                  // the default scale.
                  Expect e = Expect::answer().want("x_intercept", c / a).want("y_intercept", c / b).want("slope", -a / b);
                  return e;
                }});
  ps.push_back({"inverse_linear_function", {"a", "b"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b"});
                  // y is present in only 60% of draws; the evaluated inverse is expected only when
                  // it is present.
                  if (r.chance(0.6)) d.num("y", r.number());
                  return d;
                },
                [](const Drawn& d) {
                  if (d.at("a") == 0) return refuse_with("a must not be 0");
                  Big a = d["a"], b = d["b"];
                  // The inverse of y = a x + b is x = (y − b)/a, so its slope is 1/a and its
                  // intercept −b/a.
                  Expect e = Expect::answer().want("inv_slope", Big(1) / a).want("inv_intercept", -b / a);
                  if (d.x.count("y")) {
                    Big y = d["y"];
                    // The numerator y − b may cancel, so the allowance uses the sizes of y and b
                    // over |a|, not the result.
                    double terms = (std::fabs(d.at("y")) + std::fabs(d.at("b"))) / std::fabs(d.at("a"));
                    Big v = (y - b) / a;
                    e.want("value", v, scale_with_terms(v.d(), terms));
                  }
                  return e;
                }});
  // A, B, h and k may be absent: a non-finite text replaces only the inputs always drawn.
  ps.push_back({"graph_transformation_point", {"x0", "y0"},
                [](Rng& r) {
                  Drawn d;
                  d.num("x0", r.number()).num("y0", r.number());
                  for (const char* n : {"A", "B", "h", "k"})
                    if (r.chance(0.8)) d.num(n, r.chance(0.1) ? 0.0 : r.number());
                  return d;
                },
                [](const Drawn& d) {
                  // An absent parameter takes its identity value: A and B default to 1, h and k to
                  // 0.
                  auto get = [&d](const char* n, double dflt) { return d.x.count(n) ? d.at(n) : dflt; };
                  double A = get("A", 1), B = get("B", 1), h = get("h", 0), k = get("k", 0);
                  if (A == 0 || B == 0) return refuse_with("A and B must not be 0");
                  // The image is (x0/B + h, A·y0 + k). Example: x0 = 4, B = 2, h = 1 gives 3, and
                  // A = 3, y0 = 2, k = −1 gives 5.
                  Big xq = d["x0"] / Big(B), yp = Big(A) * d["y0"];
                  Big x_new = xq + Big(h), y_new = yp + Big(k);
                  // Each coordinate is a sum of two terms: judged against their size.
                  return Expect::answer()
                      .want("x_new", x_new, scale_with_terms(x_new.d(), std::fabs(xq.d()) + std::fabs(h)))
                      .want("y_new", y_new, scale_with_terms(y_new.d(), std::fabs(yp.d()) + std::fabs(k)));
                }});
  ps.push_back({"domain_sqrt_over_linear", {"a", "b", "c", "d"},
                [](Rng& r) {
                  Drawn d;
                  d.num("a", r.chance(0.1) ? 0.0 : r.number()).num("b", r.number());
                  if (r.chance(0.3)) {
                    // With c = 0 the denominator is the constant d: 0 must be refused, and 1 never
                    // vanishes.
                    d.num("c", 0).num("d", r.chance(0.3) ? 0.0 : 1.0);
                  } else if (r.chance(0.3)) {  // the denominator's zero on the boundary
                    // The denominator's zero −d/c then equals the radicand's boundary −b/a.
                    d.num("c", d.at("a")).num("d", d.at("b"));
                  } else {
                    d.num("c", r.number()).num("d", r.number());
                  }
                  // root_in_denominator is sent in only half the draws, and d.text records it for
                  // the oracle. A missing flag is read as false, the same as a false one.
                  if (r.chance(0.5)) {
                    bool flag = r.chance(0.5);
                    d.json.emplace_back("root_in_denominator", qz::Json::boolean(flag));
                    d.text["flag"] = flag ? "1" : "";
                  }
                  return d;
                },
                [](const Drawn& d) {
                  if (d.at("a") == 0) return refuse_with("a must not be 0");
                  if (d.at("c") == 0 && d.at("d") == 0) return refuse_with("the denominator is 0 for every x");
                  bool flag = d.text.count("flag") && !d.text.at("flag").empty();
                  // The boundary −b/a is where the radicand a x + b is zero, computed exactly from
                  // the decimals.
                  mpq_class boundary = -decimal(d.at("b")) / decimal(d.at("a"));
                  // For a > 0 the radicand is nonnegative to the right of the boundary; for a < 0
                  // it is nonnegative to the left.
                  bool up = d.at("a") > 0;
                  std::optional<mpq_class> excluded;
                  if (d.at("c") != 0) {
                    mpq_class z = -decimal(d.at("d")) / decimal(d.at("c"));
                    // A zero of the denominator is excluded only if it lies strictly inside the
                    // allowed side, or sits on a boundary that would otherwise be included.
                    // Example: boundary 2 with a > 0 and zero 5 gives excluded = 5.
                    if ((up ? boundary < z : z < boundary) || (z == boundary && !flag)) excluded = z;
                  }
                  // The domain: the side of the boundary where the radicand is allowed, less the zero.
                  std::string B = g10(big(boundary).d());
                  std::string domain;
                  if (up) {
                    // The boundary is open when the flag is set or when the denominator's zero
                    // sits on it. Example: boundary 2 and zero 5 without the flag give "[2, 5) U
                    // (5, inf)".
                    std::string L = flag || (excluded && *excluded == boundary) ? "(" : "[";
                    domain = excluded && *excluded != boundary
                                 ? L + B + ", " + g10(big(*excluded).d()) + ") U (" + g10(big(*excluded).d()) + ", inf)"
                                 : L + B + ", inf)";
                  } else {
                    // The mirror case for a < 0. Example: boundary 2 and zero −1 without the flag
                    // give "(-inf, -1) U (-1, 2]".
                    std::string R = flag || (excluded && *excluded == boundary) ? ")" : "]";
                    domain = excluded && *excluded != boundary
                                 ? "(-inf, " + g10(big(*excluded).d()) + ") U (" + g10(big(*excluded).d()) + ", " + B + R
                                 : "(-inf, " + B + R;
                  }
                  // Gives ">=", ">", "<=" or "<". The inequality is strict exactly when the flag
                  // is set.
                  std::string side = std::string(up ? ">" : "<") + (flag ? "" : "=");
                  Expect e = Expect::answer().want("boundary", big(boundary), std::fmax(1e-300, std::fabs(big(boundary).d())));
                  e.judged([side, domain, excluded](const qz::Outcome& out) -> std::optional<std::string> {
                    if (auto bad = text_is(out, "side", side)) return bad;
                    if (auto bad = text_is(out, "domain", domain)) return bad;
                    const qz::Json* ex = shown(out, "excluded");
                    if (!ex) return std::string("excluded is missing");
                    // When nothing is excluded, "excluded" must still be present, as a JSON null.
                    if (!excluded) return ex->is_null() ? std::nullopt : std::optional<std::string>("excluded must be null");
                    double want = big(*excluded).d();
                    // The shown value is judged to 1e-9 of the exact zero's size, floored at
                    // 1e-300.
                    if (!ex->is_number() || std::fabs(ex->as_double() - want) > 1e-9 * std::fmax(1e-300, std::fabs(want)))
                      return "excluded = " + ex->text() + ", the mathematics gives " + g10(want);
                    return std::nullopt;
                  });
                  return e;
                }});
  return ps;
}

// ---- arithmetic, counting, exponentials ----

std::vector<Property> counting_exponential_properties() {
  std::vector<Property> ps;
  ps.push_back({"counting_choices", {"n", "k"},
                [](Rng& r) {
                  static const std::vector<double> odd = {-1, 2.5, 171, 1000, 1e9, -0.5};
                  // n is mostly a whole number in 0..170; the odd values cover a negative, a
                  // fraction, 171, 1000, 1e9 and −0.5.
                  double n = r.chance(0.85) ? static_cast<double>(r.integer(0, 170)) : r.pick(odd);
                  // k reaches up to n + 2, so k > n occurs. The max keeps the upper bound at least
                  // 1 when n is 0.
                  double k = r.chance(0.9) ? static_cast<double>(r.integer(0, std::max<int64_t>(1, static_cast<int64_t>(std::fabs(n)) + 2)))
                                           : r.pick(odd);
                  return Drawn().num("n", n).num("k", k);
                },
                [](const Drawn& d) {
                  double n = d.at("n"), k = d.at("k");
                  // The order decides the message. Example: n = 171, k = 5 passes the first three
                  // checks and is refused for n > 170, while n = 1000, k = 1e9 is refused first
                  // for k > n.
                  if (n != std::floor(n) || n < 0) return refuse_with("n must be a whole number >= 0");
                  if (k != std::floor(k) || k < 0) return refuse_with("k must be a whole number >= 0");
                  if (n < k) return refuse_with("k must not exceed n");
                  if (n > 170) return refuse_with("n must be at most 170");
                  mpz_class comb, perm = 1;
                  // n and k are whole and 0 ≤ k ≤ n ≤ 170 here, so the casts to unsigned long are
                  // exact.
                  mpz_bin_uiui(comb.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(k));
                  // P(n, k) = n(n − 1)…(n − k + 1), with k factors. k = 0 leaves the product at 1.
                  // Example: n = 5, k = 2 gives 20, with 10 combinations.
                  for (long i = 0; i < static_cast<long>(k); ++i) perm *= static_cast<long>(n) - i;
                  return Expect::answer().want("combinations", big(comb)).want("permutations", big(perm));
                }});
  ps.push_back({"continuous_growth", {"n0", "k", "t"},
                [](Rng& r) {
                  Drawn d;
                  // Half the rates are small, in −0.5..0.5, so the growth stays in a readable
                  // range.
                  d.num("n0", r.number()).num("k", r.chance(0.5) ? r.uniform(-0.5, 0.5) : r.number());
                  // t = 700/k puts k·t on the limit; when k is 0 the quotient is not finite, and t
                  // falls back to 1.
                  double t = r.chance(0.2) ? 700 / d.at("k") : r.number();
                  return d.num("t", std::isfinite(t) ? t : 1.0);
                },
                [](const Drawn& d) {
                  Big kt = d["k"] * d["t"];
                  // The limit is tested on |k·t|, so large decay is refused just like large
                  // growth.
                  double x = std::fabs(kt.d());
                  if (std::fabs(x - 700) < 1e-9) return Expect::skip();  // the bound, as the doubles round it
                  if (x > 700) return refuse_with("k*t is too large");
                  // exp of the rounded product: exact to a relative 700 * 2^-52.
                  return Expect::answer().want("amount", d["n0"] * oracle::exp(kt));
                }});
  ps.push_back({"half_life_remaining", {"n0", "half_life", "t"},
                [](Rng& r) {
                  Drawn d;
                  // The three inputs are mostly positive, and t is sometimes exactly 0. That zero
                  // is allowed, while n0 and the half-life must be strictly positive.
                  d.num("n0", r.chance(0.9) ? r.positive() : r.number());
                  d.num("half_life", r.chance(0.9) ? r.positive() : r.number());
                  return d.num("t", r.chance(0.1) ? 0.0 : r.chance(0.8) ? r.positive() : r.number());
                },
                [](const Drawn& d) {
                  if (d.at("n0") <= 0 || d.at("half_life") <= 0 || d.at("t") < 0) return refuse_with("must be positive");
                  // The exponent t/T is rounded once: the fraction keeps a relative ln 2 (t/T) 2^-53,
                  // below 1e-16 in all since (t/T) 2^-(t/T) stays below 0.6.
                  Big fraction = oracle::pow(Big(0.5), d["t"] / d["half_life"]);
                  return Expect::answer().want("fraction", fraction).want("remaining", d["n0"] * fraction);
                }});
  ps.push_back({"exponential_equation_general", {"a", "b", "c", "d", "k"},
                [](Rng& r) {
                  Drawn d;
                  // b is drawn as |number|, so it is nonnegative. It is exactly 1 in 10% of draws,
                  // and a value of 0 is refused in the same way.
                  d.num("a", r.number()).num("b", r.chance(0.1) ? 1.0 : std::fabs(r.number()));
                  d.num("c", r.number()).num("d", r.number());
                  // In 80% of draws k has a's sign, so k/a is positive and a real solution exists.
                  return d.num("k", r.chance(0.8) ? std::copysign(std::fabs(r.number()), d.at("a")) : r.number());
                },
                [](const Drawn& d) {
                  if (d.at("a") == 0 || d.at("c") == 0) return refuse_with("a and c must not be 0");
                  if (d.at("b") <= 0 || d.at("b") == 1) return refuse_with("the base must be positive and not 1");
                  // The sign and range of k/a are tested on its double quotient, the value the
                  // solver also has.
                  double q = d.at("k") / d.at("a");
                  if (q <= 0) return refuse_with("no real solution");
                  if (!std::isfinite(q) || q < 1e-300) return Expect::skip();  // the quotient as the doubles round it
                  Big log_q = oracle::log(d["k"] / d["a"]), log_b = oracle::log(d["b"]);
                  // Solving a·b^(c x + d) = k gives c x + d = ln(k/a)/ln b. Example: a = 1, b = 2,
                  // c = 1, d = 0, k = 8 gives x = 3.
                  Big x = (log_q / log_b - d["d"]) / d["c"];
                  // x = (L - d)/c: a difference of two terms, judged against their size.
                  double terms = (std::fabs((log_q / log_b).d()) + std::fabs(d.at("d"))) / std::fabs(d.at("c"));
                  Expect e = Expect::answer().want("x", x, scale_with_terms(x.d(), terms));
                  // Beyond that the rounding of c x + d, times ln b, may overflow the check's power.
                  double exponent_terms = (std::fabs(log_q.d()) + 2 * std::fabs(d.at("d") * log_b.d()));
                  return exponent_terms > 1e17 ? e.optional() : e;
                }});
  return ps;
}

// ---- trigonometry ----

Big sin_deg(const Big& x) { return oracle::sin(oracle::radians(x)); }

std::vector<Property> trigonometry_properties() {
  std::vector<Property> ps;
  ps.push_back({"deg_to_rad", {"deg"},
                [](Rng& r) {
                  // The angles that divide 180 evenly, plus 0.1 and 1e300, reach both sides of the
                  // 360 limit on the exact text's denominator.
                  static const std::vector<double> nice = {0, 180, -180, 360, 540, -90, 1, 22.5, 0.5, 0.25, 0.1, 1e300, 135};
                  return Drawn().num("deg", r.chance(0.4) ? r.pick(nice) : r.number());
                },
                [](const Drawn& d) {
                  // deg/180 as an exact rational of the typed decimal. Example: 22.5 gives 1/8 and
                  // 135 gives 3/4.
                  mpq_class frac = decimal(d.at("deg")) / 180;
                  std::string exact;
                  // A pi text is built only when the reduced denominator is at most 360. Example:
                  // 0.1 gives 1/1800, so no pi text is built.
                  if (frac.get_den() <= 360) {
                    mpz_class n = frac.get_num(), den = frac.get_den();
                    if (n == 0) {
                      exact = "0";
                    } else {
                      // A numerator of ±1 is not written. Examples: 1/8 gives "pi/8", −1/2 gives
                      // "-pi/2", 3 gives "3pi" and 3/4 gives "3pi/4".
                      exact = (n < 0 ? "-" : "") + (abs(n) == 1 ? std::string() : mpz_class(abs(n)).get_str()) + "pi" +
                              (den == 1 ? "" : "/" + den.get_str());
                    }
                  }
                  return Expect::answer()
                      .want("radians", d["deg"] * oracle::pi() / Big(180))
                      .want("pi_multiple", big(frac))
                      .judged([exact](const qz::Outcome& out) { return text_is(out, "exact", exact); });
                }});
  ps.push_back({"law_of_cosines_sas", {"b", "c", "A"},
                [](Rng& r) {
                  // In 30% of draws c equals b, giving isosceles triangles whose small angles are
                  // equal.
                  double b = r.positive(), c = r.chance(0.3) ? b : r.positive();
                  // The angle is sometimes 10^−k for k in 0..12, and otherwise uniform over
                  // −10..200, so out-of-range angles occur. The fixed picks add the edges 0 and
                  // 180, a right angle and a value just below 180.
                  double A = r.chance(0.3) ? std::pow(10.0, -r.integer(0, 12)) : r.uniform(-10, 200);
                  if (r.chance(0.1)) A = r.pick(std::vector<double>{0, 180, 90, 179.999999});
                  return Drawn().num("b", r.chance(0.05) ? -b : b).num("c", c).num("A", A);
                },
                [](const Drawn& d) {
                  // The negated range test also refuses a NaN angle. The edges 0 and 180 are
                  // refused with this same message.
                  if (d.at("b") <= 0 || d.at("c") <= 0 || !(d.at("A") > 0 && d.at("A") < 180))
                    return refuse_with("the sides must be positive and A between 0 and 180 degrees");
                  Big b = d["b"], c = d["c"], A = oracle::radians(d["A"]);
                  // a² = b² + c² − 2bc·cos A.
                  Big a = oracle::sqrt(b * b + c * c - Big(2) * b * c * oracle::cos(A));
                  // The angle opposite b, from its sine and cosine together.
                  Big B = oracle::degrees(oracle::atan2(b * oracle::sin(A), c - b * oracle::cos(A)));
                  // C is the remainder of the angle sum, computed in Big from the exact decimal A.
                  Big C = Big(180) - d["A"] - B;
                  // Neither small angle is a difference of the inputs: each is owed its own digits.
                  auto own = [](const Big& v) { return std::fabs(v.d()) < 1 ? std::fmax(std::fabs(v.d()), 1e-300) : 0.0; };
                  Expect e = Expect::answer().want("a", a).want("B", B, own(B)).want("C", C, own(C));
                  // A side whose double is below 1e-300 makes the expectation optional.
                  return (std::fabs(a.d()) < 1e-300) ? e.optional() : e;
                }});
  ps.push_back({"law_of_sines_aas", {"A", "B", "a"},
                [](Rng& r) {
                  // In 20% of draws B is set 10^−k short of 180 − A, for k in 1..9, leaving a
                  // third angle C near zero.
                  double A = r.uniform(-5, 180), B = r.chance(0.2) ? 180 - A - std::pow(10.0, -r.integer(1, 9)) : r.uniform(-5, 180);
                  return Drawn().num("A", A).num("B", B).num("a", r.chance(0.05) ? 0.0 : r.positive());
                },
                [](const Drawn& d) {
                  double A = d.at("A"), B = d.at("B");
                  // Any angle sum of 180 or more is refused under the same message as a
                  // nonpositive angle.
                  if (A <= 0 || B <= 0 || 180 <= A + B) return refuse_with("the two angles must be positive");
                  if (d.at("a") <= 0) return refuse_with("the side must be positive");
                  Big C = Big(180) - d["A"] - d["B"];
                  // k is the common ratio of the law of sines, side over sine of the opposite
                  // angle; b and c are k times their sines.
                  Big k = d["a"] / sin_deg(d["A"]);
                  Big b = k * sin_deg(d["B"]), c = k * sin_deg(C);
                  // C = 180 - A - B carries the rounding of 180: c inherits it through sin C.
                  double c_terms = std::fabs(k.d()) * 180 * oracle::pi().d() / 180;
                  // C is judged at scale 180, the size of the sum it is subtracted from.
                  return Expect::answer().want("C", C, 180).want("b", b).want("c", c, scale_with_terms(c.d(), c_terms));
                }});
  ps.push_back({"law_of_sines_ssa", {"a", "b", "A"},
                [](Rng& r) {
                  double b = r.positive(), A = r.uniform(-5, 185);
                  // a is often drawn near the height b·sin A, times 0.5 to 2.5, so zero, one and
                  // two triangles all occur.
                  double a = r.chance(0.6) ? b * std::fabs(std::sin(A * M_PI / 180)) * r.uniform(0.5, 2.5) : r.positive();
                  if (r.chance(0.1)) a = b;
                  return Drawn().num("a", a).num("b", b).num("A", A);
                },
                [](const Drawn& d) {
                  double a = d.at("a"), b = d.at("b"), A = d.at("A");
                  if (a <= 0 || b <= 0 || !(A > 0 && A < 180))
                    return refuse_with("the sides must be positive and A between 0 and 180 degrees");
                  // By the law of sines, sin B = b·sin A/a.
                  Big s = d["b"] * sin_deg(d["A"]) / d["a"];
                  double sd = s.d();
                  if (std::fabs(sd - 1) < 1e-9) return Expect::skip();  // the right-angle band, as the doubles round it
                  if (sd > 1) return refuse_with("no triangle exists: side a is shorter than the height");
                  // asin gives B1 in [0, 90]; its supplement B2 = 180 − B1 has the same sine.
                  // Example: a = 8, b = 10, A = 40 gives B ≈ 53.46 or 126.54, both with C > 0, so
                  // two triangles.
                  Big B1 = oracle::degrees(oracle::asin(s));
                  std::vector<Big> Bs = {B1, Big(180) - B1};
                  struct Tri {
                    Big B, C, c;
                  };
                  std::vector<Tri> tris;
                  for (const Big& B : Bs) {
                    Big C = Big(180) - d["A"] - B;
                    // If either candidate's third angle is within 1e-6 degrees of zero, the whole
                    // draw is skipped, not just that candidate.
                    if (std::fabs(C.d()) < 1e-6) return Expect::skip();  // a degenerate candidate, as rounded
                    // Only a candidate with positive C is kept, and its side is c = a·sin C/sin A.
                    if (C.sign() > 0) tris.push_back({B, C, d["a"] * sin_deg(C) / sin_deg(d["A"])});
                  }
                  if (tris.empty()) return refuse_with("no triangle exists with these measurements");
                  Expect e = Expect::answer().want("count", Big(static_cast<double>(tris.size())));
                  for (size_t i = 0; i < tris.size(); ++i) {
                    std::string n = std::to_string(i + 1);
                    // c comes from C = 180 - A - B, which carries the rounding of 180 degrees.
                    double c_terms = a / std::fabs(sin_deg(d["A"]).d()) * M_PI;
                    e.want("B" + n, tris[i].B, 180).want("C" + n, tris[i].C, 180);
                    e.want("c" + n, tris[i].c, scale_with_terms(tris[i].c.d(), c_terms));
                  }
                  // With one triangle, the check also fails any answer that shows a second angle
                  // "B2".
                  if (tris.size() == 1)
                    e.judged([](const qz::Outcome& out) -> std::optional<std::string> {
                      if (shown(out, "B2")) return std::string("a second triangle is shown");
                      return std::nullopt;
                    });
                  return e;
                }});
  return ps;
}

// ---- precalculus and complex numbers ----

// The foci (h -+ c, k) or (h, k -+ c): each coordinate a sum judged against its terms.
void want_foci(Expect& e, const Drawn& d, bool horizontal, const Big& c) {
  // Along the axis the foci sit at the centre ± c; across it they share the centre's coordinate,
  // which is judged at the default scale. Example: h = 1e12, horizontal, c = 4 gives f1x = 1e12 −
  // 4 and f2x = 1e12 + 4.
  Big along = d[horizontal ? "h" : "k"], across = d[horizontal ? "k" : "h"];
  // The allowance uses |centre| + c, so a large centre does not make a small c impossible to meet.
  double terms = std::fabs(along.d()) + c.d();
  const char *x = horizontal ? "x" : "y", *y = horizontal ? "y" : "x";
  e.want(std::string("f1") + x, along - c, scale_with_terms((along - c).d(), terms)).want(std::string("f1") + y, across);
  e.want(std::string("f2") + x, along + c, scale_with_terms((along + c).d(), terms)).want(std::string("f2") + y, across);
}

std::vector<Property> precalculus_properties() {
  std::vector<Property> ps;
  // n and k out of range are drawn below; a non-finite one beside them would be named second.
  ps.push_back({"binomial_coefficient_term", {"a", "b"},
                [](Rng& r) {
                  Drawn d;
                  d.num("a", r.chance(0.5) ? static_cast<double>(r.integer(-5, 5)) : r.number());
                  d.num("b", r.chance(0.5) ? static_cast<double>(r.integer(-5, 5)) : r.number());
                  // n is outside 0..60 in 10% of draws. k ranges up to 64, so k > n occurs, and it
                  // is −1 in 5% of draws.
                  double n = static_cast<double>(r.chance(0.9) ? r.integer(0, 60) : r.pick(std::vector<int64_t>{-1, 61, 100}));
                  return d.num("n", n).num("k", static_cast<double>(r.chance(0.95) ? r.integer(0, 64) : -1));
                },
                [](const Drawn& d) {
                  double n = d.at("n"), k = d.at("k");
                  // A negative n, an n above 60 and a negative k all expect the same message.
                  if (n < 0 || n > 60 || k < 0) return refuse_with("n must be a whole number from 0 to 60");
                  // A power with k > n has no term in the expansion, so both the coefficient and
                  // the binomial are 0.
                  if (k > n) return Expect::answer().want("coefficient", Big(0)).want("binomial", Big(0));
                  mpz_class comb;
                  mpz_bin_uiui(comb.get_mpz_t(), static_cast<unsigned long>(n), static_cast<unsigned long>(k));
                  // The term is C(n, k)·a^k·b^(n−k), from the exact decimals. Example: a = 2, b =
                  // 3, n = 3, k = 1 gives 3·2·9 = 54. With n = k = 0 the term is 1.
                  mpq_class A = decimal(d.at("a")), B = decimal(d.at("b")), term = comb;
                  for (int i = 0; i < static_cast<int>(k); ++i) term *= A;
                  for (int i = 0; i < static_cast<int>(n - k); ++i) term *= B;
                  Big coefficient = big(term);
                  return Expect::answer()
                      .want("coefficient", coefficient, std::fmax(1e-300, std::fabs(coefficient.d())))
                      .want("binomial", big(comb));
                }});
  ps.push_back({"complex_arithmetic", {"a", "b", "c", "d"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b", "c", "d"});
                  // Entries 2 and 3 of d.json are c and d because numbers() was called with a, b,
                  // c, d in that order. The sent JSON and d.x are zeroed together.
                  if (r.chance(0.1)) d.x["c"] = 0, d.json[2].second = qz::Json::number(0.0);
                  if (r.chance(0.1)) d.x["d"] = 0, d.json[3].second = qz::Json::number(0.0);
                  return d.str("op", r.pick(std::vector<std::string>{"+", "-", "*", "/"}));
                },
                [](const Drawn& d) {
                  const std::string& op = d.text.at("op");
                  mpq_class A = decimal(d.at("a")), B = decimal(d.at("b")), C = decimal(d.at("c")), D = decimal(d.at("d"));
                  mpq_class re, im;
                  if (op == "+") {
                    re = A + C, im = B + D;
                  } else if (op == "-") {
                    re = A - C, im = B - D;
                  } else if (op == "*") {
                    // (a + bi)(c + di) = (ac − bd) + (ad + bc)i.
                    re = A * C - B * D, im = A * D + B * C;
                  } else {
                    // Only c = d = 0 is refused; a zero real part or a zero imaginary part alone
                    // still divides.
                    if (C == 0 && D == 0) return refuse_with("division by 0");
                    mpq_class den = C * C + D * D;
                    // Multiplying by the conjugate gives ((ac + bd) + (bc − ad)i)/(c² + d²).
                    // Example: (1 + 2i)/(3 + 4i) gives 11/25 and 2/25.
                    re = (A * C + B * D) / den, im = (B * C - A * D) / den;
                  }
                  // The exact parts rounded once: each shown to its own rounding.
                  Big bre = big(re), bim = big(im);
                  return Expect::answer()
                      .want("re", bre, std::fmax(1e-300, std::fabs(bre.d())))
                      .want("im", bim, std::fmax(1e-300, std::fabs(bim.d())));
                }});
  ps.push_back({"de_moivre_power", {"a", "b", "n"},
                [](Rng& r) {
                  Drawn d;
                  d.num("a", r.chance(0.3) ? static_cast<double>(r.integer(-3, 3)) : r.number());
                  d.num("b", r.chance(0.3) ? static_cast<double>(r.integer(-3, 3)) : r.number());
                  // n is drawn in −42..42, so |n| = 41 and 42 reach the refusal.
                  return d.num("n", static_cast<double>(r.integer(-42, 42)));
                },
                [](const Drawn& d) {
                  long n = static_cast<long>(d.at("n"));
                  if (std::labs(n) > 40) return refuse_with("the power is limited to 40 in size");
                  mpq_class A = decimal(d.at("a")), B = decimal(d.at("b"));
                  // Zero to a positive power is allowed, and gives 0.
                  if (A == 0 && B == 0 && n <= 0) return refuse_with("0 to a power that is not positive is undefined");
                  // A negative power uses the reciprocal conj(z)/|z|², then the same |n|
                  // multiplications. Example: z = i, n = −1 gives −i.
                  if (n < 0) {
                    mpq_class den = A * A + B * B;
                    A = A / den, B = -B / den;
                  }
                  mpq_class p = 1, q = 0;
                  // Each pass multiplies p + qi by A + Bi exactly; n = 0 leaves 1 + 0i. Example:
                  // (1 + i)² runs through 1 + i and then 0 + 2i.
                  for (long i = 0; i < std::labs(n); ++i) {
                    mpq_class np = p * A - q * B;
                    q = p * B + q * A;
                    p = np;
                  }
                  Big re = big(p), im = big(q), modulus = oracle::hypot(re, im);
                  double m = modulus.d();
                  // A part far below the modulus may be shown as 0: judged against the modulus.
                  double scale = std::fmax(1e-300, m);
                  Expect e = Expect::answer().want("re", re, scale).want("im", im, scale).want("modulus", modulus, scale);
                  // The argument is judged only for moduli strictly between 1e-300 and 1e300.
                  if (m > 1e-300 && m < 1e300) {
                    double arg = oracle::degrees(oracle::atan2(im, re)).d();
                    e.judged([arg](const qz::Outcome& out) -> std::optional<std::string> {
                      auto shown_arg = number_of(out, "argument_deg");
                      if (!shown_arg) return std::string("argument_deg is missing");
                      // std::remainder folds the difference into [−180, 180], so a shown 180
                      // matches a computed −180 + tiny.
                      double diff = std::remainder(*shown_arg - arg, 360.0);  // on the circle: 180 is -180
                      // -180 is the nearest double of an argument just above it.
                      if (!(std::fabs(diff) <= 1e-9 * 180) || !(*shown_arg >= -180 && *shown_arg <= 180))
                        return "argument_deg = " + g10(*shown_arg) + ", the mathematics gives " + g10(arg);
                      return std::nullopt;
                    });
                  }
                  return e;
                }});
  ps.push_back({"complex_nth_roots", {"a", "b", "n"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b"});
                  // n is drawn in 0..14, so 0, 1, 13 and 14 reach the refusal.
                  return d.num("n", static_cast<double>(r.integer(0, 14)));
                },
                [](const Drawn& d) {
                  long n = static_cast<long>(d.at("n"));
                  if (n < 2 || n > 12) return refuse_with("n must be a whole number from 2 to 12");
                  if (d.at("a") == 0 && d.at("b") == 0) return refuse_with("0 has only the root 0");
                  Big a = d["a"], b = d["b"];
                  // All roots share the modulus |z|^(1/n).
                  Big rho = oracle::pow(oracle::hypot(a, b), Big(1) / Big(static_cast<double>(n)));
                  Big t = oracle::atan2(b, a);
                  // The principal angle is moved into [0, 2π), so the roots below come out in
                  // increasing argument.
                  if (t.sign() < 0) t = t + Big(2) * oracle::pi();
                  std::vector<std::complex<double>> roots;
                  for (long k = 0; k < n; ++k) {
                    // The angles (t + 2πk)/n increase with k and stay inside [0, 2π). Example: z =
                    // −1 and n = 2 give π/2 and 3π/2, so i and −i.
                    Big angle = (t + Big(2) * oracle::pi() * Big(static_cast<double>(k))) / Big(static_cast<double>(n));
                    roots.emplace_back((rho * oracle::cos(angle)).d(), (rho * oracle::sin(angle)).d());
                  }
                  double m = rho.d();
                  Expect e = Expect::answer().want("modulus", rho, m).want("count", Big(static_cast<double>(n)));
                  // Every root shown once, to 1e-9 of the common modulus, in increasing argument.
                  e.judged([roots, m](const qz::Outcome& out) -> std::optional<std::string> {
                    const qz::Json* list = shown(out, "roots");
                    if (!list || !list->is_array() || list->items().size() != roots.size())
                      return std::string("roots is missing or has the wrong length");
                    std::vector<std::complex<double>> got;
                    // A root may be shown as a plain number, read as real, or as an object with
                    // "re" and "im".
                    for (const qz::Json& w : list->items()) {
                      const qz::Json* re = w.is_object() ? w.find("re") : nullptr;
                      const qz::Json* im = w.is_object() ? w.find("im") : nullptr;
                      if (w.is_number()) got.emplace_back(w.as_double(), 0);
                      else if (re && im) got.emplace_back(re->as_double(), im->as_double());
                      else return std::string("a root is not a number");
                    }
                    double last = -1;
                    for (const auto& w : got) {
                      // The argument is mapped into [0, 360). A value within 1e-9 of 360, such as
                      // the real positive root with a tiny negative imaginary part, is folded to
                      // 0.
                      double key = std::fmod(std::atan2(w.imag(), w.real()) * 180 / M_PI + 360, 360.0);
                      if (key > 360 - 1e-9) key = 0;
                      // Keys must increase strictly, so two roots shown at the same argument fail.
                      if (key <= last) return std::string("the roots are not in increasing argument");
                      last = key;
                    }
                    for (const auto& z : roots) {
                      // Each computed root must have a shown root within 1e-9 of the common
                      // modulus.
                      bool found = std::any_of(got.begin(), got.end(), [&](auto w) { return std::abs(w - z) <= 1e-9 * m; });
                      if (!found) return "the root " + g10(z.real()) + " + " + g10(z.imag()) + "i is missing";
                    }
                    return std::nullopt;
                  });
                  return e;
                }});
  ps.push_back({"ellipse_parameters", {"h", "k", "A", "B"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"h", "k"});
                  double A = r.chance(0.9) ? r.positive() : r.number();
                  double B = r.chance(0.1) ? A : r.chance(0.9) ? r.positive() : r.number();
                  return d.num("A", A).num("B", B);
                },
                [](const Drawn& d) {
                  double A = d.at("A"), B = d.at("B");
                  if (A <= 0 || B <= 0) return refuse_with("both denominators must be positive");
                  if (A == B) return refuse_with("equal denominators give a circle");
                  // a and b are square roots of the larger and the smaller denominator, and c² =
                  // |A − B|. Example: A = 25, B = 9 gives a = 5, b = 3, c = 4 and eccentricity
                  // 0.8.
                  Big a = oracle::sqrt(Big(std::fmax(A, B))), b = oracle::sqrt(Big(std::fmin(A, B)));
                  Big c = oracle::sqrt(oracle::abs(d["A"] - d["B"]));
                  // A > B puts the major axis along x, so the foci vary in x.
                  bool horizontal = B < A;
                  Expect e = Expect::answer().want("a", a).want("b", b).want("c", c).want("eccentricity", c / a);
                  want_foci(e, d, horizontal, c);
                  return e.judged([horizontal](const qz::Outcome& out) {
                    return text_is(out, "orientation", horizontal ? "horizontal" : "vertical");
                  });
                }});
  ps.push_back({"hyperbola_parameters", {"h", "k", "A", "B"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"h", "k"});
                  d.num("A", r.chance(0.9) ? r.positive() : r.number()).num("B", r.chance(0.9) ? r.positive() : r.number());
                  return d.str("orientation", r.pick(std::vector<std::string>{"horizontal", "vertical"}));
                },
                [](const Drawn& d) {
                  if (d.at("A") <= 0 || d.at("B") <= 0) return refuse_with("both denominators must be positive");
                  const std::string& o = d.text.at("orientation");
                  // For a hyperbola c² = A + B, with a taken from A in either orientation.
                  // Example: A = 16, B = 9 gives a = 4, b = 3, c = 5 and eccentricity 1.25.
                  Big a = oracle::sqrt(d["A"]), b = oracle::sqrt(d["B"]), c = oracle::sqrt(d["A"] + d["B"]);
                  Expect e = Expect::answer().want("a", a).want("b", b).want("c", c).want("eccentricity", c / a);
                  // The asymptote slope is b/a when horizontal and a/b when vertical: 0.75 or 4/3
                  // in the example.
                  e.want("asymptote_slope", o == "horizontal" ? b / a : a / b);
                  want_foci(e, d, o == "horizontal", c);
                  return e;
                }});
  return ps;
}

// Correct answers that the checks withheld, each value the mathematics at 60 digits
// (mpmath) rounded to the nearest double; shown within 1e-9 of max(1, |value|).
struct Withheld {
  // The capability's key, its inputs as JSON text, and the expected values by name.
  const char* key;
  const char* inputs;
  std::vector<std::pair<const char*, double>> values;
};

TEST(CapabilityPropertiesA, CorrectAnswersBesideLargeTermsAreShown) {
  const std::vector<Withheld> cases = {
      // A boundary point beside a large b: a x + b keeps the rounding of b.
      {"abs_linear_inequality", R"({"a": 1, "b": 1e9, "c": 0.001, "rel": "<"})",
       {{"lower", -1000000000.001}, {"upper", -999999999.999}}},
      // The image's x beside a large shift h.
      {"graph_transformation_point", R"({"x0": 95.9, "y0": -966.8700634930084, "A": -41.5, "B": 21.1, "h": 1e9})",
       {{"x_new", 1000000004.5450237}, {"y_new", 40125.10763495985}}},
      // The exponent c x + d of a large d: 2^(x + 123456789.123) = 8.
      {"exponential_equation_general", R"({"a": 1, "b": 2, "c": 1, "d": 123456789.123, "k": 8})",
       {{"x", -123456786.123}}},
      {"exponential_equation_general",
       R"({"a": 9, "b": 97.1, "c": -384.7765226846642, "d": 136538352.92888635, "k": 8})", {{"x", 354851.0496481729}}},
      // Conics centred far from the origin.
      {"ellipse_parameters", R"({"h": 8, "k": 1e9, "A": 2.5, "B": 832.5334065028178})",
       {{"a", 28.853654993827348}, {"b", 1.5811388300841898}, {"c", 28.8103003542625},
        {"eccentricity", 0.9984974298897619}, {"f1y", 999999971.1896996}, {"f2y", 1000000028.8103004}}},
      {"ellipse_parameters", R"({"h": 1e12, "k": 0, "A": 25, "B": 9})",
       {{"c", 4}, {"f1x", 999999999996.0}, {"f2x", 1000000000004.0}}},
      {"hyperbola_parameters", R"({"h": 123456789.123, "k": 1, "A": 289.70965193803886, "B": 31.3, "orientation": "horizontal"})",
       {{"a", 17.020859318437445}, {"b", 5.594640292279746}, {"c", 17.91674222446812},
        {"eccentricity", 1.0526344110640895}, {"asymptote_slope", 0.328693175098362},
        {"f1x", 123456771.20625778}, {"f2x", 123456807.03974222}}},
      // B within 2e-10 degrees of 180: sin B is as exact as B's own last unit allows.
      {"law_of_cosines_sas", R"({"b": 2, "c": 1, "A": 1e-10})", {{"a", 1.0}, {"B", 179.9999999998}, {"C", 1e-10}}},
      // A within a millionth of a degree of 180: its sine from the exact 180 - A.
      {"law_of_cosines_sas", R"({"b": 1.5, "c": 670.5086078367949, "A": 179.999999})",
       {{"a", 672.0086078367949}, {"B", 2.2321142597285843e-09}, {"C", 9.97767883215514e-07}}},
      {"law_of_cosines_sas", R"({"b": 98.4, "c": 98.4, "A": 179.999999})",
       {{"a", 196.8}, {"B", 4.999999987376214e-07}, {"C", 4.999999987376214e-07}}},
      // Sides of 1e-9: the count of triangles does not depend on the unit of length.
      {"law_of_sines_ssa", R"({"a": 1.2895844036119346e-9, "b": 1e-9, "A": 44.107750164238894})",
       {{"count", 1}, {"B1", 32.664339085242055}, {"C1", 103.22791075051904}, {"c1", 1.8036647448933875e-09}}},
      {"law_of_sines_ssa", R"({"a": 8e-9, "b": 1e-8, "A": 40})",
       {{"count", 2}, {"B1", 53.464149014388475}, {"C1", 86.53585098561153}, {"c1", 1.242304969336998e-08},
        {"B2", 126.53585098561153}, {"C2", 13.464149014388475}, {"c2", 2.8978391690095813e-09}}},
  };
  // Every case must solve, and every listed value must be shown within its scale.
  for (const Withheld& c : cases) {
    qz::Outcome out = solve_json(c.key, parsed_json(c.inputs));
    ASSERT_EQ(out.outcome, "SOLVED") << c.key << " " << c.inputs << ": " << out.message;
    for (const auto& [name, want] : c.values) {
      auto got = shown_number(out, name);
      ASSERT_TRUE(got) << c.key << " " << c.inputs << " " << name;
      // The tiny sides are judged relatively: an absolute 1e-9 would accept anything.
      double scale = std::fabs(want) < 1 && want != 0 ? std::fabs(want) : std::fmax(1.0, std::fabs(want));
      EXPECT_LE(std::abs(*got - want), 1e-9 * scale) << c.key << " " << c.inputs << " " << name << " = " << got->real();
    }
  }
  // The pieces of |x + 1e20| < 1 are one double: a point is no answer for an interval.
  EXPECT_EQ(solve_json("abs_linear_inequality", parsed_json(R"({"a": 1, "b": 1e20, "c": 1, "rel": "<"})")).outcome,
            "INTERNAL_ERROR");
}

// The same checks still fail an answer that is wrong beyond the rounding of its terms (by some
// hundreds of units in the last place of the large term).
TEST(CapabilityPropertiesA, WrongAnswersBesideLargeTermsStillFail) {
  // Wraps a double as the float value the native checks take.
  auto f = [](double x) { return qz::PyValue::flt(x); };
  const std::vector<JudgedAnswer> wrong = {
      {"graph_transformation_point",
       {{"x0", f(95.9)}, {"y0", f(1)}, {"A", f(1)}, {"B", f(21.1)}, {"h", f(1e9)}, {"k", f(0)}},
       {{"x_new", f(1000000004.5450237 + 1e-3)}, {"y_new", f(1)}}, ""},
      {"exponential_equation_general", {{"a", f(1)}, {"b", f(2)}, {"c", f(1)}, {"d", f(123456789.123)}, {"k", f(8)}},
       {{"x", f(-123456786.123 + 1e-5)}}, ""},
      {"ellipse_parameters", {{"h", f(1e12)}, {"k", f(0)}, {"A", f(25)}, {"B", f(9)}},
       {{"a", f(5)}, {"b", f(3)}, {"c", f(4)}, {"eccentricity", f(0.8)}, {"f1x", f(1e12 - 4.1)}, {"f1y", f(0)},
        {"f2x", f(1e12 + 4.1)}, {"f2y", f(0)}, {"orientation", qz::PyValue::str("horizontal")}},
       ""},
      {"hyperbola_parameters",
       {{"h", f(1e9)}, {"k", f(0)}, {"A", f(16)}, {"B", f(9)}, {"orientation", qz::PyValue::str("horizontal")}},
       {{"a", f(4)}, {"b", f(3)}, {"c", f(5)}, {"eccentricity", f(1.25)}, {"asymptote_slope", f(0.75)},
        {"f1x", f(1e9 - 5.0001)}, {"f1y", f(0)}, {"f2x", f(1e9 + 5.0001)}, {"f2y", f(0)}},
       ""},
      {"abs_linear_inequality", {{"a", f(1)}, {"b", f(1e9)}, {"c", f(0.001)}, {"rel", qz::PyValue::str("<")}},
       {{"lower", f(-1000000000.002)}, {"upper", f(-999999999.999)}, {"region", qz::PyValue::str("between")}}, ""},
      {"law_of_cosines_sas", {{"b", f(2)}, {"c", f(1)}, {"A", f(1e-10)}},
       {{"a", f(1)}, {"B", f(179.9999999996)}, {"C", f(4e-10)}}, ""},
      // Two triangles of sides 1e-9 answered as one.
      {"law_of_sines_ssa", {{"a", f(8e-9)}, {"b", f(1e-8)}, {"A", f(40)}},
       {{"count", f(1)}, {"B1", f(53.464149014388475)}, {"C1", f(86.53585098561153)}, {"c1", f(1.242304969336998e-08)}},
       ""},
  };
  // For each wrong answer, the native check row with the matching key is found; if several match,
  // the last one is used.
  for (const JudgedAnswer& j : wrong) {
    const NativeRow* check = nullptr;
    for (const NativeRow& r : native_rows())
      if (std::string(r.key) == j.key) check = &r;
    ASSERT_NE(check, nullptr) << j.key;
    // The check runs on the inputs and the wrong outputs; it must return a residual, and that
    // residual must exceed 1e-9.
    qz::PyResult residual = check->check(dict_from(j.inputs), dict_from(j.outputs));
    ASSERT_TRUE(residual) << describe(j.key, j.outputs);
    EXPECT_GT(qz::value_to_f64(*residual).value(), 1e-9) << describe(j.key, j.outputs);
  }
}

TEST(CapabilityPropertiesA, ClosedFormsAgreeWithTheMathematics) {
  // Each group passes run_properties its own fixed seed constant.
  run_properties(closed_form_properties(), 7001);
}

TEST(CapabilityPropertiesA, AlgebraAgreesWithTheMathematics) {
  run_properties({abs_linear_inequality(), linear_system_3x3(), factor_quadratic_integer()}, 7101);
}

TEST(CapabilityPropertiesA, FunctionsAgreeWithTheMathematics) {
  run_properties(function_properties(), 7201);
}

TEST(CapabilityPropertiesA, CountingAndExponentialsAgreeWithTheMathematics) {
  run_properties(counting_exponential_properties(), 7301);
}

TEST(CapabilityPropertiesA, TrigonometryAgreesWithTheMathematics) {
  run_properties(trigonometry_properties(), 7401);
}

TEST(CapabilityPropertiesA, PrecalculusAgreesWithTheMathematics) {
  run_properties(precalculus_properties(), 7501);
}

}  // namespace
}  // namespace corvane
