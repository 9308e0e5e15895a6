// Randomized properties of the remaining closed forms and native capabilities: rounding,
// ratios, the algebra of polynomials and rational equations, quadratics, and the exact
// trigonometric values. Each answer is judged against the mathematics worked out here
// independently: MPFR at 256 bits, exact GMP rationals of the numbers as written, or
// plain reasoning for texts and lists.
#include <gtest/gtest.h>
#include <gmpxx.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "property.hpp"

namespace corvane {
namespace {

using namespace property;  // NOLINT: the harness is this file's vocabulary

// ---- exact numbers ----

// The number as written: the exact rational of a double's shortest decimal text, the
// reading that the records' "number as written" asks for (0.1 is 1/10).
mpq_class decimal(double x) {
  // Sixty-four bytes are enough for any double in shortest scientific form. A long case such as
  // -2.2250738585072014e-308 needs only 24 characters.
  char buf[64];
  // scientific: the plain shortest form writes a large whole double with all its binary digits
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  // The text ends where to_chars stopped. For example, 0.1 gives "1e-01" and 150 gives "1.5e+02".
  // Both are shortest digit strings, never the binary expansion.
  std::string t(buf, res.ptr);
  // The sign is removed so that only digits are left for mpz_class and is put back at the very
  // end. Negative zero gives "-0e+00", which becomes the rational 0 either way.
  bool neg = !t.empty() && t[0] == '-';
  if (neg) t.erase(0, 1);
  long exp10 = 0;
  // The exponent after 'e' is split off, and stol accepts the "+02" or "-01" form. For "1.5e+02"
  // this sets exp10 to 2 and leaves t as "1.5".
  if (size_t e = t.find_first_of("eE"); e != std::string::npos) {
    exp10 = std::stol(t.substr(e + 1));
    t.resize(e);
  }
  // Removing the point multiplies the digits by 10 for each fraction digit, so the exponent drops
  // by that count. "1.5" becomes "15" and exp10 goes from 2 to 1, so the value is 15 * 10 = 150.
  if (size_t dot = t.find('.'); dot != std::string::npos) {
    exp10 -= static_cast<long>(t.size() - dot - 1);
    t.erase(dot, 1);
  }
  // digits is the whole mantissa string read in base 10. scale is 10^|exp10|, built separately so
  // that negative exponents can divide instead of multiply.
  mpz_class digits(t, 10), scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(exp10)));
  // A negative exponent becomes a fraction rather than a product. "1e-01" yields 1/10, and
  // "15e+01" yields 150/1.
  mpq_class q = exp10 >= 0 ? mpq_class(digits * scale) : mpq_class(digits, scale);
  // The two-argument mpq_class constructor does not reduce the fraction, so 15/100 is brought to
  // 3/20 here. Later equality tests and get_str output depend on this lowest form.
  q.canonicalize();
  return neg ? mpq_class(-q) : q;
}

// Rounds an exact rational to the nearest Big value, using round-to-nearest at Big's own
// precision. Every judge that starts from a decimal rational goes through this.
Big big(const mpq_class& q) {
  Big r;
  mpfr_set_q(r.get(), q.get_mpq_t(), MPFR_RNDN);
  return r;
}

// The double nearest to an exact rational.
double nearest(const mpq_class& q) { return big(q).d(); }

// Gives 10^k exactly for either sign of k. pow10(3) is 1000 and pow10(-3) is 1/1000, so scaling by
// places stays exact.
mpq_class pow10(long k) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(k)));
  return k >= 0 ? mpq_class(p) : mpq_class(mpz_class(1), p);
}

// ---- shown answers that are not single numbers ----

const qz::Json* shown_json(const qz::Outcome& out, const std::string& name) {
  // A linear search over the shown values. The first entry with a matching symbol wins, and
  // nullptr means the capability did not show that name at all.
  for (const qz::ValueEntry& e : out.values)
    if (e.symbol == name) return &e.value;
  return nullptr;
}

// Returns nothing when the value is missing, is not an array, or has any non-number item. An empty
// JSON array gives an empty vector, which is still a valid list.
std::optional<std::vector<double>> shown_list(const qz::Outcome& out, const std::string& name) {
  const qz::Json* j = shown_json(out, name);
  if (!j || !j->is_array()) return std::nullopt;
  std::vector<double> xs;
  for (const qz::Json& v : j->items()) {
    if (!v.is_number()) return std::nullopt;
    xs.push_back(v.as_double());
  }
  return xs;
}

// Uses the same value_repr formatting as single numbers, so messages about lists match the rest of
// the harness output.
std::string list_text(const std::vector<double>& xs) {
  std::string s = "[";
  for (size_t i = 0; i < xs.size(); ++i) s += (i ? ", " : "") + qz::value_repr(qz::PyValue::flt(xs[i]));
  return s + "]";
}

// A shown list against the mathematics: same length, each within 1e-9 of its scale.
std::optional<std::string> compare_list(const qz::Outcome& out, const std::string& name,
                                        const std::vector<double>& want, const std::vector<double>& scale) {
  // A missing or malformed list gives one complaint naming the symbol; no element is compared in
  // that case.
  auto got = shown_list(out, name);
  if (!got) return name + " is missing or not a list of numbers";
  // A length mismatch fails before any element is looked at. The loop condition carries ok, so the
  // first element out of tolerance stops the scan.
  bool ok = got->size() == want.size();
  // The tolerance is absolute: 1e-9 times that entry's scale. With unit_scales, a wanted 250
  // allows 2.5e-7 and a wanted 0.3 allows 1e-9. A scale of 1e-300 asks for the very same double.
  for (size_t i = 0; ok && i < want.size(); ++i) ok = std::fabs((*got)[i] - want[i]) <= 1e-9 * scale[i];
  if (ok) return std::nullopt;
  return name + " = " + list_text(*got) + ", the mathematics gives " + list_text(want);
}

// Turns each value into max(1, |x|). That makes the list tolerance relative above magnitude 1 and
// absolute below it: -250 maps to 250, and 0.3 maps to 1.
std::vector<double> unit_scales(const std::vector<double>& xs) {
  std::vector<double> s;
  for (double x : xs) s.push_back(std::fmax(1.0, std::fabs(x)));
  return s;
}

// Passes only for a JSON string whose text equals want exactly. A number or null that happens to
// print the same still fails.
std::optional<std::string> compare_text(const qz::Outcome& out, const std::string& name, const std::string& want) {
  const qz::Json* j = shown_json(out, name);
  if (j && j->is_string() && j->text() == want) return std::nullopt;
  return name + " = " + (j ? j->dump() : std::string("(missing)")) + ", want \"" + want + "\"";
}

// Exact agreement with a correctly rounded double (rounding and notation are exact).
std::optional<std::string> compare_exact(const qz::Outcome& out, const std::string& name, double want) {
  // Uses plain double equality. Negative and positive zero therefore agree, and a NaN never
  // matches anything.
  const qz::Json* j = shown_json(out, name);
  if (j && j->is_number() && j->as_double() == want) return std::nullopt;
  return name + " = " + (j ? j->dump() : std::string("(missing)")) + ", want " + qz::value_repr(qz::PyValue::flt(want));
}

// Several judges in turn; the first complaint wins.
using Judge = std::function<std::optional<std::string>(const qz::Outcome&)>;
// The judges are copied into the lambda, so the list outlives the call that built it. An empty
// list accepts every outcome.
Judge all_of(std::vector<Judge> judges) {
  return [judges](const qz::Outcome& out) -> std::optional<std::string> {
    for (const Judge& j : judges)
      if (auto bad = j(out)) return bad;
    return std::nullopt;
  };
}

// ---- drawing ----

Drawn& whole(Drawn& d, const std::string& name, int64_t v) {
  // Records the value twice: as an integer JSON number for the request, and as a double in x so
  // that judges can read it through d.at.
  d.json.emplace_back(name, qz::Json::number(v));
  d.x[name] = static_cast<double>(v);
  return d;
}

// A coefficient list as the user types it ("2, -3, 0.5"), from exact decimals.
std::string vector_text(const std::vector<double>& xs) {
  // Same separator as list_text but without brackets, which is the form in which coefficient lists
  // are typed as text inputs.
  std::string s;
  for (size_t i = 0; i < xs.size(); ++i) s += (i ? ", " : "") + qz::value_repr(qz::PyValue::flt(xs[i]));
  return s;
}

