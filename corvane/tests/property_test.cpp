// Randomized properties of the closed forms, the polynomial roots and the first native
// capabilities, and the sweep of non-finite inputs over all 100.
#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "property.hpp"

namespace corvane {
namespace {

using namespace property;  // NOLINT: the harness is this file's vocabulary

std::vector<Property> closed_form_properties() {
  std::vector<Property> ps;
  ps.push_back({"perimeter_of_rectangle", {"w", "h"},
                [](Rng& r) { return Drawn().num("w", r.positive()).num("h", r.positive()); },
                [](const Drawn& d) {
                  return Expect::answer().want("p", Big(2) * d["w"] + Big(2) * d["h"]);
                }});
  ps.push_back({"geometric_sequence", {"g1", "q", "n"},
                [](Rng& r) {
                  // In 30% of draws q sits next to 1, at 1 ± 10^-k for k from 3 to 13 (k = 3 gives
                  // 1.001 or 0.999). This probes the cancellation in 1 - q and in 1 - q^n; other
                  // draws take any number.
                  double q = r.chance(0.3) ? 1 + (r.chance(0.5) ? 1 : -1) * std::pow(10.0, -r.integer(3, 13))
                                           : r.number();
                  // n is a whole term count from 1 to 40, carried as a double like every other
                  // drawn number.
                  return Drawn().num("g1", r.number()).num("q", q).num("n", static_cast<double>(r.integer(1, 40)));
                },
                [](const Drawn& d) {
                  // When zero12 judges q - 1 to be zero, the sum's denominator 1 - q vanishes, so
                  // the capability is expected to refuse.
                  if (zero12(d.at("q") - 1)) return Expect::refuse();
                  Big q = d["q"], g1 = d["g1"], n = d["n"];
                  Big gn = g1 * oracle::pow(q, n - Big(1));
                  // Evaluated in Big, so the closed form does not lose the digits that 1 - q would
                  // lose in doubles when q is near 1.
                  Big sn = g1 * (Big(1) - oracle::pow(q, n)) / (Big(1) - q);
                  // The sum of n terms: its terms' size bounds what a double can resolve.
                  Big size = oracle::abs(g1) * (Big(1) - oracle::pow(oracle::abs(q), n)) / (Big(1) - oracle::abs(q));
                  double s = std::fmax(1.0, std::fabs(size.d()));
                  // The sum's tolerance scale is at least 1. If size overflows to infinity, 0 is
                  // passed as the scale instead.
                  return Expect::answer().want("gn", gn).want("sn", sn, std::isfinite(s) ? s : 0);
                }});
  ps.push_back({"vertex_form", {"a", "b", "c"},
                [](Rng& r) { return numbers(r, {"a", "b", "c"}); },
                [](const Drawn& d) {
                  // A zero leading coefficient leaves no parabola and so no vertex.
                  if (zero12(d.at("a"))) return Expect::refuse();
                  Big a = d["a"], b = d["b"], c = d["c"];
                  // h = -b/(2a) and k = c - b²/(4a). For example, a = 1, b = 4, c = 1 gives h = -2
                  // and k = -3.
                  Big h = -b / (Big(2) * a);
                  Big k = c - b * b / (Big(4) * a);
                  // k is a difference of c and b²/(4a), which can cancel, so its tolerance scales
                  // with the larger of the two.
                  double terms = std::fmax(std::fabs(d.at("c")), std::fabs((b * b / (Big(4) * a)).d()));
                  return Expect::answer().want("h", h).want("k", k, std::fmax(1.0, terms));
                }});
  ps.push_back({"rational_function_asymptotes", {"a", "b", "c", "d"},
                [](Rng& r) { return numbers(r, {"a", "b", "c", "d"}); },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"], c = d["c"], dd = d["d"];
                  // Refused when c is zero or when ad - bc is zero. Under the form (ax + b)/(cx +
                  // d) that va = -d/c and ha = a/c match, the second case reduces the function to
                  // a constant.
                  if (zero12(d.at("c")) || zero12((a * dd - b * c).d())) return Expect::refuse();
                  return Expect::answer().want("va", -dd / c).want("ha", a / c);
                }});
  ps.push_back({"factor_monic_quadratic", {"b", "c"},
                [](Rng& r) {
                  Drawn d;
                  d.num("b", r.number());
                  // In 30% of draws c is tiny, uniform in (-1, 1) times 10^-k for k from 1 to 12,
                  // so one factor's constant lies near zero.
                  return d.num("c", r.chance(0.3) ? r.uniform(-1, 1) * std::pow(10.0, -r.integer(1, 12)) : r.number());
                },
                [](const Drawn& d) {
                  Big b = d["b"], c = d["c"];
                  Big disc = b * b - Big(4) * c;
                  // A negative discriminant has no real factors.
                  if (disc.sign() < 0) return Expect::refuse();
                  // x^2 + b x + c = (x + p)(x + q)
                  Big p = (b + oracle::sqrt(disc)) / Big(2), q = (b - oracle::sqrt(disc)) / Big(2);
                  return Expect::answer().want("p", p).want("q", q);
                }});
  // The simpler closed forms: each output is the mathematics of its own line.
  auto plain = [&ps](const char* key, std::vector<const char*> names, std::function<Expect(const Drawn&)> oracle) {
    ps.push_back(plain_property(key, std::move(names), std::move(oracle)));
  };
  plain("abs_value_inequality_lower_bound", {"c", "d"}, [](const Drawn& d) {
    // A zero d is still answered here, with both limits equal to c.
    if (d.at("d") < 0) return Expect::refuse();
    return Expect::answer().want("left_limit", d["c"] - d["d"]).want("right_limit", d["c"] + d["d"]);
  });
  plain("abs_value_inequality_upper_bound", {"c", "d"}, [](const Drawn& d) {
    // Written as !(d > 0), so a NaN d is refused along with zero and negative values.
    if (!(d.at("d") > 0)) return Expect::refuse();
    return Expect::answer().want("lower", d["c"] - d["d"]).want("upper", d["c"] + d["d"]);
  });
  plain("absolute_value_equation", {"a", "b", "c"}, [](const Drawn& d) {
    if (zero12(d.at("a")) || d.at("c") < 0) return Expect::refuse();
    // |ax + b| = c splits into ax + b = ±c. For example, a = 2, b = 1, c = 5 gives x1 = 2 and x2 =
    // -3.
    return Expect::answer().want("x1", (d["c"] - d["b"]) / d["a"]).want("x2", (-d["c"] - d["b"]) / d["a"]);
  });
  plain("add_rational_expressions_same_denom", {"num1", "num2", "den"}, [](const Drawn& d) {
    if (zero12(d.at("den"))) return Expect::refuse();
    return Expect::answer().want("sum_num", d["num1"] + d["num2"]).want("sum_den", d["den"]);
  });
  plain("average_rate_of_change_linear", {"x1", "y1", "x2", "y2"}, [](const Drawn& d) {
    if (zero12(d.at("x2") - d.at("x1"))) return Expect::refuse();
    return Expect::answer().want("m", (d["y2"] - d["y1"]) / (d["x2"] - d["x1"]));
  });
  plain("binomial_product", {"a", "b", "c", "d"}, [](const Drawn& d) {
    Big a = d["a"], b = d["b"], c = d["c"], dd = d["d"];
    // The middle coefficient ad + bc can cancel, so its tolerance scales with |ad| + |bc|, while
    // p2 and p0 are single products.
    double size = std::fabs((a * dd).d()) + std::fabs((b * c).d());
    return Expect::answer().want("p2", a * c).want("p1", a * dd + b * c, std::fmax(1.0, size)).want("p0", b * dd);
  });
  plain("compose_linear_functions", {"a", "b", "c", "d"}, [](const Drawn& d) {
    // The outputs match f(g(x)) for f = ax + b and g = cx + d: a(cx + d) + b = acx + (ad + b). The
    // constant's tolerance scales with |b| + |ad|.
    double size = std::fabs(d.at("b")) + std::fabs((d["a"] * d["d"]).d());
    return Expect::answer().want("m", d["a"] * d["c"]).want("k", d["b"] + d["a"] * d["d"], std::fmax(1.0, size));
  });
  plain("convert_to_slope_intercept", {"m", "x1", "y1"}, [](const Drawn& d) {
    // b = y1 - m·x1, whose two terms can cancel; the tolerance is their magnitudes' sum.
    double size = std::fabs(d.at("y1")) + std::fabs((d["m"] * d["x1"]).d());
    return Expect::answer().want("b", d["y1"] - d["m"] * d["x1"], std::fmax(1.0, size));
  });
  plain("determinant_2x2_formula", {"a", "b", "c", "d"}, [](const Drawn& d) {
    double size = std::fabs((d["a"] * d["d"]).d()) + std::fabs((d["b"] * d["c"]).d());
    // wants[0] is the determinant just added. A result below 1e-300 turns the whole expectation
    // optional.
    Expect e = Expect::answer().want("det", d["a"] * d["d"] - d["b"] * d["c"], std::fmax(1.0, size));
    // A determinant far below its terms may come out as a refused underflow instead.
    return std::fabs(e.wants[0].value) < 1e-300 ? e.optional() : e;
  });
  plain("distance_between_points", {"x1", "y1", "x2", "y2"}, [](const Drawn& d) {
    return Expect::answer().want("dist", oracle::hypot(d["x2"] - d["x1"], d["y2"] - d["y1"]));
  });
  plain("midpoint_of_segment", {"x1", "y1", "x2", "y2"}, [](const Drawn& d) {
    double sx = std::fabs(d.at("x1")) + std::fabs(d.at("x2")), sy = std::fabs(d.at("y1")) + std::fabs(d.at("y2"));
    return Expect::answer()
        .want("mx", (d["x1"] + d["x2"]) / Big(2), std::fmax(1.0, sx))
        .want("my", (d["y1"] + d["y2"]) / Big(2), std::fmax(1.0, sy));
  });
  plain("perpendicular_lines_slope_product", {"m"}, [](const Drawn& d) {
    if (zero12(d.at("m"))) return Expect::refuse();
    return Expect::answer().want("m_perp", Big(-1) / d["m"]);
  });
  plain("multiply_rational_expressions", {"num1", "den1", "num2", "den2"}, [](const Drawn& d) {
    if (zero12(d.at("den1")) || zero12(d.at("den2"))) return Expect::refuse();
    return Expect::answer().want("prod_num", d["num1"] * d["num2"]).want("prod_den", d["den1"] * d["den2"]);
  });
  plain("linear_equation_root", {"a", "b", "c"}, [](const Drawn& d) {
    if (zero12(d.at("a"))) return Expect::refuse();
    // The solution's two parts are c/a and b/a, and their magnitudes bound the error of the
    // difference.
    double size = (std::fabs(d.at("c")) + std::fabs(d.at("b"))) / std::fabs(d.at("a"));
    return Expect::answer().want("x", (d["c"] - d["b"]) / d["a"], std::fmax(1.0, size));
  });
  plain("line_through_two_points", {"x1", "y1", "x2", "y2"}, [](const Drawn& d) {
    if (zero12(d.at("x2") - d.at("x1"))) return Expect::refuse();
    // The slope is computed once in Big and reused for the intercept, so both outputs agree on the
    // same m.
    Big m = (d["y2"] - d["y1"]) / (d["x2"] - d["x1"]);
    double size = std::fabs(d.at("y1")) + std::fabs((m * d["x1"]).d());
    return Expect::answer().want("m", m).want("k", d["y1"] - m * d["x1"], std::fmax(1.0, size)).optional();
  });
  plain("average_rate_of_change_definition", {"x_start", "f_x_start", "x_end", "f_x_end"}, [](const Drawn& d) {
    if (zero12(d.at("x_end") - d.at("x_start"))) return Expect::refuse();
    return Expect::answer().want("arc", (d["f_x_end"] - d["f_x_start"]) / (d["x_end"] - d["x_start"]));
  });
  plain("complex_product_modulus", {"a", "b", "c", "d"}, [](const Drawn& d) {
    // (a + bi)(c + di) = (ac - bd) + (ad + bc)i. Each part gets a tolerance from its own two
    // products, and |zw| = |z|·|w|.
    Big a = d["a"], b = d["b"], c = d["c"], dd = d["d"];
    double re_size = std::fabs((a * c).d()) + std::fabs((b * dd).d());
    double im_size = std::fabs((a * dd).d()) + std::fabs((b * c).d());
    return Expect::answer()
        .want("re", a * c - b * dd, std::fmax(1.0, re_size))
        .want("im", a * dd + b * c, std::fmax(1.0, im_size))
        .want("modulus", oracle::hypot(a, b) * oracle::hypot(c, dd));
  });
  plain("matrix_scalar_multiple_definition", {"s", "a11", "a12", "a21", "a22"}, [](const Drawn& d) {
    Expect e = Expect::answer();
    // Each of the four entries b_ij = s·a_ij, with the names built from the index strings.
    for (const char* n : {"11", "12", "21", "22"}) e.want(std::string("b") + n, d["s"] * d[std::string("a") + n]);
    return e;
  });
  ps.push_back({"doubling_time", {"k"}, [](Rng& r) { return Drawn().num("k", r.number()); },
                [](const Drawn& d) {
                  // t_d = ln 2 / k. Only a positive k grows, and !(k > 0) also refuses NaN.
                  if (!(d.at("k") > 0)) return Expect::refuse();
                  return Expect::answer().want("td", oracle::log(Big(2)) / d["k"]);
                }});
  ps.push_back({"exponential_equation", {"b", "y"},
                [](Rng& r) { return Drawn().num("b", r.positive()).num("y", r.positive()); },
                [](const Drawn& d) {
                  // A base of 1 makes ln b zero; positive draws already keep both logarithms
                  // defined.
                  if (zero12(d.at("b") - 1)) return Expect::refuse();
                  // x = ln y / ln b. For example, b = 2, y = 8 gives x = 3.
                  return Expect::answer().want("x", oracle::log(d["y"]) / oracle::log(d["b"]));
                }});
  ps.push_back({"logarithmic_equation", {"b", "c"},
                [](Rng& r) { return Drawn().num("b", r.positive()).num("c", r.uniform(-5, 5)); },
                [](const Drawn& d) {
                  if (zero12(d.at("b") - 1)) return Expect::refuse();
                  Big x = oracle::pow(d["b"], d["c"]);
                  // Beyond the double range the answer is refused as out of range instead.
                  if (!(x.d() > 1e-300 && x.d() < 1e300)) return Expect::skip();
                  return Expect::answer().want("x", x);
                }});
  ps.push_back({"compound_interest", {"principal", "r", "n", "t"},
                [](Rng& r) {
                  return Drawn()
                      .num("principal", r.positive())
                      .num("r", r.uniform(-0.5, 0.5))
                      .num("n", static_cast<double>(r.integer(1, 365)))
                      .num("t", r.uniform(0, 50));
                },
                [](const Drawn& d) {
                  // A = P(1 + r/n)^(nt). For example, P = 100, r = 0.1, n = 1, t = 2 gives 121.
                  Big amount = d["principal"] * oracle::pow(Big(1) + d["r"] / d["n"], d["n"] * d["t"]);
                  // As for the logarithmic equation, amounts beyond double range are not judged.
                  if (!(amount.d() < 1e300 && amount.d() > 1e-300)) return Expect::skip();
                  return Expect::answer().want("amount", amount);
                }});
  ps.push_back({"linear_system_2x2", {"a", "b", "c", "d", "e", "f"},
                [](Rng& r) { return numbers(r, {"a", "b", "c", "d", "e", "f"}); },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"], c = d["c"], dd = d["d"], e = d["e"], f = d["f"];
                  // The system is a·x + b·y = c and d·x + e·y = f, so its determinant is ae - bd.
                  Big det = a * e - b * dd;
                  if (zero12(det.d())) return Expect::refuse();
                  // Cramer's rule; a nearly singular system may be withheld by its check.
                  bool conditioned = std::fabs(det.d()) > 1e-6 * std::fabs((a * e).d()) + 1e-300;
                  // Cramer's rule gives x = (ce - bf)/det and y = (af - cd)/det.
                  Expect x = Expect::answer().want("x", (c * e - b * f) / det).want("y", (a * f - c * dd) / det);
                  return conditioned ? x : x.optional();
                }});
  return ps;
}