// Splits at each comma and reads every piece with stod, which skips leading spaces. "2, -3, 0.5"
// gives {2, -3, 0.5}, an empty text gives an empty vector, and a trailing comma adds nothing.
std::vector<double> parse_vector(const std::string& text) {
  std::vector<double> xs;
  size_t i = 0;
  while (i < text.size()) {
    size_t comma = text.find(',', i);
    xs.push_back(std::stod(text.substr(i, comma == std::string::npos ? std::string::npos : comma - i)));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return xs;
}

// Small whole numbers, tenths and an occasional wide magnitude: polynomial coefficients.
double coefficient(Rng& r) {
  // Of the six cases, 0 gives a zero coefficient, 1 and 2 give whole numbers in [-9, 9], and 3 and
  // 4 give tenths and hundredths. The default gives ±10^k with k from -6 to 9.
  switch (r.integer(0, 5)) {
    case 0: return 0.0;
    case 1:
    case 2: return static_cast<double>(r.integer(-9, 9));
    case 3: return static_cast<double>(r.integer(-99, 99)) / 10.0;
    case 4: return static_cast<double>(r.integer(-999, 999)) / 100.0;
    default: return (r.chance(0.5) ? 1 : -1) * std::pow(10.0, static_cast<double>(r.integer(-6, 9)));
  }
}

// Removes leading zero coefficients but always keeps at least one entry. {0, 2, 1} becomes {2, 1},
// and {0, 0} becomes {0}.
std::vector<mpq_class> strip_leading(std::vector<mpq_class> p) {
  while (p.size() > 1 && p.front() == 0) p.erase(p.begin());
  return p;
}

// ---- closed forms ----

std::vector<Property> closed_form_properties_b() {
  std::vector<Property> ps;
  // The boundary is x0 = (c - b) / a, and s is the sign of a as ±1. For a = 2, b = 1, c = 7 this
  // gives x0 = 3, s = 1, and a scale of max(1, (7 + 1) / 2) = 4. The refusal depends on zero12
  // applied to a.
  ps.push_back(plain_property("linear_inequality", {"a", "b", "c"}, [](const Drawn& d) {
    if (zero12(d.at("a"))) return Expect::refuse();
    // c - b cancels: the boundary is as exact as the terms it comes from.
    double size = (std::fabs(d.at("c")) + std::fabs(d.at("b"))) / std::fabs(d.at("a"));
    return Expect::answer()
        .want("x0", (d["c"] - d["b"]) / d["a"], std::fmax(1.0, size))
        .want("s", Big(d.at("a") > 0 ? 1.0 : -1.0));
  }));
  // The drawn d is not always independent of a, b and c. About a fifth of the draws set it near b
  // c / a, so the determinant is a tiny difference.
  ps.push_back({"matrix_2x2_inverse", {"a", "b", "c", "d"},
                [](Rng& r) {
                  // The factor multiplies by 1 plus a relative change of at most 10^-2 to 10^-14.
                  // The tinier the change, the closer the matrix is to singular.
                  Drawn d = numbers(r, {"a", "b", "c"});
                  // Nearly singular matrices as well: d close to b c / a.
                  double dd = r.chance(0.2) && d.at("a") != 0
                                  ? d.at("b") * d.at("c") / d.at("a") * (1 + r.uniform(-1, 1) * std::pow(10.0, -r.integer(2, 14)))
                                  : r.number();
                  return d.num("d", dd);
                },
                [](const Drawn& d) {
                  // The determinant and all four inverse entries are computed in Big from the
                  // drawn doubles, independently of the capability.
                  Big a = d["a"], b = d["b"], c = d["c"], dd = d["d"];
                  Big det = a * dd - b * c;
                  // terms is the magnitude of the two products that cancel in the determinant,
                  // taken in doubles. It sets both the determinant's scale and how much the
                  // inverse is magnified.
                  double terms = std::fabs((a * dd).d()) + std::fabs((b * c).d());
                  // The condition is tested on the computed determinant: within its rounding
                  // of the 1e-12 bound either outcome is right.
                  if (std::fabs(std::fabs(det.d()) - 1e-12) <= 1e-15 * terms) return Expect::skip();
                  // Below the boundary, as zero12 decides it on the computed determinant, the
                  // matrix counts as singular and the capability must refuse.
                  if (zero12(det.d())) return Expect::refuse();
                  // The determinant carries the rounding of its two products; each entry of the
                  // inverse carries that error magnified by |entry| / |det|.
                  double magnify = std::fmax(1.0, terms / std::fabs(det.d()));
                  Expect e = Expect::answer().want("det", det, std::fmax(1.0, terms));
                  // These are the adjugate entries over the determinant: [[d, -b], [-c, a]] / det.
                  // Each gets its own scale of |entry| times the magnification.
                  const std::pair<const char*, Big> entries[] = {{"i11", dd / det}, {"i12", -b / det}, {"i21", -c / det}, {"i22", a / det}};
                  for (const auto& [name, v] : entries) e.want(name, v, std::fmax(1.0, std::fabs(v.d()) * magnify));
                  return e;
                }});
  return ps;
}

// ---- arithmetic, ratios, rounding, logarithms ----

std::vector<Property> arithmetic_properties() {
  std::vector<Property> ps;
  // The test !(old > 0) refuses a zero, a negative or a NaN old value. For old = 80 and new = 100,
  // the wanted values are difference 20, percent 25, direction "increase", and a percent scale of
  // 100 * 180 / 80 = 225.
  ps.push_back(plain_property("percent_change", {"old", "new"}, [](const Drawn& d) {
    if (!(d.at("old") > 0)) return Expect::refuse();
    // new - old cancels: judged against the size of the two terms.
    double size = std::fabs(d.at("new")) + std::fabs(d.at("old"));
    Big diff = d["new"] - d["old"];
    // The direction is decided on the drawn doubles. Only exactly equal doubles give "no change".
    const char* direction = d.at("new") > d.at("old") ? "increase" : d.at("new") < d.at("old") ? "decrease" : "no change";
    return Expect::answer()
        .want("percent_change", Big(100) * diff / d["old"], std::fmax(1.0, 100 * size / d.at("old")))
        .want("difference", diff, std::fmax(1.0, size))
        .judged([direction](const qz::Outcome& out) { return compare_text(out, "direction", direction); });
  }));
  // A third ratio term c is drawn about half the time. Each term is sometimes drawn from any
  // number, so the refusal path for non-positive terms gets exercised.
  ps.push_back({"ratio_split", {"total", "a", "b"},
                [](Rng& r) {
                  Drawn d;
                  d.num("total", r.number()).num("a", r.chance(0.8) ? r.positive() : r.number());
                  d.num("b", r.chance(0.8) ? r.positive() : r.number());
                  if (r.chance(0.5)) d.num("c", r.chance(0.8) ? r.positive() : r.number());
                  return d;
                },
                [](const Drawn& d) {
                  // Whether c exists is read from d.x, so the judge follows whatever the generator
                  // produced.
                  std::vector<Big> terms = {d["a"], d["b"]};
                  if (d.x.count("c")) terms.push_back(d["c"]);
                  Big sum(0.0);
                  for (const Big& t : terms) {
                    // Any term that is zero, negative or NaN refuses the whole split, even when
                    // the others are fine. total itself may have any sign.
                    if (!(t.sign() > 0)) return Expect::refuse();
                    sum = sum + t;
                  }
                  Expect e = Expect::answer();
                  // part i is total * term_i / sum, for as many parts as there are terms. For
                  // total 100 and terms 1 and 3, this gives 25 and 75.
                  for (size_t i = 0; i < terms.size(); ++i) e.want("part" + std::to_string(i + 1), d["total"] * terms[i] / sum);
                  return e;
                }});
  // The three drawn numbers fill, in order, the three places of n1 / d1 = n2 / d2 that are not
  // named by position. About one draw in ten is a zero, to test the refusals.
  ps.push_back({"proportion_solve", {"p", "q", "r"},
                [](Rng& r) {
                  Drawn d;
                  for (const char* n : {"p", "q", "r"}) d.num(n, r.chance(0.1) ? 0.0 : r.number());
                  return d.str("position", r.pick(std::vector<std::string>{"first numerator", "first denominator",
                                                                          "second numerator", "second denominator"}));
                },
                [](const Drawn& d) {
                  const std::vector<std::string> places = {"first numerator", "first denominator", "second numerator",
                                                           "second denominator"};
                  // at is the index of the unknown place: 0 n1, 1 d1, 2 n2, 3 d2. The generator
                  // only draws one of these four texts.
                  size_t at = static_cast<size_t>(std::find(places.begin(), places.end(), d.text.at("position")) - places.begin());
                  std::vector<double> known = {d.at("p"), d.at("q"), d.at("r")};
                  std::vector<std::optional<double>> slot(4);
                  // The knowns fill the other places in order. If position is "first denominator",
                  // then slot 0 = p, slot 2 = q and slot 3 = r. A known zero denominator is
                  // refused right after.
                  for (size_t i = 0, k = 0; i < 4; ++i)
                    if (i != at) slot[i] = known[k++];
                  // n1 / d1 = n2 / d2 with one place unknown
                  for (size_t den : {1u, 3u})
                    if (slot[den] && *slot[den] == 0) return Expect::refuse();
                  Big x;
                  // With an unknown numerator, x is the other numerator times its own denominator
                  // over the other denominator. For at = 0 with d1 = 4, n2 = 6 and d2 = 8, x = 6 *
                  // 4 / 8 = 3.
                  if (at == 0 || at == 2) {
                    size_t other = 2 - at;  // the other numerator
                    x = Big(*slot[other]) * Big(*slot[at + 1]) / Big(*slot[other + 1]);
                  } else {
                    // With an unknown denominator, x is the numerator beside it times the other
                    // denominator over the other numerator. For at = 1 with n1 = 3, n2 = 6 and d2
                    // = 8, d1 = 3 * 8 / 6 = 4.
                    size_t beside = at - 1, other_num = at == 1 ? 2 : 0, other_den = at == 1 ? 3 : 1;
                    // x = n_beside * d_other / n_other; no x makes a nonzero ratio 0, and 0 is no denominator.
                    if (*slot[other_num] == 0 || *slot[beside] == 0) return Expect::refuse();
                    x = Big(*slot[beside]) * Big(*slot[other_den]) / Big(*slot[other_num]);
                  }
                  return Expect::answer().want("x", x);
                }});
  // The second pair may be incomplete. Draw 0 adds c2 only sometimes, draw 1 adds only n2, and
  // larger draws add both, so n2 without c2 and c2 without n2 both occur.
  ps.push_back({"unit_rate_compare", {"n1", "c1"},
                [](Rng& r) {
                  Drawn d;
                  d.num("n1", r.chance(0.85) ? r.positive() : r.number()).num("c1", r.chance(0.85) ? r.positive() : r.number());
                  int second = static_cast<int>(r.integer(0, 5));
                  if (second >= 1) d.num("n2", r.chance(0.85) ? r.positive() : r.number());
                  // c2 is drawn whenever n2 is, and sometimes with neither. The case with c2 but
                  // no n2 is one of the refusals checked below.
                  if (second >= 2 || (second == 0 && r.chance(0.3))) {
                    // often the same rate written differently, to test "equal"
                    double c2 = r.chance(0.3) && d.x.count("n2") ? d.at("c1") / d.at("n1") * d.at("n2") : r.positive();
                    d.num("c2", c2);
                  }
                  // The whole draw is replaced by a fixed pair of rates that are equal as
                  // decimals. Double division need not show them as equal, so the judge must
                  // compare exact rationals.
                  if (r.chance(0.1)) {  // a rate that is equal as written: 0.3 for 3 against 0.1 for 1
                    d = Drawn();
                    d.num("n1", 3).num("c1", 0.3).num("n2", 1).num("c2", 0.1);
                  }
                  return d;
                },
                [](const Drawn& d) {
                  auto has = [&](const char* n) { return d.x.count(n) > 0; };
                  // n1 must be positive (a NaN fails too), and c1 may be zero but not negative.
                  if (!(d.at("n1") > 0) || d.at("c1") < 0) return Expect::refuse();
                  // n2 and c2 must come together. One without the other is refused rather than
                  // ignored.
                  if (has("n2") != has("c2")) return Expect::refuse();
                  Expect e = Expect::answer().want("unit_rate_1", d["c1"] / d["n1"]);
                  if (!has("n2")) return e;
                  if (!(d.at("n2") > 0) || d.at("c2") < 0) return Expect::refuse();
                  // The better buy is decided on the rates as written.
                  mpq_class e1 = decimal(d.at("c1")) / decimal(d.at("n1")), e2 = decimal(d.at("c2")) / decimal(d.at("n2"));
                  // The comparison uses the decimal rationals, so 0.3 / 3 and 0.1 / 1 are both
                  // exactly 1/10 and the answer is "equal". Only the unit rates themselves are
                  // judged as Big values.
                  std::string better = e1 < e2 ? "first" : e2 < e1 ? "second" : "equal";
                  return e.want("unit_rate_2", d["c2"] / d["n2"]).judged([better](const qz::Outcome& out) {
                    return compare_text(out, "better", better);
                  });
                }});
  // The value is p u + q v, judged against |p u| + |q v| because the sum may cancel. For u = 2, v
  // = 3, p = 1, q = -1 the value is -1 with a scale of 5.
  ps.push_back(plain_property("log_laws_combine", {"u", "v", "p", "q"}, [](const Drawn& d) {
    Big pu = d["p"] * d["u"], qv = d["q"] * d["v"];
    double size = std::fabs(pu.d()) + std::fabs(qv.d());
    return Expect::answer().want("value", pu + qv, std::fmax(1.0, size));
  }));
  // Bases near 1 are drawn on purpose: b = 1 + δ with |δ| up to 10^-1 to 10^-12. These make ln b
  // tiny and the logarithm sensitive.
  ps.push_back({"log_equation_linear_argument", {"b", "c", "d", "k"},
                [](Rng& r) {
                  Drawn d;
                  double b = r.chance(0.15) ? 1 + r.uniform(-1, 1) * std::pow(10.0, -r.integer(1, 12))
                                            : r.chance(0.8) ? r.positive() : r.number();
                  // Exact b = 1 and exact c = 0 are each forced now and then, so both refusals are
                  // exercised.
                  d.num("b", r.chance(0.05) ? 1.0 : b).num("c", r.chance(0.05) ? 0.0 : r.number()).num("d", r.number());
                  if (r.chance(0.1)) {  // the bound |k ln b| <= 700 from both sides: 10^304 and 10^305
                    d = Drawn();
                    d.num("b", 10).num("c", r.number()).num("d", r.number());
                    // ln 10 is about 2.3026, so k = ±304 gives |k ln b| ≈ 699.99, just inside the
                    // bound, and ±305 gives ≈ 702.29, just outside it.
                    return d.num("k", r.pick(std::vector<double>{304, -304, 305, -305}));
                  }
                  return d.num("k", r.chance(0.5) ? static_cast<double>(r.integer(-6, 6)) : r.uniform(-50, 50));
                },
                [](const Drawn& d) {
                  double b = d.at("b");
                  // The test !(b > 0) refuses zero, negative and NaN bases. b = 1 has no logarithm
                  // base, and c = 0 leaves x free.
                  if (!(b > 0) || b == 1 || d.at("c") == 0) return Expect::refuse();
                  // k ln b is formed once in Big and reused both for the bound and for b^k = exp(k
                  // ln b).
                  Big kl = d["k"] * oracle::log(d["b"]);
                  double bound = std::fabs(kl.d());
                  // Within 1e-9 of the bound 700 the result is skipped, because the double
                  // comparison on either side could go either way.
                  if (std::fabs(bound - 700) < 1e-9) return Expect::skip();
                  // Above the bound b^k would leave the double range, so a refusal is required.
                  if (bound > 700) return Expect::refuse();
                  // For b = 2, k = 3, c = 2, d = 4: the power is 8, x = (8 - 4) / 2 = 2, and the
                  // scale is (8 + 4) / 2 = 6.
                  Big power = oracle::exp(kl);
                  // b^k - d cancels: the solution is as exact as its two terms allow.
                  double size = (std::fabs(power.d()) + std::fabs(d.at("d"))) / std::fabs(d.at("c"));
                  // x solves c x + d = b^k. The scale spreads the cancellation of b^k - d over
                  // |c|.
                  Expect e = Expect::answer().want("x", (power - d["d"]) / d["c"], std::fmax(1.0, size));
                  // When b^k is lost beside d in the double x, no double x has a logarithm near k.
                  return power.d() < 1e-14 * std::fabs(d.at("d")) ? e.optional() : e;
                }});
  ps.push_back({"scientific_notation", {"x"},
                [](Rng& r) {
                  // About 30% of draws are a digit from -9 to 9 times 10^j with j from -30 to 30,
                  // so the mantissa is a single digit and often exact.
                  double x = r.chance(0.3) ? static_cast<double>(r.integer(-9, 9)) * std::pow(10.0, r.integer(-30, 30)) : r.number();
                  // Fixed edge cases: the smallest subnormal, the largest finite double, negative
                  // zero (refused, since -0.0 == 0), and two short decimals.
                  if (r.chance(0.05)) x = r.pick(std::vector<double>{5e-324, 1.7976931348623157e308, -0.0, 9.99, 0.00072});
                  return Drawn().num("x", x);
                },
                [](const Drawn& d) {
                  // Zero has no exponent in scientific notation, so it is refused. NaN is not
                  // caught here.
                  if (d.at("x") == 0) return Expect::refuse();
                  // The exponent is found by exact comparison with powers of ten, with no
                  // floating-point logarithm involved.
                  mpq_class x = decimal(d.at("x"));
                  // The first loop climbs while |x| >= 10^(e+1) and the second descends while |x|
                  // < 10^e. For 0.00072, e goes 0, -1, -2, -3, -4, and 9.99 stays at e = 0.
                  long e = 0;
                  while (abs(x) >= pow10(e + 1)) ++e;
                  while (abs(x) < pow10(e)) --e;
                  // The mantissa is rounded once, from the exact quotient. For 0.00072 it is the
                  // double nearest 7.2, and both mantissa and exponent must match exactly.
                  double m = nearest(x / pow10(e));
                  return Expect::answer().judged(all_of({[m](const qz::Outcome& o) { return compare_exact(o, "mantissa", m); },
                                                        [e](const qz::Outcome& o) { return compare_exact(o, "exponent", static_cast<double>(e)); }}));
                }});
  // Rounding of the number as written, halves away from zero: exact, so the shown double
  // must be the one nearest to the exact rounded value.
  auto rounded = [](const mpq_class& x, long places) {
    // Adds one half to |x| times 10^places and then floors, which rounds halves away from zero.
    // For x = 2.345 and places 2: 234.5 + 0.5 = 235, giving 2.35. For x = -2.5 and places 0:
    // floor(3) = 3, giving -3.
    mpq_class t = abs(x) * pow10(places) + mpq_class(1, 2);
    mpz_class f;
    // Both numerator and denominator are non-negative here, so floor division is plain truncation
    // of t.
    mpz_fdiv_q(f.get_mpz_t(), t.get_num_mpz_t(), t.get_den_mpz_t());
    // The sign of x is put back on the whole result. A result of zero carries no sign as a
    // rational.
    mpq_class s(x < 0 ? mpz_class(-f) : f);
    // Negative places round to tens, hundreds and so on. 1250 with places -2 gives floor(12.5 +
    // 0.5) = 13, then 1300.
    return mpq_class(s / pow10(places));
  };
  // n is drawn outside its bounds too, which the input reading refuses before a non-finite x.
  ps.push_back({"round_decimal_places", {},
                [](Rng& r) {
                  Drawn d;
                  // Values like (k + 0.5) / 10^j, such as 0.125, sit exactly on a half at their
                  // last digit. They test the away-from-zero rule.
                  double x = r.chance(0.3) ? (static_cast<double>(r.integer(-99999, 99999)) + 0.5) / std::pow(10.0, r.integer(0, 6))
                                           : r.number();
                  d.num("x", x);
                  // n is drawn from -11 to 14, past both bounds that the judge enforces.
                  return whole(d, "n", r.integer(-11, 14));
                },
                [rounded](const Drawn& d) {
                  long n = static_cast<long>(d.at("n"));
                  // Only -9 to 12 places are accepted. Anything else must be refused.
                  if (n < -9 || n > 12) return Expect::refuse();
                  // Adding 0.0 turns a negative zero into positive zero in round-to-nearest.
                  // compare_exact would accept either sign anyway.
                  double want = nearest(rounded(decimal(d.at("x")), n)) + 0.0;
                  return Expect::answer().judged([want](const qz::Outcome& o) { return compare_exact(o, "rounded", want); });
                }});
  ps.push_back({"round_significant_figures", {},
                [](Rng& r) {
                  Drawn d;
                  double x = r.chance(0.3) ? (static_cast<double>(r.integer(-99999, 99999)) + 0.5) * std::pow(10.0, r.integer(-12, 6))
                                           : r.number();
                  d.num("x", x);
                  // n is drawn from 0 to 17, which includes 0 and the values above 15 that the
                  // judge refuses.
                  return whole(d, "n", r.integer(0, 17));
                },
                [rounded](const Drawn& d) {
                  long n = static_cast<long>(d.at("n"));
                  // Zero has no leading digit, and fewer than 1 or more than 15 figures are out of
                  // range.
                  if (d.at("x") == 0 || n < 1 || n > 15) return Expect::refuse();
                  // The exponent e of the leading digit is found with the same exact loops as in
                  // scientific notation.
                  mpq_class x = decimal(d.at("x"));
                  long e = 0;
                  while (abs(x) >= pow10(e + 1)) ++e;
                  while (abs(x) < pow10(e)) --e;
                  // n figures means rounding to n - 1 - e places. 12345 with n = 2 has e = 4, so
                  // places -3, giving 12000. 0.004567 with n = 3 has e = -3, so places 5, giving
                  // 0.00457.
                  double want = nearest(rounded(x, n - 1 - e));
                  return Expect::answer().judged([want](const qz::Outcome& o) { return compare_exact(o, "rounded", want); });
                }});
  return ps;
}

// ---- algebra: rational expressions, division of polynomials, equations ----

// Exact long division of polynomials, highest power first.
std::pair<std::vector<mpq_class>, std::vector<mpq_class>> long_divide(std::vector<mpq_class> p, const std::vector<mpq_class>& d) {
  // When the dividend is shorter than the divisor, the quotient is {0} and the dividend is
  // returned whole as the remainder. It is not stripped of leading zeros.
  if (p.size() < d.size()) return {{mpq_class(0)}, p};
  std::vector<mpq_class> q;
  // Each step removes the leading term: c is the next quotient coefficient, and c times the
  // divisor is subtracted from p, shifted to position i. d[0] must be nonzero, and the callers
  // refuse otherwise.
  for (size_t i = 0; i + d.size() <= p.size(); ++i) {
    // For p = {1, 0, -1} (x^2 - 1) and d = {1, -1}: the first c is 1, leaving {0, 1, -1}; the
    // second c is 1, leaving {0, 0, 0}. The quotient is x + 1.
    mpq_class c = p[i] / d[0];
    q.push_back(c);
    for (size_t j = 0; j < d.size(); ++j) p[i + j] -= c * d[j];
  }
  // After the loop the first |p| - |d| + 1 entries are zero. The last |d| - 1 entries form the
  // remainder.
  std::vector<mpq_class> rem(p.end() - static_cast<long>(d.size() - 1), p.end());
  // A constant divisor leaves no remainder entries, so an explicit zero is pushed to keep the list
  // non-empty.
  if (rem.empty()) rem.push_back(0);
  return {q, strip_leading(rem)};
}

// Each coefficient is rounded once from its exact value, so list comparisons measure only the
// capability's own error.
std::vector<double> nearest_all(const std::vector<mpq_class>& xs) {
  std::vector<double> v;
  for (const mpq_class& x : xs) v.push_back(nearest(x));
  return v;
}

// Each coefficient is read as its shortest decimal text, for example 0.1 as 1/10. This puts the
// dividend and divisor on the same footing as the typed input.
std::vector<mpq_class> decimals(const std::vector<double>& xs) {
  std::vector<mpq_class> v;
  for (double x : xs) v.push_back(decimal(x));
  return v;
}

// "%.10g", the solution texts' number format.
std::string g10(double x) {
  // Forty bytes hold any %.10g rendering, for example -1.984500016e-07.
  char buf[40];
  // The format gives at most ten significant digits and drops trailing zeros, so 8.74 prints as
  // "8.74" and 3 as "3".
  std::snprintf(buf, sizeof buf, "%.10g", x);
  return buf;
}

// The roots of a x^2 + b x + c: how far a double root may be from the exact one. The
// discriminant in doubles is off by the rounding of b^2 and 4ac, which its square root
// turns into (b^2 + |4ac|) / sqrt|disc| eps over 2|a|.
double root_scale(double a, double size, double disc, double x) {
  // The scale is the larger of max(1, |x|) and size / (|a| sqrt|disc|). With a = 1, size 2 and
  // disc 1e-10, the second term is 2e5. Roots near a double root thus get a wide tolerance.
  return std::fmax(std::fmax(1.0, std::fabs(x)), size / (std::fabs(a) * std::sqrt(std::fabs(disc))));
}

// An expression of + - * / ^, unary minus and parentheses, with its exact value.
struct Term {
  // The text is exactly what goes into the request, with parentheses already inserted where prec
  // requires them.
  std::string text;
  // prec decides grouping: an operand looser than its operator gets parentheses.
  int prec;                        // 1 sums, 2 products, 3 negation, 4 powers, 5 numbers and groups
  // Any division by zero, including zero to a negative power, clears the value, and every
  // enclosing term then has none either.
  std::optional<mpq_class> value;  // none: a division by zero on the way
};

// A group binds tightest, so it can stand anywhere. The value is unchanged.
Term paren(const Term& t) { return {"(" + t.text + ")", 5, t.value}; }

// depth bounds the nesting. At depth 0 a leaf is always produced, and at any depth there is a 25%
// chance of stopping early.
Term expression(Rng& r, int depth) {
  if (depth == 0 || r.chance(0.25)) {
    // 70% of leaves are whole numbers from 0 to 20, with exact integer values.
    if (r.chance(0.7)) {
      int64_t n = r.integer(0, 20);
      return {std::to_string(n), 5, mpq_class(static_cast<long>(n))};
    }
    // The other leaves are k/10 or k/4 for k from 1 to 99. For example 37/4 is written as "9.25",
    // and decimal reads it back as exactly 37/4.
    double x = static_cast<double>(r.integer(1, 99)) / (r.chance(0.5) ? 10.0 : 4.0);
    return {qz::value_repr(qz::PyValue::flt(x)), 5, decimal(x)};
  }
  // kind 0 is negation, 1 is a power, and the other eight values are binary operators.
  int kind = static_cast<int>(r.integer(0, 9));
  if (kind == 0) {  // -t binds looser than a power: -2^2 is -4
    Term t = expression(r, depth - 1);
    // Sums, products and other negations under a minus are grouped: -(2 + 3) and -(-4). Powers and
    // atoms stay bare, as in -2^2.
    if (t.prec < 4) t = paren(t);
    return {"-" + t.text, 3, t.value ? std::optional<mpq_class>(-*t.value) : std::nullopt};
  }
  if (kind == 1) {  // t^k with a small whole exponent
    Term t = expression(r, depth - 1);
    // The base of a power must be an atom or a group, so (2^3)^2 and (-2)^2 are always written
    // with their parentheses.
    if (t.prec < 5) t = paren(t);
    // The exponent is a whole number from -2 to 4, including 0.
    int64_t k = r.integer(-2, 4);
    // A negative exponent is wrapped so that it reads as a single signed number: 2^(-2).
    std::string ks = k < 0 ? "(" + std::to_string(k) + ")" : std::to_string(k);
    std::optional<mpq_class> v;
    // Zero to a negative power has no value. k = 0 gives 1 for every base, including 0.
    if (t.value && !(k < 0 && *t.value == 0)) {
      // A negative exponent inverts the base first. (1/2)^(-2) uses base 2 and gives 4.
      mpq_class base = k < 0 ? mpq_class(1 / *t.value) : *t.value, acc = 1;
      for (int64_t i = 0; i < std::llabs(k); ++i) acc *= base;
      v = acc;
    }
    return {t.text + "^" + ks, 4, v};
  }
  const char* ops = "+-*/";
  char op = ops[r.integer(0, 3)];
  // + and - share precedence 1, and * and / share precedence 2.
  int prec = op == '+' || op == '-' ? 1 : 2;
  Term left = expression(r, depth - 1), right = expression(r, depth - 1);
  // Equal precedence on the left needs no group, because the operators are left-associative: 1 - 2
  // - 3 means (1 - 2) - 3.
  if (left.prec < prec) left = paren(left);
  // the right operand of - and / groups; a negation on the right is always written in parentheses
  if (right.prec < prec || right.prec == 3 || (right.prec == prec && (op == '-' || op == '/'))) right = paren(right);
  // The right operand was grouped for - and / at equal precedence, so 1 - (2 - 3) and 8 / (4 / 2)
  // keep their meaning.
  std::optional<mpq_class> v;
  if (left.value && right.value) {
    const mpq_class &x = *left.value, &y = *right.value;
    if (op == '+') v = x + y;
    if (op == '-') v = x - y;
    if (op == '*') v = x * y;
    // Division by an exact zero leaves v empty. That happens whether the zero is a leaf or a
    // subexpression such as (2 - 2).
    if (op == '/' && y != 0) v = x / y;
  }
  return {left.text + " " + op + " " + right.text, prec, v};
}

// The formulas of piecewise functions, with their domain and value at x.
struct Formula {
  // This text is shown to the capability as e1 or e2, and find_if later looks the formula up by
  // the same text.
  const char* text;
  // Returns no value outside the formula's domain. That absence is what makes the judge expect a
  // refusal.
  std::function<std::optional<Big>(const Big&)> f;
};

const std::vector<Formula>& formulas() {
  // A function-local static built once. Generator and judge share it, so every text the generator
  // picks has a formula.
  static const std::vector<Formula> fs = {
      {"2x + 1", [](const Big& x) { return std::optional<Big>(Big(2) * x + Big(1)); }},
      {"x^2 - 1", [](const Big& x) { return std::optional<Big>(x * x - Big(1)); }},
      {"3 - x", [](const Big& x) { return std::optional<Big>(Big(3) - x); }},
      {"sqrt(x)", [](const Big& x) { return x.sign() < 0 ? std::nullopt : std::optional<Big>(oracle::sqrt(x)); }},
      {"1/(x - 2)", [](const Big& x) { return x == Big(2) ? std::nullopt : std::optional<Big>(Big(1) / (x - Big(2))); }},
      {"abs(x) + 0.5", [](const Big& x) { return std::optional<Big>(oracle::abs(x) + Big(0.5)); }},
      {"ln(x)", [](const Big& x) { return x.sign() > 0 ? std::optional<Big>(oracle::log(x)) : std::nullopt; }},
      {"x^3 - 2x", [](const Big& x) { return std::optional<Big>(x * x * x - Big(2) * x); }},
  };
  return fs;
}

std::vector<Property> algebra_properties() {
  std::vector<Property> ps;
  // A and B are the cover-up values of (p x + q) / ((x - r1)(x - r2)). With p = 1, q = 0, r1 = 1,
  // r2 = -1, both A and B are 1/2.
  ps.push_back({"partial_fractions_linear", {"p", "q", "r1", "r2"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"p", "q", "r1"});
                  double r1 = d.at("r1");
                  // r2 equals r1 in 10% of draws, which is refused. It is relatively close to r1
                  // in 20%, where the gap is tiny and A and B are large.
                  double r2 = r.chance(0.1) ? r1 : r.chance(0.2) ? r1 * (1 + std::pow(10.0, -r.integer(1, 12))) : r.number();
                  return d.num("r2", r2);
                },
                [](const Drawn& d) {
                  // Equal roots give a repeated factor, which has no decomposition into these two
                  // terms.
                  if (d.at("r1") == d.at("r2")) return Expect::refuse();
                  Big gap = d["r1"] - d["r2"];
                  // Each numerator is p r + q evaluated at its own root. It can cancel, so it is
                  // scaled by |p r| + |q| over the gap.
                  Big top1 = d["p"] * d["r1"] + d["q"], top2 = d["p"] * d["r2"] + d["q"];
                  // p r + q cancels: each numerator is as exact as its terms.
                  double s1 = (std::fabs((d["p"] * d["r1"]).d()) + std::fabs(d.at("q"))) / std::fabs(gap.d());
                  double s2 = (std::fabs((d["p"] * d["r2"]).d()) + std::fabs(d.at("q"))) / std::fabs(gap.d());
                  return Expect::answer().want("A", top1 / gap, std::fmax(1.0, s1)).want("B", -top2 / gap, std::fmax(1.0, s2));
                }});
  ps.push_back({"polynomial_long_division", {},
                [](Rng& r) {
                  // The dividend has 1 to 11 coefficients and the divisor 2 to 6, highest power
                  // first. A dividend shorter than the divisor is allowed.
                  std::vector<double> p(static_cast<size_t>(r.integer(1, 11))), q(static_cast<size_t>(r.integer(2, 6)));
                  for (double& c : p) c = coefficient(r);
                  for (double& c : q) c = coefficient(r);
                  // Otherwise the leading divisor coefficient may be 0, and stripping then lowers
                  // the divisor's degree before division.
                  if (r.chance(0.6)) q[0] = static_cast<double>(r.integer(1, 3));  // most divisors keep their degree
                  return Drawn().str("dividend", vector_text(p)).str("divisor", vector_text(q));
                },
                [](const Drawn& d) {
                  // Both polynomials are re-read from the very texts the request carries, so the
                  // judge sees what the capability sees.
                  std::vector<mpq_class> p = strip_leading(decimals(parse_vector(d.text.at("dividend"))));
                  std::vector<mpq_class> q = strip_leading(decimals(parse_vector(d.text.at("divisor"))));
                  // A divisor that is constant or all zeros after stripping leaves nothing to
                  // divide by as a polynomial.
                  if (q.size() < 2 || q[0] == 0) return Expect::refuse();
                  // The division is exact over the rationals, so quotient and remainder carry no
                  // rounding until nearest_all.
                  auto [quot, rem] = long_divide(p, q);
                  std::vector<double> qd = nearest_all(quot), rd = nearest_all(rem);
                  // A quotient coefficient at or above 1e300 in magnitude, or an infinite one,
                  // cannot be judged to a relative 1e-9, so the case is skipped.
                  for (double v : qd)
                    if (!(std::fabs(v) < 1e300)) return Expect::skip();
                  return Expect::answer().judged(all_of({
                      [qd](const qz::Outcome& o) { return compare_list(o, "quotient", qd, unit_scales(qd)); },
                      [rd](const qz::Outcome& o) { return compare_list(o, "remainder", rd, unit_scales(rd)); },
                  }));
                }});
  ps.push_back({"synthetic_division", {"r"},
                [](Rng& r) {
                  std::vector<double> p(static_cast<size_t>(r.integer(1, 11)));
                  for (double& c : p) c = coefficient(r);
                  // r is a small whole number, a coefficient-like value or a general number, so
                  // roots of small integer polynomials often make a zero remainder.
                  double x = r.chance(0.5) ? static_cast<double>(r.integer(-5, 5)) : r.chance(0.5) ? coefficient(r) : r.number();
                  return Drawn().str("coefficients", vector_text(p)).num("r", x);
                },
                [](const Drawn& d) {
                  // As with long division, the coefficients are read back from the request text
                  // and leading zeros are dropped.
                  std::vector<mpq_class> p = strip_leading(decimals(parse_vector(d.text.at("coefficients"))));
                  // A constant polynomial has no quotient by x - r, so it is refused.
                  if (p.size() < 2) return Expect::refuse();
                  mpq_class x = decimal(d.at("r"));
                  // Horner's scheme: b0 = p0 and bi = pi + b(i-1) r. The last b is p(r). For p =
                  // {1, -3, 2} and r = 1, b = {1, -2, 0}: the quotient is x - 2 and the remainder
                  // 0.
                  std::vector<mpq_class> b = {p[0]};
                  for (size_t i = 1; i < p.size(); ++i) b.push_back(p[i] + b.back() * x);
                  mpq_class rem = b.back();
                  b.pop_back();
                  // The quotient is the b list without its last entry, rounded only at the end.
                  std::vector<double> qd = nearest_all(b);
                  Expect e = Expect::answer().want("remainder", big(rem));
                  // A huge quotient coefficient still leaves the remainder wanted, but the result
                  // is returned through e.optional() and not judged.
                  for (double v : qd)
                    if (!(std::fabs(v) < 1e300)) return e.optional();
                  return e.judged([qd](const qz::Outcome& o) { return compare_list(o, "quotient", qd, unit_scales(qd)); });
                }});
  ps.push_back({"rational_roots", {},
                [](Rng& r) {
                  // Integer polynomials with known rational roots: products of (q x - p) and of
                  // factors without rational roots.
                  std::vector<mpz_class> poly = {mpz_class(r.chance(0.5) ? 1 : r.integer(-3, 3) | 1)};
                  // Multiplies poly by f, both highest power first, by convolution. Each call
                  // raises the degree by |f| - 1.
                  auto times = [&](const std::vector<long>& f) {
                    std::vector<mpz_class> next(poly.size() + f.size() - 1, 0);
                    for (size_t i = 0; i < poly.size(); ++i)
                      for (size_t j = 0; j < f.size(); ++j) next[i + j] += poly[i] * f[j];
                    poly = next;
                  };
                  // The target degree is reached by factors of degree 1 or 2. A quadratic factor
                  // is used only when it will not overshoot.
                  int degree = static_cast<int>(r.integer(1, 8));
                  while (static_cast<int>(poly.size()) - 1 < degree) {
                    if (static_cast<int>(poly.size()) + 1 <= degree && r.chance(0.25)) {
                      // x^2 + m, or x^2 - m with m no square: no rational root
                      long m = r.pick(std::vector<long>{2, 3, 5, 6, 7, 8});
                      // x^2 ± m with m from a set of non-squares, so neither sign gives a rational
                      // root.
                      times({1, 0, r.chance(0.5) ? m : -m});
                    } else {
                      // The linear factor q x - p has root p/q, with q from 1 to 4 and p from -12
                      // to 12. Repeats are possible, and p = 0 gives a root at 0.
                      long q = static_cast<long>(r.integer(1, 4)), p = static_cast<long>(r.integer(-12, 12));
                      times({q, -p});
                    }
                  }
                  std::vector<double> c;
                  for (const mpz_class& z : poly) c.push_back(z.get_d());
                  // A half added to one coefficient makes the list non-integer, which the judge
                  // refuses.
                  if (r.chance(0.08)) c[static_cast<size_t>(r.integer(0, static_cast<int64_t>(c.size()) - 1))] += 0.5;
                  // A leading zero changes nothing after stripping. It tests that the capability
                  // strips it too.
                  if (r.chance(0.05) && c.size() < 9) c.insert(c.begin(), 0.0);
                  // {0, 0, 5} strips to the constant 5, which is refused.
                  if (r.chance(0.04)) c = {0.0, 0.0, 5.0};
                  // A leading 10000001 exceeds the 1e7 bound, which is refused.
                  if (r.chance(0.04)) c[0] = 10000001.0;
                  return Drawn().str("coefficients", vector_text(c));
                },
                [](const Drawn& d) {
                  // Leading zeros are removed in doubles before the other checks.
                  std::vector<double> c = parse_vector(d.text.at("coefficients"));
                  while (c.size() > 1 && c.front() == 0) c.erase(c.begin());
                  // Any fractional coefficient is refused, before checking the length and the
                  // magnitude bound.
                  for (double v : c)
                    if (v != std::trunc(v)) return Expect::refuse();
                  if (c.size() < 2) return Expect::refuse();
                  for (double v : c)
                    if (std::fabs(v) > 1e7) return Expect::refuse();
                  // The rational roots, by the mathematics: every root p/q has q | a_n and p | a_0;
                  // test each candidate by exact evaluation.
                  std::vector<mpz_class> a;
                  // The coefficients are whole doubles no larger than 1e7, so mpz_class holds them
                  // exactly.
                  for (double v : c) a.push_back(mpz_class(v));
                  std::vector<mpq_class> roots;
                  // low is the last nonzero coefficient. Trailing zeros mean factors of x, so 0 is
                  // a root, listed once, and they are dropped from the candidate search.
                  size_t low = a.size() - 1;
                  while (a[low] == 0 && low > 0) --low;
                  if (low < a.size() - 1) roots.push_back(0);
                  // Collects the positive divisors by trial up to the square root. 12 gives 1, 12,
                  // 2, 6, 3, 4. The arguments here are never zero.
                  auto divisors = [](const mpz_class& n) {
                    std::vector<mpz_class> ds;
                    for (mpz_class i = 1; i * i <= n; ++i)
                      if (n % i == 0) {
                        ds.push_back(i);
                        if (i * i != n) ds.push_back(n / i);
                      }
                    return ds;
                  };
                  // q runs over the divisors of the leading coefficient and p over those of the
                  // lowest nonzero coefficient, with both signs for p.
                  for (const mpz_class& q : divisors(abs(a[0]))) {
                    for (const mpz_class& p : divisors(abs(a[low]))) {
                      for (int sign : {-1, 1}) {
                        mpq_class x(sign * p, q);
                        x.canonicalize();
                        // Only a candidate whose reduced denominator is q itself is kept. 2/2 is
                        // skipped here and tested as 1/1, so each rational root appears once.
                        if (x.get_den() != q) continue;
                        mpq_class v = 0;
                        // Horner's scheme over a[0..low] evaluates the polynomial with its x
                        // factors removed, exactly. For 2x^2 - 3x + 1, the candidates ±1 and ±1/2
                        // yield the roots 1/2 and 1.
                        for (size_t i = 0; i <= low; ++i) v = v * x + a[i];
                        if (v == 0) roots.push_back(x);
                      }
                    }
                  }
                  std::sort(roots.begin(), roots.end());
                  std::vector<double> rd = nearest_all(roots);
                  std::vector<std::string> texts;
                  // get_str writes a reduced fraction such as "1/2" or a whole number such as
                  // "-3". These texts are expected in roots_exact.
                  for (const mpq_class& x : roots) texts.push_back(x.get_str());
                  double count = static_cast<double>(roots.size());
                  return Expect::answer().want("count", Big(count)).judged([rd, texts](const qz::Outcome& o) -> std::optional<std::string> {
                    // A scale of 1e-300 demands exactly the double nearest each root.
                    if (auto bad = compare_list(o, "roots", rd, std::vector<double>(rd.size(), 1e-300))) return bad;
                    const qz::Json* j = shown_json(o, "roots_exact");
                    std::string want = "[";
                    // The expected JSON is compared as dumped text, comma-separated with no
                    // spaces, for example ["1/2","1"]. Order and form must match exactly.
                    for (size_t i = 0; i < texts.size(); ++i) want += (i ? "," : "") + qz::Json::string(texts[i]).dump();
                    want += "]";
                    if (!j || j->dump() != want) return "roots_exact = " + (j ? j->dump() : std::string("(missing)")) + ", want " + want;
                    return std::nullopt;
                  });
                }});
  ps.push_back({"radical_equation", {"a", "b", "c", "d"},
                [](Rng& r) {
                  Drawn d;
                  for (const char* n : {"a", "b", "c", "d"})
                    d.num(n, r.chance(0.6) ? static_cast<double>(r.integer(-20, 20)) / (r.chance(0.3) ? 10.0 : 1.0) : r.number());
                  return d;
                },
                [](const Drawn& in) {
                  // All four coefficients are exact decimal rationals. Squaring and the
                  // discriminant are done without rounding.
                  mpq_class a = decimal(in.at("a")), b = decimal(in.at("b")), c = decimal(in.at("c")), d = decimal(in.at("d"));
                  // With a = 0 the radicand is constant.
                  if (a == 0) return Expect::refuse();
                  // sqrt(a x + b) = c x + d: the roots of (c x + d)^2 = a x + b with c x + d >= 0.
                  std::vector<double> good, bad;
                  // Candidates that satisfy c x + d >= 0 go to good, the others to bad. Each list
                  // is sorted before judging.
                  auto sort_in = [&](double x, bool ok) { (ok ? good : bad).push_back(x); };
                  // Squaring sqrt(a x + b) = c x + d gives u x^2 + v x + w = 0, with u = c^2, v =
                  // 2cd - a and w = d^2 - b.
                  mpq_class u = c * c, v = 2 * c * d - a, w = d * d - b;
                  // With c = 0 the equation is linear and v = -a, which is nonzero. Its one root
                  // is kept exactly when d >= 0, since c x + d is then just d.
                  if (u == 0) {
                    mpq_class x = -w / v;
                    sort_in(nearest(x), d >= 0);
                  } else {
                    // For a = 2, b = 3, c = 1, d = 0: u = 1, v = -2, w = -3, so disc = 4 + 12 =
                    // 16.
                    mpq_class disc = v * v - 4 * u * w;
                    if (disc >= 0) {
                      mpz_class num = disc.get_num(), den = disc.get_den();
                      // A rational square discriminant gives rational roots, whose sign test may
                      // hit exactly 0, which is accepted.
                      bool square = mpz_perfect_square_p(num.get_mpz_t()) && mpz_perfect_square_p(den.get_mpz_t());
                      // A zero discriminant gives one root, not two copies.
                      for (int s : (disc == 0 ? std::vector<int>{1} : std::vector<int>{-1, 1})) {
                        if (square) {
                          // Continuing the example, the roots (2 ± 4) / 2 are 3 and -1. c x + d is
                          // 3 >= 0 and -1 < 0, so 3 is a solution and -1 is extraneous.
                          mpq_class root(sqrt(num), sqrt(den));
                          mpq_class x = (-v + s * root) / (2 * u);
                          sort_in(nearest(x), c * x + d >= 0);
                        } else {
                          // An irrational root is computed in Big, and its sign test uses strict >
                          // 0.
                          Big x = (big(-v) + Big(s) * oracle::sqrt(big(disc))) / big(2 * u);
                          // an irrational root never makes c x + d exactly 0
                          sort_in(x.d(), (big(c) * x + big(d)).sign() > 0);
                        }
                      }
                    }
                  }
                  std::sort(good.begin(), good.end());
                  std::sort(bad.begin(), bad.end());
                  // count is the number of good roots only. Extraneous roots appear only in their
                  // own list.
                  return Expect::answer().want("count", Big(static_cast<double>(good.size()))).judged(all_of({
                      [good](const qz::Outcome& o) { return compare_list(o, "solutions", good, unit_scales(good)); },
                      [bad](const qz::Outcome& o) { return compare_list(o, "extraneous", bad, unit_scales(bad)); },
                  }));
                }});
  ps.push_back({"rational_equation", {"a", "b", "c", "d"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b"});
                  // c equals a in 10% of draws, which is refused, or is a relatively tiny step
                  // from it, which pushes x far out.
                  d.num("c", r.chance(0.1) ? d.at("a") : r.chance(0.1) ? d.at("a") * (1 + 1e-9) : r.number());
                  // d equals b in 10% of draws. The solution then lands on the excluded value -b
                  // and is refused.
                  return d.num("d", r.chance(0.1) ? d.at("b") : r.number());
                },
                [](const Drawn& in) {
                  mpq_class a = decimal(in.at("a")), b = decimal(in.at("b")), c = decimal(in.at("c")), d = decimal(in.at("d"));
                  // With a = c there is no single solution.
                  if (a == c) return Expect::refuse();
                  // a / (x + b) = c / (x + d): a (x + d) = c (x + b)
                  mpq_class x = (c * b - a * d) / (a - c);
                  // For a = 2, b = 1, c = 1, d = 3: x = (1 - 6) / (2 - 1) = -5, and both sides are
                  // -1/2. An x equal to -b or -d would divide by zero, so it is refused.
                  if (x == -b || x == -d) return Expect::refuse();
                  Expect e = Expect::answer().want("x", big(x));
                  // A solution within rounding of an excluded value has the same double as it:
                  // no double answer can be told apart from the pole.
                  double shown = nearest(x);
                  // The rounded solution is compared with the rounded poles. Matching either one
                  // returns e.optional().
                  return shown == nearest(-b) || shown == nearest(-d) ? e.optional() : e;
                }});
  ps.push_back({"quadratic_inequality", {"a", "b", "c"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b", "c"});
                  // (k x + m)^2 with small whole k and m. For k = 2, m = 3 the coefficients are 4,
                  // 12 and 9, and the discriminant is exactly 0.
                  if (r.chance(0.1)) {  // a double root, exactly: (k x + m)^2, refused
                    double k = static_cast<double>(r.integer(1, 6)), m = static_cast<double>(r.integer(-9, 9));
                    d = Drawn().num("a", k * k).num("b", 2 * k * m).num("c", m * m);
                  }
                  return d.str("rel", r.pick(std::vector<std::string>{"<", "<=", ">", ">="}));
                },
                [](const Drawn& d) {
                  // Big holds the drawn doubles, and the discriminant is formed at Big precision.
                  Big a = d["a"], b = d["b"], c = d["c"];
                  if (d.at("a") == 0) return Expect::refuse();
                  Big disc = b * b - Big(4) * a * c;
                  // size is |b^2| + |4ac|, the terms that cancel in the discriminant.
                  double size = (b * b).d() + std::fabs((Big(4) * a * c).d());
                  // A zero discriminant with small terms is exactly zero in doubles too, so
                  // refusal is required.
                  if (disc.sign() == 0 && size < 1e15) return Expect::refuse();  // small whole coefficients: exact
                  // The sign of the discriminant is decided in doubles: within its rounding either
                  // outcome is right.
                  if (std::fabs(disc.d()) <= 1e-13 * size) return Expect::skip();
                  // A non-positive discriminant leaves no two distinct roots to bound the region,
                  // so it is refused.
                  if (disc.sign() <= 0) return Expect::refuse();
                  Big sq = oracle::sqrt(disc);
                  Big x1 = (-b - sq) / (Big(2) * a), x2 = (-b + sq) / (Big(2) * a);
                  // The swap puts r1 <= r2 whatever the sign of a.
                  if (x2 < x1) std::swap(x1, x2);
                  const std::string& rel = d.text.at("rel");
                  // The region is between the roots when the relation is < or <= and a > 0, or >
                  // or >= and a < 0. For a = -1 and "<", between is false, so the answer is
                  // "outside".
                  bool between = (rel == "<" || rel == "<=") == (d.at("a") > 0);
                  // Strictness only changes the wording of the solution text, not which roots are
                  // wanted.
                  bool strict = rel == "<" || rel == ">";
                  Expect e = Expect::answer()
                                 .want("r1", x1, root_scale(d.at("a"), size, disc.d(), x1.d()))
                                 .want("r2", x2, root_scale(d.at("a"), size, disc.d(), x2.d()));
                  e.judged([between, strict](const qz::Outcome& o) -> std::optional<std::string> {
                    if (auto bad = compare_text(o, "region", between ? "between" : "outside")) return bad;
                    // The solution text is built from the capability's own shown roots. The
                    // wording is judged apart from root accuracy, which the wants above check.
                    auto r1 = shown_number(o, "r1"), r2 = shown_number(o, "r2");
                    if (!r1 || !r2) return "a root is missing";
                    // Roots are formatted with g10, so 8.74 reads "8.74" and a tiny root reads
                    // like "-1.984500016e-07".
                    std::string lo = g10(r1->real()), hi = g10(r2->real());
                    // Between gives "0 < x < 3". Outside gives "x <= 0 or x >= 8.74".
                    std::string want = between ? lo + (strict ? " < x < " : " <= x <= ") + hi
                                               : "x " + std::string(strict ? "< " : "<= ") + lo + " or x " + (strict ? "> " : ">= ") + hi;
                    return compare_text(o, "solution", want);
                  });
                  // Near a double root the check may withhold.
                  return disc.d() < 1e-6 * size ? e.optional() : e;
                }});
  ps.push_back({"quadratic_roots", {"a", "b", "c"},
                [](Rng& r) {
                  Drawn d = numbers(r, {"a", "b", "c"});
                  // A double root drawn as (k x + m)^2 makes the discriminant exactly zero, so the
                  // exact branch below is exercised.
                  if (r.chance(0.15)) {  // a double root: (k x + m)^2 with small whole k and m
                    double k = static_cast<double>(r.integer(1, 6)), m = static_cast<double>(r.integer(-9, 9));
                    d = Drawn().num("a", k * k).num("b", 2 * k * m).num("c", m * m);
                  }
                  return d;
                },
                [](const Drawn& d) {
                  Big a = d["a"], b = d["b"], c = d["c"];
                  if (d.at("a") == 0) return Expect::refuse();
                  Big disc = b * b - Big(4) * a * c;
                  double size = (b * b).d() + std::fabs((Big(4) * a * c).d());
                  Expect e = Expect::answer();
                  // For a = 1, b = 6, c = 9: x1 = x2 = -3, and the discriminant is exactly 0 with
                  // no scale.
                  if (disc.sign() == 0 && size < 1e15) {  // small whole coefficients: every product exact
                    Big x = -b / (Big(2) * a);
                    return e.want("x1", x).want("x2", x).want("discriminant", Big(0.0));
                  }
                  // A discriminant within rounding of zero could show either kind of root, so the
                  // case is skipped.
                  if (std::fabs(disc.d()) <= 1e-13 * size) return Expect::skip();
                  e.want("discriminant", disc, std::fmax(1.0, size));
                  // The square root of |disc| serves both the real roots and the imaginary part.
                  Big sq = oracle::sqrt(oracle::abs(disc)), two_a = Big(2) * a;
                  if (disc.sign() > 0) {
                    Big x1 = (-b - sq) / two_a, x2 = (-b + sq) / two_a;
                    if (x2 < x1) std::swap(x1, x2);
                    return e.want("x1", x1, root_scale(d.at("a"), size, disc.d(), x1.d()))
                        .want("x2", x2, root_scale(d.at("a"), size, disc.d(), x2.d()));
                  }
                  // The real part is -b / 2a and the imaginary part sqrt|disc| / |2a| is positive.
                  // For a = 1, b = 2, c = 5: disc -16, giving -1 ± 2i.
                  double re = (-b / two_a).d(), im = (sq / oracle::abs(two_a)).d();
                  // One scale from the modulus of the roots serves both conjugates.
                  double scale = root_scale(d.at("a"), size, disc.d(), std::hypot(re, im));
                  // x1 is written with imaginary part +im and x2 with -im, in that order.
                  e.wants.push_back({"x1", re, scale, im});
                  e.wants.push_back({"x2", re, scale, -im});
                  return e;
                }});
  ps.push_back(plain_property("quadratic_discriminant", {"a", "b", "c"}, [](const Drawn& d) {
    Big a = d["a"], b = d["b"], c = d["c"];
    if (d.at("a") == 0) return Expect::refuse();
    Big disc = b * b - Big(4) * a * c;
    double size = (b * b).d() + std::fabs((Big(4) * a * c).d());
    Expect e = Expect::answer().want("discriminant", disc, std::fmax(1.0, size));
    // The nature follows the sign; within the rounding of b^2 - 4ac either sign may show.
    if (std::fabs(disc.d()) <= 1e-13 * size) return e;
    // Only a clearly positive or negative discriminant reaches this point, so the two natures
    // cover every case. For a = b = c = 1, disc is -3, so the roots are complex conjugates.
    std::string nature = disc.sign() > 0 ? "two distinct real roots" : "two complex conjugate roots";
    return e.judged([nature](const qz::Outcome& o) { return compare_text(o, "nature", nature); });
  }));
  ps.push_back({"piecewise_evaluate", {"c", "x"},
                [](Rng& r) {
                  Drawn d;
                  // e1 applies on the left of c under left_rel, and e2 elsewhere. Both are drawn
                  // from the same formula table, texts included.
                  d.str("e1", r.pick(formulas()).text).str("left_rel", r.pick(std::vector<std::string>{"<", "<="}));
                  double c = r.chance(0.5) ? static_cast<double>(r.integer(-5, 5)) : r.number();
                  d.num("c", c).str("e2", r.pick(formulas()).text);
                  // x equal to c tests the boundary of each relation, and x = 2 hits the pole of
                  // 1/(x - 2).
                  double x = r.chance(0.2) ? c : r.chance(0.1) ? 2.0 : r.chance(0.5) ? static_cast<double>(r.integer(-8, 8)) : r.number();
                  return d.num("x", x);
                },
                [](const Drawn& d) {
                  double x = d.at("x"), c = d.at("c");
                  // The piece is chosen in doubles on the drawn x and c, matching "<" or "<="
                  // exactly.
                  bool left = d.text.at("left_rel") == "<" ? x < c : x <= c;
                  const std::string& text = d.text.at(left ? "e1" : "e2");
                  // The lookup always finds a formula because the text was picked from formulas()
                  // itself.
                  const Formula& f = *std::find_if(formulas().begin(), formulas().end(), [&](const Formula& g) { return text == g.text; });
                  // the number as written, as the expression language reads it
                  Big bx = big(decimal(x));
                  // The formula returns no value outside its domain (negative for sqrt, 2 for 1/(x
                  // - 2), non-positive for ln), which must be refused.
                  std::optional<Big> v = f.f(bx);
                  if (!v) return Expect::refuse();
                  // x^2 - 1 and x^3 - 2x cancel near their roots: judged against their terms.
                  double size = std::fabs((bx * bx * bx).d()) + std::fabs((bx * bx).d()) + 2 * std::fabs(x) + 1;
                  // A value at or beyond 1e300, or infinite, is skipped rather than judged.
                  if (!(std::fabs(v->d()) < 1e300)) return Expect::skip();
                  // The scale for x = 1 is 1 + 1 + 2 + 1 = 5. piece is 1 for e1 and 2 for e2.
                  return Expect::answer().want("value", *v, std::fmax(1.0, size)).want("piece", Big(left ? 1.0 : 2.0));
                }});
  ps.push_back({"order_of_operations", {},
                [](Rng& r) {
                  // Depth 1 to 4 bounds nesting. Deeper trees are regenerated at depth 2 while
                  // their text exceeds 200 characters.
                  Term t = expression(r, static_cast<int>(r.integer(1, 4)));
                  while (t.text.size() > 200) t = expression(r, 2);
                  // Each fixed text has its value cleared, so the judge expects a refusal for it
                  // just as for a division by zero.
                  if (r.chance(0.08)) {  // texts outside the language, and limits it states
                    t.text = r.pick(std::vector<std::string>{"2x + 1", "1,000", "5%", "2 3", "(1 + 2", "2^65", "0^-2", "sqrt(4)", "2π"});
                    t.value.reset();
                  }
                  Drawn d;
                  d.str("expression", t.text);
                  // the exact value rides along, outside the request
                  d.text["=value"] = t.value ? t.value->get_str() : "";
                  return d;
                },
                [](const Drawn& d) {
                  // The exact value travels under a key the request does not use. An empty string
                  // marks a text that must be refused.
                  const std::string& exact = d.text.at("=value");
                  if (exact.empty()) return Expect::refuse();  // a division by zero
                  // mpq_class parses the "n/d" text that get_str produced, already in lowest
                  // terms.
                  mpq_class v(exact);
                  // Numerator and denominator are each rounded to a double separately, so a huge
                  // whole part can be judged on its own.
                  double num = nearest(mpq_class(v.get_num())), den = nearest(mpq_class(v.get_den()));
                  // The denominator of a canonical rational is positive, so it needs no fabs.
                  if (!(std::fabs(num) < 1e300) || !(den < 1e300)) return Expect::skip();
                  // numerator and denominator are whole: exact below 2^53, rounded above
                  auto scale = [](double w) { return std::fabs(w) < 9007199254740992.0 ? 1e-300 : std::fabs(w); };
                  // For "1 / 4 + 0.5" the value is 3/4, the numerator 3 and the denominator 4.
                  return Expect::answer().want("value", big(v)).want("numerator", Big(num), scale(num)).want("denominator", Big(den), scale(den));
                }});
  return ps;
}