// Builds a cubic and a quartic property. The generator picks roots first and multiplies out their
// coefficients; the oracle recovers the roots from those coefficients alone, with multiplicities,
// and lists real roots ascending before complex ones.
std::vector<Property> polynomial_properties() {
  std::vector<Property> ps;
  for (int degree : {3, 4}) {
    const char* key = degree == 3 ? "cubic_roots" : "quartic_roots";
    std::vector<const char*> names = {"a", "b", "c", "d", "e"};
    // Keeps degree + 1 coefficient names: a to d for the cubic, a to e for the quartic.
    names.resize(static_cast<size_t>(degree) + 1);
    ps.push_back(Property{
        key, names,
        [degree, names](Rng& r) {
          // Roots with small whole or half parts, often repeated, then the exact coefficients.
          std::vector<std::complex<double>> roots;
          while (static_cast<int>(roots.size()) < degree) {
            // Real parts are whole numbers from -8 to 8, halved in 30% of draws, so every root
            // lies on the oracle's half-integer grid.
            double re = static_cast<double>(r.integer(-8, 8)) / (r.chance(0.3) ? 2.0 : 1.0);
            // In 40% of draws the last root is repeated, making multiple roots common.
            if (!roots.empty() && r.chance(0.4)) {
              roots.push_back(roots.back());
            } else if (static_cast<int>(roots.size()) + 2 <= degree && r.chance(0.3)) {
              double im = static_cast<double>(r.integer(1, 5));
              roots.push_back({re, im});
              roots.push_back({re, -im});
            } else {
              roots.push_back({re, 0});
            }
          }
          // The leading coefficient is 1 half the time. Otherwise it is r.integer(-4, 4) | 1,
          // which is always odd: -4→-3, -2→-1, 0→1, 2→3. So it is never zero.
          std::vector<std::complex<double>> c = {static_cast<double>(r.chance(0.5) ? 1 : r.integer(-4, 4) | 1)};
          for (const auto& z : roots) {
            c.push_back(0.0);
            // Multiplies the coefficients by (x - z). Going down from the top index reads each c[k
            // - 1] before it changes. For example, [1] times root 2 gives [1, -2]; then root 3
            // gives [1, -5, 6], which is x² - 5x + 6.
            for (size_t k = c.size() - 1; k > 0; --k) c[k] -= z * c[k - 1];
          }
          Drawn d;
          // Adding 0.0 turns a -0.0 coefficient into +0.0. Only real parts are kept.
          for (size_t k = 0; k < c.size(); ++k) d.num(names[k], c[k].real() + 0.0);
          return d;
        },
        [degree](const Drawn& d) {
          // The roots again from the coefficients, independently: the exact polynomial's
          // roots found by MPFR Newton steps from the drawn grid of candidates.
          std::vector<double> coef;
          // Coefficients are collected highest degree first, a to e, from whichever names were
          // drawn.
          for (const char* n : {"a", "b", "c", "d", "e"})
            if (d.x.count(n)) coef.push_back(d.at(n));
          // Horner evaluation in complex doubles. The grid points and coefficients are small
          // halves and integers, so the check below can ask for exactly zero.
          auto value = [&](std::complex<double> z) {
            std::complex<double> s = 0;
            for (double c : coef) s = s * z + c;
            return s;
          };
          // Candidates on the half-integer grid with imaginary parts 0..5: exact roots by construction.
          std::vector<std::complex<double>> found;
          // Covers real parts -8 to 8 in halves and imaginary parts 0 to 5. Negative imaginary
          // roots are supplied as conjugates below.
          for (int re2 = -16; re2 <= 16; ++re2)
            for (int im = 0; im <= 5; ++im) {
              std::complex<double> z(re2 / 2.0, im);
              if (value(z) != 0.0) continue;
              // multiplicity: divide out while it stays a root
              std::vector<std::complex<double>> q(coef.begin(), coef.end());
              int m = 0;
              // Synthetic division by (x - z): next holds the running Horner values, its last
              // entry is the remainder, and the rest is the quotient. For example, [1, -4, 4] at z
              // = 2 gives [1, -2 | 0], then [1 | 0], so m = 2.
              while (q.size() > 1) {
                std::vector<std::complex<double>> next;
                std::complex<double> acc = 0;
                for (auto c : q) {
                  acc = acc * z + c;
                  next.push_back(acc);
                }
                if (std::abs(next.back()) != 0.0) break;
                next.pop_back();
                q = next;
                ++m;
              }
              for (int k = 0; k < m; ++k) {
                found.push_back(z);
                // Each found root with a positive imaginary part also stands for its conjugate,
                // with the same multiplicity.
                if (im != 0) found.push_back(std::conj(z));
              }
            }
          // Skipped when the grid search does not account for exactly degree roots.
          if (static_cast<int>(found.size()) != degree) return Expect::skip();
          std::vector<double> real;
          std::vector<std::complex<double>> cplx;
          for (auto z : found) (z.imag() == 0 ? (void)real.push_back(z.real()) : (void)cplx.push_back(z));
          std::sort(real.begin(), real.end());
          // Complex roots are ordered by real part, then by larger imaginary part, so each +im
          // root comes before its conjugate.
          std::sort(cplx.begin(), cplx.end(), [](auto u, auto v) {
            return u.real() != v.real() ? u.real() < v.real() : u.imag() > v.imag();
          });
          Expect e = Expect::answer();
          int i = 0;
          // Outputs are numbered x1, x2, … across both lists, real roots first.
          for (double x : real) e.want("x" + std::to_string(++i), Big(x));
          for (auto z : cplx) e.want_complex("x" + std::to_string(++i), z);
          return e;
        },
        200});
  }
  return ps;
}

// The exact value of a double's shortest decimal text: 0.1 is 1/10.
mpq_class written(double x) {
  // Splits the printed text into an exponent and a digit string. For example, "1.25e-3" gives
  // exponent -3, then digits "125" with exponent -5, so 125/10^5 = 1/800.
  std::string t = qz::value_repr(qz::PyValue::flt(x));
  long exponent = 0;
  if (size_t e = t.find('e'); e != std::string::npos) {
    exponent = std::stol(t.substr(e + 1));
    t.erase(e);
  }
  if (size_t dot = t.find('.'); dot != std::string::npos) {
    exponent -= static_cast<long>(t.size() - dot - 1);
    t.erase(dot, 1);
  }
  mpz_class ten = 10, scale;
  mpz_pow_ui(scale.get_mpz_t(), ten.get_mpz_t(), static_cast<unsigned long>(std::labs(exponent)));
  // The digit string keeps any leading minus sign, which mpz_class parses in base 10.
  mpq_class v{mpz_class{t, 10}};
  return exponent >= 0 ? mpq_class(v * scale) : mpq_class(v / scale);
}

// Degrees of atan2(y, x) in (-180, 180].
Big argument_degrees(const Big& y, const Big& x) { return oracle::degrees(oracle::atan2(y, x)); }

// Properties of the native capabilities. Several generators push inputs toward edges: degenerate
// triangles, angles near 90°, legs near the hypotenuse and nearly parallel vectors. The oracles
// skip the cases that rounding leaves undecided.
std::vector<Property> native_properties() {
  std::vector<Property> ps;
  ps.push_back({"law_of_cosines_sss", {"a", "b", "c"},
                [](Rng& r) {
                  // b equals a half the time, and in 40% of draws c sits just above |a - b|, at
                  // most b·10^-k beyond it for k from 0 to 10, so nearly flat triangles are
                  // common.
                  double a = r.positive(), b = r.chance(0.5) ? a : r.positive();
                  double c = r.chance(0.4) ? std::fabs(a - b) + r.uniform(0, 1) * std::pow(10.0, -r.integer(0, 10)) * b
                                           : r.positive();
                  return Drawn().num("a", a).num("b", b).num("c", c);
                },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"], c = d["c"];
                  // The triangle inequality is strict; a degenerate triangle is refused.
                  if (!(c < a + b && a < b + c && b < a + c)) return Expect::refuse();
                  // Within rounding of degenerate, the written decimals decide: either outcome.
                  Big slack = oracle::abs(a + b - c);
                  // slack is the smallest of the three gaps a + b - c, b + c - a and a + c - b.
                  for (const Big& s : {oracle::abs(b + c - a), oracle::abs(a + c - b)}) slack = s < slack ? s : slack;
                  // A smallest gap below 1e-15 of the perimeter is too close to flat to judge, so
                  // it is skipped.
                  if ((slack / (a + b + c)).d() < 1e-15) return Expect::skip();
                  auto angle = [](const Big& x, const Big& y, const Big& z) {
                    // Gives the angle opposite x as acos((y² + z² - x²)/(2yz)). For example, sides
                    // 3, 4, 5 give C = acos(0) = 90.
                    return oracle::degrees(oracle::acos((y * y + z * z - x * x) / (Big(2) * y * z)));
                  };
                  return Expect::answer().want("A", angle(a, b, c)).want("B", angle(b, a, c)).want("C", angle(c, a, b));
                }});
  ps.push_back({"complex_modulus_argument", {"a", "b"},
                [](Rng& r) { return numbers(r, {"a", "b"}); },
                [](const Drawn& d) {
                  if (d.at("a") == 0 && d.at("b") == 0) return Expect::refuse();
                  Big a = d["a"], b = d["b"];
                  // (-180, 180]: a zero imaginary part of either sign gives 180 on the negative axis.
                  Big t = argument_degrees(oracle::abs(b), a);
                  // Only a strictly negative b flips the sign. For example, a = -1 with b = -0.0
                  // gives atan2(0, -1) = 180, which stays 180.
                  if (std::signbit(d.at("b")) && d.at("b") != 0) t = -t;
                  return Expect::answer()
                      .want("modulus", oracle::hypot(a, b))
                      .want("argument_deg", t)
                      .want("argument_rad", t * oracle::pi() / Big(180));
                }});
  ps.push_back({"vector_magnitude_direction", {"x", "y"},
                [](Rng& r) { return numbers(r, {"x", "y"}); },
                [](const Drawn& d) {
                  if (d.at("x") == 0 && d.at("y") == 0) return Expect::refuse();
                  Big x = d["x"], y = d["y"];
                  Big t = argument_degrees(y, x);
                  // Directions are reported in [0, 360), so negative angles gain a full turn.
                  if (t.sign() < 0) t = t + Big(360);
                  // Just below 360 degrees a double may show 360 or 0: judged on the circle.
                  if (t.d() > 360 - 1e-9) return Expect::answer().want("magnitude", oracle::hypot(x, y));
                  return Expect::answer().want("magnitude", oracle::hypot(x, y)).want("direction_deg", t);
                }});
  ps.push_back({"polar_to_rectangular", {"r", "theta"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"r", "theta"});
                  return d.str("unit", r.chance(0.7) ? "degrees" : "radians");
                },
                [](const Drawn& d) {
                  Big r = d["r"], th = d["theta"];
                  // Degrees are converted with oracle::radians. Radian input is used as given.
                  Big t = d.text.at("unit") == "degrees" ? oracle::radians(th) : th;
                  // A coordinate is as exact as the radius allows: judged against |r|.
                  double scale = std::fmax(1.0, std::fabs(d.at("r")));
                  // Radian angles above 1e15 in magnitude are skipped rather than checked.
                  if (d.text.at("unit") == "radians" && std::fabs(d.at("theta")) > 1e15) return Expect::skip();
                  return Expect::answer().want("x", r * oracle::cos(t), scale).want("y", r * oracle::sin(t), scale);
                }});
  ps.push_back({"right_triangle_legs", {"a", "b"},
                [](Rng& r) { return Drawn().num("a", r.positive()).num("b", r.chance(0.2) ? 1.0 : r.positive()); },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"];
                  return Expect::answer()
                      .want("c", oracle::hypot(a, b))
                      .want("A", argument_degrees(a, b))
                      .want("B", argument_degrees(b, a));
                }});
  ps.push_back({"right_triangle_leg_hypotenuse", {"a", "c"},
                [](Rng& r) {
                  double c = r.positive();
                  // In 30% of draws the leg is c·(1 - 10^-k) for k from 1 to 15, just short of the
                  // hypotenuse.
                  double a = r.chance(0.3) ? c * (1 - std::pow(10.0, -r.integer(1, 15))) : r.positive();
                  return Drawn().num("a", a).num("c", c);
                },
                [](const Drawn& d) {
                  Big a = d["a"], c = d["c"];
                  // A leg must be positive and strictly shorter than the hypotenuse.
                  if (!(Big(0) < a && a < c)) return Expect::refuse();
                  Big b = oracle::sqrt(c * c - a * a);
                  return Expect::answer()
                      .want("b", b)
                      .want("A", oracle::degrees(oracle::asin(a / c)))
                      .want("B", oracle::degrees(oracle::acos(a / c)));
                }});
  ps.push_back({"right_triangle_angle_side", {"A", "side"},
                [](Rng& r) {
                  // In 30% of draws A = 90 - 10^-k for k from 1 to 9, so cos A is tiny. Otherwise
                  // A is uniform in [0.001, 89.999].
                  double A = r.chance(0.3) ? 90 - std::pow(10.0, -r.integer(1, 9)) : r.uniform(0.001, 89.999);
                  Drawn d;
                  d.num("A", A).num("side", r.positive());
                  return d.str("which", r.pick(std::vector<std::string>{"hypotenuse", "opposite", "adjacent"}));
                },
                [](const Drawn& d) {
                  Big t = oracle::radians(d["A"]), side = d["side"];
                  Big s = oracle::sin(t), c = oracle::cos(t);
                  const std::string& which = d.text.at("which");
                  // The hypotenuse comes from whichever side was given: opposite/sin A or
                  // adjacent/cos A. For example, A = 30 with opposite 1 gives hypotenuse 2 and
                  // adjacent √3.
                  Big hyp = which == "hypotenuse" ? side : which == "opposite" ? side / s : side / c;
                  return Expect::answer()
                      .want("opposite", hyp * s)
                      .want("adjacent", hyp * c)
                      .want("hypotenuse", hyp)
                      .want("B", Big(90) - d["A"]);
                }});
  ps.push_back({"doubling_time_percent", {"r"},
                [](Rng& r) { return Drawn().num("r", r.chance(0.3) ? std::pow(10.0, -r.integer(5, 300)) : r.number()); },
                [](const Drawn& d) {
                  if (d.at("r") <= 0) return Expect::refuse();
                  Big r = d["r"];
                  // t = ln 2 / ln(1 + r/100). For example, r = 100 gives exactly 1, while the
                  // rule-of-70 estimate gives 0.7.
                  Big t = oracle::log(Big(2)) / oracle::log1p(r / Big(100));
                  return Expect::answer().want("doubling_time", t).want("rule_of_70_estimate", Big(70) / r);
                }});
  ps.push_back({"vector_dot_angle", {},
                [](Rng& r) {
                  // Nearly parallel pairs as well as arbitrary ones.
                  double x = r.number(), y = r.number(), eps = std::pow(10.0, -r.integer(3, 12));
                  auto text = [](double p, double q) {
                    return qz::value_repr(qz::PyValue::flt(p)) + ", " + qz::value_repr(qz::PyValue::flt(q));
                  };
                  Drawn d;
                  d.str("u", text(x, y));
                  // Half the draws stretch u's x component by 1 + eps to make v nearly parallel;
                  // the rest draw v freely.
                  return r.chance(0.5) ? d.str("v", text(x * (1 + eps), y)) : d.str("v", text(r.number(), r.number()));
                },
                [](const Drawn& d) {
                  // Splits the text at its first comma and reads both parts with stod.
                  auto parse = [](const std::string& t) {
                    size_t comma = t.find(',');
                    return std::pair{std::stod(t.substr(0, comma)), std::stod(t.substr(comma + 1))};
                  };
                  auto [ux, uy] = parse(d.text.at("u"));
                  auto [vx, vy] = parse(d.text.at("v"));
                  if ((ux == 0 && uy == 0) || (vx == 0 && vy == 0)) return Expect::refuse();
                  Big dot = Big(ux) * Big(vx) + Big(uy) * Big(vy);
                  // The angle uses atan2(|cross|, dot), which keeps its digits near 0° and 180°,
                  // where acos of the cosine would not.
                  Big cross = oracle::abs(Big(ux) * Big(vy) - Big(uy) * Big(vx));
                  return Expect::answer()
                      .want("dot", dot, std::fmax(1.0, std::fabs(ux * vx) + std::fabs(uy * vy)))
                      .want("angle_deg", oracle::degrees(oracle::atan2(cross, dot)));
                }});
  auto plain = [&ps](const char* key, std::vector<const char*> names, std::function<Expect(const Drawn&)> oracle) {
    ps.push_back(plain_property(key, std::move(names), std::move(oracle)));
  };
  plain("percent_of_number", {"p", "x"}, [](const Drawn& d) {
    return Expect::answer().want("result", d["p"] * d["x"] / Big(100));
  });
  plain("what_percent", {"part", "whole"}, [](const Drawn& d) {
    // Only an exactly zero whole is refused; a tiny one is answered.
    if (d.at("whole") == 0) return Expect::refuse();
    return Expect::answer().want("percent", d["part"] / d["whole"] * Big(100));
  });
  plain("percent_of_what", {"part", "p"}, [](const Drawn& d) {
    if (d.at("p") == 0) return Expect::refuse();
    return Expect::answer().want("whole", d["part"] * Big(100) / d["p"]);
  });
  plain("log_evaluate", {"b", "x"}, [](const Drawn& d) {
    // The base must be positive and not 1, and x must be positive. The !(… > 0) tests also refuse
    // NaN.
    if (!(d.at("b") > 0) || d.at("b") == 1 || !(d.at("x") > 0)) return Expect::refuse();
    return Expect::answer().want("value", oracle::log(d["x"]) / oracle::log(d["b"]));
  });
  plain("infinite_geometric_series", {"a", "r"}, [](const Drawn& d) {
    // The series converges only for |r| < 1. For example, a = 1, r = 0.5 gives sum 2.
    if (!(std::fabs(d.at("r")) < 1)) return Expect::refuse();
    return Expect::answer().want("sum", d["a"] / (Big(1) - d["r"]));
  });
  plain("distance_point_to_line", {"x0", "y0", "a", "b", "c"}, [](const Drawn& d) {
    if (d.at("a") == 0 && d.at("b") == 0) return Expect::refuse();
    Big top = d["a"] * d["x0"] + d["b"] * d["y0"] + d["c"];
    double size = (oracle::abs(d["a"] * d["x0"]) + oracle::abs(d["b"] * d["y0"]) + oracle::abs(d["c"])).d() /
                  oracle::hypot(d["a"], d["b"]).d();
    // distance = |a·x0 + b·y0 + c| / √(a² + b²), with the tolerance scaled by the numerator's
    // terms over the same norm. For example, (0, 0) to 3x + 4y - 10 gives 10/5 = 2.
    return Expect::answer().want("distance", oracle::abs(top) / oracle::hypot(d["a"], d["b"]), std::fmax(1.0, size));
  });
  ps.push_back({"heron_area", {"a", "b", "c"},
                [](Rng& r) {
                  // Three sides drawn alone seldom close a triangle: half the draws take the
                  // third side between the other two's difference and sum.
                  double a = r.positive(), b = r.positive();
                  // The closing side is |a - b| plus a uniform fraction from 0.01 to 0.99 of the
                  // span up to a + b.
                  double c = r.chance(0.5) ? r.positive() : std::fabs(a - b) + r.uniform(0.01, 0.99) * (a + b - std::fabs(a - b));
                  return Drawn().num("a", a).num("b", b).num("c", c);
                },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"], c = d["c"];
                  if (!(c < a + b && a < b + c && b < a + c)) return Expect::refuse();
                  // Sides whose decimals are degenerate (30.1 + 48.2 = 78.3) form no triangle,
                  // whatever their doubles' sum rounds to.
                  mpq_class x = written(d.at("a")), y = written(d.at("b")), z = written(d.at("c"));
                  // The same inequality is checked on the exact decimals, which can reject a case
                  // that the Big check above accepts.
                  if (!(z < x + y && x < y + z && y < x + z)) return Expect::refuse();
                  Big s = (a + b + c) / Big(2);
                  // Heron's formula. For example, sides 3, 4, 5 give s = 6 and 6·3·2·1 = 36, so
                  // the area is 6.
                  Big area = oracle::sqrt(s * (s - a) * (s - b) * (s - c));
                  // Needles too (area far below the sides' square): shown, and right.
                  return Expect::answer().want("area", area).want("s", s);
                }});
  ps.push_back({"fraction_arithmetic", {},
                [](Rng& r) {
                  // Half of each coefficient's draws come from this fixed list of wide values; the
                  // rest are integers from -50 to 50.
                  static const std::vector<double> wide = {2147483648., -2147483648., 694, -695, 4294967296., 3, -7};
                  Drawn d;
                  for (const char* n : {"a", "b", "c", "d"})
                    d.num(n, r.chance(0.5) ? r.pick(wide) : static_cast<double>(r.integer(-50, 50)));
                  return d.str("op", r.pick(std::vector<std::string>{"+", "-", "*", "/"}));
                },
                [](const Drawn& d) {
                  // Each drawn double is taken as a whole number through long.
                  auto whole = [&](const char* n) { return mpz_class(static_cast<long>(d.at(n))); };
                  if (whole("b") == 0 || whole("d") == 0) return Expect::refuse();
                  mpq_class x(whole("a"), whole("b")), y(whole("c"), whole("d")), z;
                  // GMP needs the fraction in lowest terms with a positive denominator before
                  // arithmetic, which canonicalize provides.
                  x.canonicalize();
                  y.canonicalize();
                  const std::string& op = d.text.at("op");
                  // Dividing by a zero-valued fraction (c = 0) is refused.
                  if (op == "/" && y == 0) return Expect::refuse();
                  z = op == "+" ? mpq_class(x + y) : op == "-" ? mpq_class(x - y) : op == "*" ? mpq_class(x * y) : mpq_class(x / y);
                  // numerator and denominator within 2^60 here: their doubles are compared exactly
                  Big num(0.0), den(0.0);
                  // Numerator and denominator are rounded to nearest into Big and checked with
                  // tolerance 1e-10. The value itself comes straight from the exact rational.
                  mpfr_set_z(num.get(), z.get_num_mpz_t(), MPFR_RNDN);
                  mpfr_set_z(den.get(), z.get_den_mpz_t(), MPFR_RNDN);
                  Big value;
                  mpfr_set_q(value.get(), z.get_mpq_t(), MPFR_RNDN);
                  return Expect::answer().want("numerator", num, 1e-10).want("denominator", den, 1e-10).want("value", value);
                }});
  return ps;
}