// ---- trigonometry, polar coordinates and conics ----

// Two angles on a circle of this size differ by at most tol (359.9999999999 and 0 agree).
bool same_on_circle(double x, double y, double full, double tol) {
  // The absolute difference is folded into one turn, and the shorter way round is taken. For
  // 359.9999999999 and 0 on 360, the distance is about 1e-10.
  double d = std::fmod(std::fabs(x - y), full);
  return std::fmin(d, full - d) <= tol;
}

std::vector<Property> trig_properties() {
  std::vector<Property> ps;
  // degrees is the Big conversion of the drawn radians.
  ps.push_back(plain_property("rad_to_deg", {"rad"}, [](const Drawn& d) {
    // shown to nine decimals, as the capability states: within 5e-10 of the exact value
    return Expect::answer().want("degrees", oracle::degrees(d["rad"]));
  }));
  // The origin has no angle, so it is refused.
  ps.push_back(plain_property("rectangular_to_polar", {"x", "y"}, [](const Drawn& d) {
    if (d.at("x") == 0 && d.at("y") == 0) return Expect::refuse();
    // atan2 gives (-180, 180]. Adding 360 to negatives maps the angle into [0, 360), so (0, -1)
    // becomes 270.
    Big t = oracle::degrees(oracle::atan2(d["y"], d["x"]));
    if (t.sign() < 0) t = t + Big(360);
    // The radian angle is taken from the same adjusted degree value, so both lie in the same turn.
    double deg = t.d(), rad = (t * oracle::pi() / Big(180)).d();
    return Expect::answer().want("r", oracle::hypot(d["x"], d["y"])).judged([deg, rad](const qz::Outcome& o) -> std::optional<std::string> {
      auto td = shown_number(o, "theta_deg"), tr = shown_number(o, "theta_rad");
      if (!td || !tr) return "an angle is missing";
      // [0, 360): an angle just below a whole turn may show as 0
      if (!(td->real() >= 0 && td->real() < 360) || !same_on_circle(td->real(), deg, 360, 1e-9 * 360))
        return "theta_deg = " + qz::value_repr(qz::PyValue::flt(td->real())) + ", the mathematics gives " + qz::value_repr(qz::PyValue::flt(deg));
      // The radian check mirrors the degree check, with the range [0, 2π) and a tolerance of 1e-9
      // of a turn.
      if (!(tr->real() >= 0 && tr->real() < 2 * M_PI) || !same_on_circle(tr->real(), rad, 2 * M_PI, 1e-9 * 2 * M_PI))
        return "theta_rad = " + qz::value_repr(qz::PyValue::flt(tr->real())) + ", the mathematics gives " + qz::value_repr(qz::PyValue::flt(rad));
      return std::nullopt;
    });
  }));
  // Invalid choices are drawn here, which the input reading refuses before a non-finite
  // number that comes after them: the sweep of non-finite inputs covers these numbers.
  ps.push_back({"parabola_focus_directrix", {},
                [](Rng& r) {
                  Drawn d;
                  // "Vertical" differs only in case and must be accepted. "diagonal" must be
                  // refused.
                  d.str("orientation", r.chance(0.95) ? r.pick(std::vector<std::string>{"vertical", "horizontal"}) : r.pick(std::vector<std::string>{"Vertical", "diagonal"}));
                  // m = 0 is forced in 5% of draws. h and k are each omitted 30% of the time and
                  // then count as 0.
                  d.num("m", r.chance(0.05) ? 0.0 : r.number());
                  if (r.chance(0.7)) d.num("h", r.number());
                  if (r.chance(0.7)) d.num("k", r.number());
                  return d;
                },
                [](const Drawn& d) {
                  // m is 4p, so m = 0 gives no parabola.
                  if (d.at("m") == 0) return Expect::refuse();
                  // choices are read without regard to case
                  std::string o = d.text.at("orientation");
                  std::transform(o.begin(), o.end(), o.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
                  if (o != "vertical" && o != "horizontal") return Expect::refuse();
                  // An omitted vertex coordinate counts as 0.
                  double h = d.x.count("h") ? d.at("h") : 0.0, k = d.x.count("k") ? d.at("k") : 0.0;
                  // p = m/4. For m = 1.8 and k = 123456789.123, p = 0.45, focus_y = 123456789.573
                  // and directrix = 123456788.673.
                  Big p = d["m"] / Big(4);
                  double ph = std::fabs(p.d());
                  // vertex +- p cancels: judged against the two terms
                  Expect e = Expect::answer().want("p", p).want("vertex_x", Big(h)).want("vertex_y", Big(k));
                  // A vertical parabola has focus (h, k + p) and directrix y = k - p. A horizontal
                  // one has focus (h + p, k) and directrix x = h - p.
                  if (o == "vertical")
                    return e.want("focus_x", Big(h)).want("focus_y", Big(k) + p, std::fmax(1.0, std::fabs(k) + ph))
                        .want("directrix", Big(k) - p, std::fmax(1.0, std::fabs(k) + ph));
                  return e.want("focus_x", Big(h) + p, std::fmax(1.0, std::fabs(h) + ph)).want("focus_y", Big(k))
                      .want("directrix", Big(h) - p, std::fmax(1.0, std::fabs(h) + ph));
                }});
  ps.push_back({"trig_equation_interval", {},
                [](Rng& r) {
                  Drawn d;
                  // "sec" appears in 3% of draws and must be refused, as must "grad" as a unit.
                  d.str("func", r.chance(0.97) ? r.pick(std::vector<std::string>{"sin", "cos", "tan"}) : "sec");
                  double k = r.chance(0.15) ? r.pick(std::vector<double>{1.0, -1.0, 0.0, 0.5, -0.5, 1e-17, -1e-17, 0.9999999999999999})
                             : r.chance(0.6) ? r.uniform(-1.2, 1.2) : r.number();
                  d.num("k", k);
                  // n and unit are each sometimes omitted. The judge then reads n as 1 and the
                  // unit as degrees.
                  if (r.chance(0.8)) whole(d, "n", r.integer(0, 13));
                  if (r.chance(0.8)) d.str("unit", r.chance(0.97) ? r.pick(std::vector<std::string>{"degrees", "radians"}) : "grad");
                  return d;
                },
                [](const Drawn& d) {
                  const std::string& f = d.text.at("func");
                  std::string unit = d.text.count("unit") ? d.text.at("unit") : "degrees";
                  if ((f != "sin" && f != "cos" && f != "tan") || (unit != "degrees" && unit != "radians")) return Expect::refuse();
                  int64_t n = d.x.count("n") ? static_cast<int64_t>(d.at("n")) : 1;
                  // Only 1 to 12 are accepted as n.
                  if (n < 1 || n > 12) return Expect::refuse();
                  double k = d.at("k");
                  // The angles u in [0, 360) with f(u) = k, then x = (u + 360 m) / n.
                  std::vector<Big> turn;
                  // The base angles u are gathered in degrees and converted to radians only at the
                  // end.
                  Big deg180(180), deg360(360);
                  if (f == "tan") {
                    // atan lies in (-90, 90). The two solutions in a turn are a (moved into [0,
                    // 360) if negative) and a + 180. k = 1 gives 45 and 225; k = -1 gives 315 and
                    // 135.
                    Big a = oracle::degrees(apply(mpfr_atan, d["k"]));
                    turn = {a.sign() < 0 ? a + deg360 : a, a + deg180};
                  } else if (std::fabs(k) <= 1) {
                    // asin lies in [-90, 90], and the second sin angle is 180 - a. acos lies in
                    // [0, 180], and the second cos angle is 360 - a. sin 0.5 gives 30 and 150; sin
                    // -0.5 gives 330 and 210.
                    Big a = oracle::degrees(f == "sin" ? oracle::asin(d["k"]) : oracle::acos(d["k"]));
                    Big second = f == "sin" ? deg180 - a : deg360 - a;
                    turn = {a.sign() < 0 ? a + deg360 : a};
                    // At |k| = 1 the two angles coincide, so only one is kept. A second angle that
                    // reaches 360 after rounding to a double is wrapped back to 0.
                    if (std::fabs(k) != 1) turn.push_back(second.d() >= 360 ? second - deg360 : second);
                  }
                  // Each base angle u yields n solutions (u + 360 m) / n, for m from 0 to n - 1.
                  // These are the x in [0, 360) with n x ≡ u. For u = 45 and n = 2, this gives
                  // 22.5 and 202.5.
                  std::vector<double> xs;
                  for (const Big& u : turn)
                    for (int64_t m = 0; m < n; ++m) xs.push_back(((u + Big(360.0 * static_cast<double>(m))) / Big(static_cast<double>(n))).d());
                  // full is one turn in the chosen unit, used both for the range test and for
                  // circular closeness.
                  double full = unit == "degrees" ? 360.0 : 2 * M_PI;
                  if (unit == "radians")
                    for (double& x : xs) x = oracle::radians(Big(x)).d();
                  // The wanted list is sorted only so that messages read in order. Matching below
                  // does not depend on order.
                  std::sort(xs.begin(), xs.end());
                  double count = static_cast<double>(xs.size());
                  Expect e = Expect::answer().want("count", Big(count)).judged([xs, full](const qz::Outcome& o) -> std::optional<std::string> {
                    auto got = shown_list(o, "solutions");
                    if (!got) return std::string("solutions are missing");
                    // Only the count must agree exactly. Each shown value must lie in [0, full)
                    // and be close on the circle to some wanted value. Two shown values may match
                    // the same one.
                    bool ok = got->size() == xs.size();
                    // every solution in [0, full), each agreeing on the circle with one of the mathematics'
                    for (size_t i = 0; ok && i < xs.size(); ++i) {
                      double g = (*got)[i];
                      ok = g >= 0 && g < full &&
                           std::any_of(xs.begin(), xs.end(), [&](double x) { return same_on_circle(g, x, full, 1e-9 * full); });
                    }
                    if (ok) return std::nullopt;
                    return "solutions = " + list_text(*got) + ", the mathematics gives " + list_text(xs);
                  });
                  // Beside an asymptote of tan the check cannot confirm the value of tan(n x).
                  return f == "tan" && std::fabs(k) > 1e3 ? e.optional() : e;
                }});
  ps.push_back({"trig_values_from_one", {},
                [](Rng& r) {
                  Drawn d;
                  std::string f = r.chance(0.97) ? r.pick(std::vector<std::string>{"sin", "cos", "tan"}) : "sec";
                  d.str("func", f);
                  // For tan any nonzero value fits some quadrant. sin and cos also draw edge
                  // values: ±1, 0, 1.5 and a value just below 1.
                  double v = f == "tan" ? (r.chance(0.5) ? r.uniform(-5, 5) : r.number())
                                        : r.chance(0.85) ? r.uniform(-1, 1) : r.pick(std::vector<double>{1.0, -1.0, 0.0, 1.5, 1 - 1e-12});
                  d.num("value", v);
                  // Quadrant 0 is drawn 5% of the time and must be refused.
                  return whole(d, "quadrant", r.integer(r.chance(0.95) ? 1 : 0, 4));
                },
                [](const Drawn& d) {
                  const std::string& f = d.text.at("func");
                  int q = static_cast<int>(d.at("quadrant"));
                  double v = d.at("value");
                  // The function must be sin, cos or tan, and the quadrant must be 1 to 4.
                  if ((f != "sin" && f != "cos" && f != "tan") || q < 1 || q > 4) return Expect::refuse();
                  // sin and cos must lie strictly between -1 and 1 and be nonzero; otherwise the
                  // angle sits on an axis, with no single quadrant.
                  if (f != "tan" && !(std::fabs(v) > 0 && std::fabs(v) < 1)) return Expect::refuse();
                  if (f == "tan" && v == 0) return Expect::refuse();
                  // ss is the sign of sin (positive in quadrants 1 and 2), and cs the sign of cos
                  // (positive in 1 and 4). tan takes their product.
                  int ss = q <= 2 ? 1 : -1, cs = q == 1 || q == 4 ? 1 : -1;
                  int sign_needed = f == "sin" ? ss : f == "cos" ? cs : ss * cs;
                  // A value whose sign contradicts the quadrant is refused. Sin 0.5 in quadrant 3
                  // is an example.
                  if ((v > 0) != (sign_needed > 0)) return Expect::refuse();
                  // The unknown sin or cos comes from the Pythagorean identity, with the
                  // quadrant's sign.
                  Big val = d["value"], s, c;
                  if (f == "sin") {
                    s = val;
                    c = Big(cs) * oracle::sqrt(Big(1) - val * val);
                  } else if (f == "cos") {
                    c = val;
                    s = Big(ss) * oracle::sqrt(Big(1) - val * val);
                  } else {
                    // For tan, cos = cs / sqrt(1 + t^2) and sin = t cos. With t = -1 in quadrant
                    // 2, cos = -1/√2 and sin = 1/√2.
                    c = Big(cs) / oracle::sqrt(Big(1) + val * val);
                    s = val * c;
                  }
                  // For sin 0.6 in quadrant 1 this gives cos 0.8, tan 0.75, sin2 0.96 and cos2
                  // 0.28.
                  Expect e = Expect::answer().want("sin", s).want("cos", c).want("tan", s / c)
                                 .want("sin2", Big(2) * s * c).want("cos2", c * c - s * s);
                  // A tangent whose square leaves the double range has no double cosine to show.
                  return std::fabs(v) > 1e150 ? e.optional() : e;
                }});
  ps.push_back({"unit_circle_exact", {"deg"},
                [](Rng& r) {
                  // 80% of draws are multiples of 15 in [-1500, 1500], including 15 and 75, which
                  // are refused. Some are huge multiples of 45.
                  double deg = r.chance(0.8) ? 15.0 * static_cast<double>(r.integer(-100, 100))
                               : r.chance(0.5) ? r.number() : 45.0 * static_cast<double>(r.integer(-1000000000, 1000000000));
                  return Drawn().num("deg", deg);
                },
                [](const Drawn& d) {
                  double deg = d.at("deg");
                  // Only whole multiples of 30 or 45 have table values. 15 is refused, and 0 is
                  // accepted.
                  if (deg != std::trunc(deg) || (std::fmod(deg, 30) != 0 && std::fmod(deg, 45) != 0)) return Expect::refuse();
                  // the exact values of the reference angle, with the quadrant's signs
                  static const std::map<int, std::pair<std::string, std::string>> table = {
                      {0, {"0", "0"}}, {30, {"1/2", "sqrt(3)/3"}}, {45, {"sqrt(2)/2", "1"}}, {60, {"sqrt(3)/2", "sqrt(3)"}}, {90, {"1", "undefined"}}};
                  // The remainder is taken in Big, so huge multiples of 45 still land on the right
                  // whole angle. A negative remainder is moved into [0, 360) below.
                  Big turn = oracle::fmod(d["deg"], Big(360));
                  int a = static_cast<int>(turn.d());
                  if (a < 0) a += 360;
                  // The reference angle lies in [0, 90]: 150 gives 30, 225 gives 45 and 300 gives
                  // 60.
                  int ref = a <= 90 ? a : a <= 180 ? 180 - a : a <= 270 ? a - 180 : 360 - a;
                  // sin is negative past 180, and cos is negative strictly between 90 and 270. At
                  // 90 and 270 the cos text is "0", so the sign there does not matter.
                  int ss = a < 180 || a == 0 ? 1 : -1, cs = a <= 90 || a >= 270 ? 1 : -1;
                  if (a == 180 || a == 0) ss = 1;
                  // A minus sign is never put before "0" or "undefined".
                  auto signed_text = [](const std::string& t, int sign) { return sign < 0 && t != "0" && t != "undefined" ? "-" + t : t; };
                  // The cos text uses the table at the complement of the reference angle.
                  // Reference 30 looks up 60, giving "sqrt(3)/2".
                  std::string sin_t = signed_text(table.at(ref).first, ss), cos_t = signed_text(table.at(90 - ref).first, cs);
                  // tan takes the product of the two signs. For 150: sin "1/2", cos "-sqrt(3)/2",
                  // tan "-sqrt(3)/3".
                  std::string tan_t = signed_text(table.at(ref).second, ss * cs);
                  Big t = oracle::radians(d["deg"]);
                  Expect e = Expect::answer().want("sin", oracle::sin(t)).want("cos", oracle::cos(t)).want("reference_angle", Big(ref));
                  bool undefined = ref == 90;
                  // Where the reference angle is 90, tan has no number. The last judge below then
                  // requires the shown tan to be JSON null.
                  if (!undefined) e.want("tan", oracle::sin(t) / oracle::cos(t));
                  e.judged(all_of({[sin_t](const qz::Outcome& o) { return compare_text(o, "sin_exact", sin_t); },
                                   [cos_t](const qz::Outcome& o) { return compare_text(o, "cos_exact", cos_t); },
                                   [tan_t](const qz::Outcome& o) { return compare_text(o, "tan_exact", tan_t); },
                                   [undefined](const qz::Outcome& o) -> std::optional<std::string> {
                                     const qz::Json* j = shown_json(o, "tan");
                                     if (undefined && !(j && j->is_null())) return std::string("tan must be None where undefined");
                                     return std::nullopt;
                                   }}));
                  // Very large angles are refused by the check's own recomputation, as stated.
                  return std::fabs(deg) > 1e5 ? e.optional() : e;
                }});
  return ps;
}


// ---- faults the properties found, each a table of textbook cases ----

struct Row {
  // The capability key passed to solve_json for this row.
  const char* key;
  const char* inputs;  // JSON object
  // Expected numbers are checked to 1e-9 times max(1, |value|), the same rule as everywhere else
  // in the file.
  std::vector<std::pair<const char*, double>> numbers;  // within 1e-9 of max(1, |value|)
  // Expected values in their JSON text form, so a string needs its quotes: "\"between\"".
  std::vector<std::pair<const char*, const char*>> json;  // texts, exactly as shown (JSON)
  // Lists default to empty, so rows without lists can omit the field.
  std::vector<std::pair<const char*, std::vector<double>>> lists = {};  // each within 1e-9 of its scale
};

// Expected values: the mathematics at 60 digits (mpmath) or exact fractions of the inputs
// as written (Python's fractions), rounded to the nearest double.
void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    // Every row is solved from its JSON text, with the same parsing a caller would use.
    qz::Outcome out = solve_json(row.key, parsed_json(row.inputs));
    std::string where = std::string(row.key) + " " + row.inputs;
    EXPECT_EQ(out.outcome, "SOLVED") << where << ": " << out.message;
    // An unsolved row has already failed above. Skipping it avoids a cascade of missing-value
    // failures.
    if (out.outcome != "SOLVED") continue;
    for (const auto& [name, want] : row.numbers) {
      auto got = shown_number(out, name);
      // ASSERT_TRUE returns from expect_rows on failure, so the rows after a missing value are not
      // checked.
      ASSERT_TRUE(got) << where << " " << name;
      EXPECT_LE(std::fabs(got->real() - want), 1e-9 * std::fmax(1.0, std::fabs(want))) << where << " " << name;
    }
    for (const auto& [name, want] : row.json) {
      const qz::Json* j = shown_json(out, name);
      ASSERT_TRUE(j) << where << " " << name;
      EXPECT_EQ(j->dump(), want) << where << " " << name;
    }
    // Lists use unit_scales of the wanted values, so an expected empty list requires an empty
    // shown list.
    for (const auto& [name, want] : row.lists) EXPECT_EQ(compare_list(out, name, want, unit_scales(want)), std::nullopt) << where;
  }
}