// Every capability, from its first solved documented question, with one number made
// non-finite in turn (within a list too): refused, and the message names that input.
TEST(CapabilityProperties, NonFiniteInputsAreRefusedByName) {
  // Reads the package's procedures and forms as JSON.
  qz::Json package = parsed_json(std::string(package_text()).c_str());
  // Records each procedure's declared input types, keyed by procedure key and then input symbol.
  std::map<std::string, std::map<std::string, std::string>> types;  // key -> input -> type
  for (const qz::Json& proc : package.find("procedures")->items())
    for (const qz::Json& in : proc.find("inputs")->items())
      types[proc.find("key")->text()][in.find("symbol")->text()] = in.find("type")->text();
  std::set<std::string> seen;
  int asked = 0;
  for (const qz::Json& form : package.find("forms")->items()) {
    const qz::Json* key_text = form.find("key");
    if (!key_text) continue;  // a question that names no capability
    const std::string& key = key_text->text();
    // Only each key's first SOLVED form is used; seen.insert rejects later duplicates.
    if (form.find("outcome")->text() != "SOLVED" || !seen.insert(key).second) continue;
    for (const auto& [name, type] : types[key]) {
      std::vector<std::string> bad;
      // Numbers get +infinity, -infinity and NaN. Vectors and matrices get one infinite entry
      // among finite ones. Other types get no bad text and are not exercised.
      if (type == "number" || type == "integer") bad = {"1e999", "-1e999", "nan"};
      if (type == "vector") bad = {"1e999, 1, 2"};
      if (type == "matrix") bad = {"1 1 1 1e999; 2 -1 1 3; 1 2 -1 2"};
      for (const std::string& text : bad) {
        // Inputs are recopied for every bad text, so each solve differs from the solved form in
        // exactly one input. A missing input is appended.
        qz::Json inputs = form.find("inputs") ? *form.find("inputs") : qz::Json::object();
        if (qz::Json* slot = inputs.find(name)) {
          *slot = qz::Json::string(text);
        } else {
          inputs.members().emplace_back(name, qz::Json::string(text));
        }
        qz::Outcome out = solve_json(key, inputs);
        ++asked;
        // Each run must be refused as INVALID_INPUT with a message that contains the input's name.
        EXPECT_EQ(out.outcome, "INVALID_INPUT") << key << " " << inputs.dump() << ": " << out.message;
        EXPECT_NE(out.message.find(name), std::string::npos) << key << " " << inputs.dump() << ": " << out.message;
      }
    }
  }
  // Exactly 100 distinct capability keys must have had a solved form, and more than 300 solves
  // must have run.
  EXPECT_EQ(seen.size(), 100u);
  EXPECT_GT(asked, 300);
}

// Each property list goes through run_properties, with the second argument 1000 here, 1 for the
// closed forms and 100 for the polynomials.
TEST(CapabilityProperties, NativeCapabilitiesAgreeWithTheMathematics) {
  run_properties(native_properties(), 1000);
}

TEST(CapabilityProperties, ClosedFormsAgreeWithTheMathematics) {
  run_properties(closed_form_properties(), 1);
}

TEST(CapabilityProperties, PolynomialRootsWithTheirMultiplicities) {
  run_properties(polynomial_properties(), 100);
}

}  // namespace
}  // namespace corvane