// Checks that judged a right answer by a scale its own rounding exceeds.
TEST(CapabilityFaultsB, RightAnswersBesideLargeTermsAreShown) {
  expect_rows({
      // a base near 1: log_b magnifies the rounding of c x + d by 1 / |ln b|
      {"log_equation_linear_argument", R"({"b": 1.0000000008895162, "c": 9, "d": 89.3, "k": -2})", {{"x", -9.811111111308781}}, {}},
      {"log_equation_linear_argument", R"({"b": 0.9999999999994292, "c": 14, "d": 348.53446705331066, "k": 1})",
       {{"x", -24.823890503807945}}, {}},
      // x + d cancels beside the large numerators
      {"rational_equation", R"({"a": 123456789.123, "b": 609.1620781418949, "c": 1, "d": 123456789.123})",
       {{"x", -123456790.12299508}}, {}},
      {"rational_equation", R"({"a": -14, "b": 49, "c": -710057693192.3011, "d": -87.3})", {{"x", -49.000000002687386}}, {}},
      // roots of opposite signs: their sum is as exact as the roots
      {"quadratic_inequality", R"({"a": 1e-9, "b": 1e-9, "c": -1e13, "rel": "<"})",
       {{"r1", -100000000000.5}, {"r2", 99999999999.5}}, {{"region", "\"between\""}}},
      // a vertex far from the origin: distances beside it carry the rounding of h and k
      {"parabola_focus_directrix", R"({"orientation": "vertical", "m": 1.8, "k": 123456789.123})",
       {{"p", 0.45}, {"focus_x", 0}, {"focus_y", 123456789.573}, {"directrix", 123456788.673}}, {}},
      {"parabola_focus_directrix", R"({"orientation": "horizontal", "m": -13, "h": 123456789.123, "k": 18})",
       {{"p", -3.25}, {"focus_x", 123456785.873}, {"focus_y", 18}, {"directrix", 123456792.373}}, {}},
  });
}

// The count of roots of the squared radical equation, taken in floats, lost b beside d^2.
TEST(CapabilityFaultsB, RadicalEquationCountsTheRootsOfTheNumbersAsWritten) {
  // The second row: sqrt(2x + 3) = x squares to x^2 - 2x - 3 = 0, with roots 3 and -1. Only 3
  // keeps x >= 0.
  expect_rows({
      {"radical_equation", R"({"a": 4.156707044243579e-8, "b": 17, "c": -7, "d": 2147483648})", {{"count", 1}}, {},
       {{"solutions", {306783377.5064933}}, {"extraneous", {306783379.0649353}}}},
      {"radical_equation", R"({"a": 2, "b": 3, "c": 1, "d": 0})", {{"count", 1}}, {}, {{"solutions", {3.0}}, {"extraneous", {-1.0}}}},
  });
}

// A solution whose radicand is the small difference of a x and b: the square root magnified
// the rounding of the difference beyond the check's scale.
TEST(CapabilityFaultsB, RadicalEquationWithASmallRadicandIsShown) {
  expect_rows({
      {"radical_equation", R"({"a": -15, "b": 744.6275872413473, "c": 1e-9, "d": 5.448754004378468e-7})", {{"count", 1}}, {},
       {{"solutions", {49.64183914942313}}, {"extraneous", {-1.5000000000000002e+19}}}},
      {"radical_equation", R"({"a": -31.7, "b": 54.7, "c": 0, "d": 8.929114910812512e-8})", {{"count", 1}}, {},
       {{"solutions", {1.7255520504731858}}, {"extraneous", {}}}},
      {"radical_equation", R"({"a": 28679130739.210938, "b": -1.3, "c": 1.6, "d": 1e-9})", {{"count", 2}}, {},
       {{"solutions", {4.5329128411224907e-11, 11202785445.004272}}, {"extraneous", {}}}},
  });
}

// A root 0 reads 0 in the solution text, never -0.
TEST(CapabilityFaultsB, QuadraticInequalityWritesZeroWithoutASign) {
  // 1 x^2 - 3x < 0 has roots 0 and 3 and lies between them. The expected text starts with a plain
  // "0".
  expect_rows({
      {"quadratic_inequality", R"({"a": -10, "b": 87.4, "c": 0, "rel": "<="})", {{"r1", 0}, {"r2", 8.74}},
       {{"solution", "\"x <= 0 or x >= 8.74\""}}},
      {"quadratic_inequality", R"({"a": 123456789.123, "b": 24.5, "c": 0, "rel": ">"})", {{"r2", 0}},
       {{"solution", "\"x < -1.984500016e-07 or x > 0\""}}},
      {"quadratic_inequality", R"({"a": 1, "b": -3, "c": 0, "rel": "<"})", {{"r1", 0}, {"r2", 3}}, {{"solution", "\"0 < x < 3\""}}},
  });
}

TEST(CapabilityPropertiesB, ClosedFormsAgreeWithTheMathematics) {
  run_properties(closed_form_properties_b(), 5000);
}

TEST(CapabilityPropertiesB, ArithmeticAgreesWithTheMathematics) {
  run_properties(arithmetic_properties(), 5100);
}

TEST(CapabilityPropertiesB, AlgebraAgreesWithTheMathematics) {
  run_properties(algebra_properties(), 5200);
}

TEST(CapabilityPropertiesB, TrigonometryAgreesWithTheMathematics) {
  run_properties(trig_properties(), 5300);
}

}  // namespace
}  // namespace corvane
