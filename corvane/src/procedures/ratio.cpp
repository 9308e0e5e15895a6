// Ratio split, proportions and unit rates.
//
// Every step goes through the runtime's operators in the order written, so the
// floats (and the work count) are those of the reference arithmetic.
#include <cmath>
#include <string>
#include <string_view>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"
#include "float_road.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"
#include "qz/runtime/methods.hpp"

namespace corvane {

using namespace qz;

namespace {

// The key "part<i + 1>" of the i-th share (i counted from 0).
Res<std::string> part_key(int64_t i) {
  // Example: i = 2 gives n = 3, formatted with an empty spec to "3", so the key is "part3"; the
  // shares are keyed part1, part2, part3 in the order of the terms.
  QZ_TRY(PyValue n, value_add(pyint(i), pyint(1)));
  QZ_TRY(PyValue digits, value_format(n, ""));
  return "part" + digits.text();
}

// ---- ratio split ----

PyResult proc_ratio_split(std::span<const PyValue> args) {
  const PyValue &total = args[0], &a = args[1], &b = args[2], &c = args[3];
  // c is optional and may be None, so it is left out here; when given, its finiteness is tested by
  // isfinite in the loop below.
  QZ_CHECK(require_finite_inputs({{"total", total}, {"a", a}, {"b", b}}));
  ValueVec terms{a, b};
  if (!value_is(c, PyValue::none())) terms.push_back(c);
  // All flags first, then the refusal: the comparison is made only for finite terms.
  bool any_bad = false;
  for (const PyValue& t : terms) {
    QZ_TRY(PyValue finite, math_call("isfinite", t));
    bool bad;
    // A non-finite term is marked bad without the comparison with 0 being made.
    if (!value_truth(finite)) {
      bad = true;
    } else {
      QZ_TRY(bool le, value_le(t, pyint(0)));
      bad = le;
    }
    any_bad = any_bad || bad;
  }
  if (any_bad) return refuse("every term of the ratio must be positive");
  // Example: total 10 with a = 2, b = 3 gives s = 5, then part1 = 10·2/5 = 4 and part2 = 10·3/5 =
  // 6; each share multiplies before it divides.
  QZ_TRY(PyValue s, value_sum(PyValue::list(terms), std::nullopt));
  DictEntries out;
  for (size_t i = 0; i < terms.size(); ++i) {
    QZ_TRY(std::string key, part_key(static_cast<int64_t>(i)));
    QZ_TRY(PyValue prod, value_mul(total, terms[i]));
    QZ_TRY(PyValue share, value_truediv(prod, s));
    out.emplace_back(PyValue::str(key), share);
  }
  return PyValue::dict(std::move(out));
}

// Residual is rel_diff(sum of shares, total) plus, for each term after the first, the
// cross-multiplied miss |p_i·t_0 − p_0·t_i| scaled by max(1, |p_0·t_i|, |p_i·t_0|).
PyResult check_ratio_split(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue a, item(in, "a"));
  QZ_TRY(PyValue b, item(in, "b"));
  ValueVec t{a, b};
  // An absent c and a c given as None both mean a two-term ratio.
  QZ_TRY(PyValue c_given, dict_get(in, "c", PyValue::none()));
  if (!value_is(c_given, PyValue::none())) {
    QZ_TRY(PyValue c, item(in, "c"));
    t.push_back(c);
  }
  ValueVec p;
  for (size_t i = 0; i < t.size(); ++i) {
    QZ_TRY(std::string key, part_key(static_cast<int64_t>(i)));
    QZ_TRY(PyValue share, dict_get(out, key.c_str(), PyValue::none()));
    p.push_back(share);
  }
  for (const PyValue& share : p)
    if (value_is(share, PyValue::none())) return num(1.0);
  QZ_TRY(PyValue sum, value_sum(PyValue::list(p), std::nullopt));
  QZ_TRY(PyValue total, item(in, "total"));
  QZ_TRY(PyValue residual, rel_diff(sum, total));
  // Example: shares 4, 6 for terms 2, 3 give 6·2 = 12 and 4·3 = 12, a miss of 0.
  for (size_t i = 1; i < t.size(); ++i) {
    QZ_TRY(PyValue cross_i, value_mul(p[i], t[0]));
    QZ_TRY(PyValue cross_1, value_mul(p[0], t[i]));
    QZ_TRY(PyValue miss, abs_diff(cross_i, cross_1));
    QZ_TRY(PyValue s1, value_mul(p[0], t[i]));
    QZ_TRY(PyValue m1, value_abs(s1));
    QZ_TRY(PyValue si, value_mul(p[i], t[0]));
    QZ_TRY(PyValue mi, value_abs(si));
    QZ_TRY(PyValue scale, max_with_one({m1, mi}));
    QZ_TRY(PyValue term, value_truediv(miss, scale));
    QZ_TRY(residual, value_iadd(residual, term));
  }
  return residual;
}

// sum() of floats: from 0, compensated as the runtime sums them.
double road_sum(const double* x, size_t n) {
  // s carries the running sum and c the low-order parts lost in each addition. Example: 1e16, 1.0,
  // −1e16 gives s = 0 and c = 1, so the result is 1.0 where a plain loop gives 0.
  double s = 0.0, c = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = s + x[i];
    if (std::fabs(s) >= std::fabs(x[i]))
      c += (s - t) + x[i];
    else
      c += (x[i] - t) + s;
    s = t;
  }
  // A non-finite c is dropped, and a zero c is not added, so a −0.0 sum keeps its sign.
  return std::isfinite(c) && c != 0.0 ? s + c : s;
}

bool road_ratio_split(const RoadInputs& in, FloatAnswer& a) {
  // in.none[3] marks c as absent, which leaves two terms.
  a.steps = in.none[3] ? 23 : 37;  // a third part adds its terms
  const size_t n = in.none[3] ? 2 : 3;
  if (!road::reals(in, 1 + n)) return false;
  const double total = in.x[0];
  // The terms follow total in in.x, in the order a, b, c.
  const double* t = in.x + 1;
  for (size_t i = 0; i < n; ++i)
    if (t[i] <= 0.0) return false;
  const double s = road_sum(t, n);
  static constexpr const char* kKeys[] = {"part1", "part2", "part3"};
  double p[3];
  for (size_t i = 0; i < n; ++i) {
    // road::div writes the quotient into p[i]; a false return ends the road before the key is put.
    if (!road::div(total * t[i], s, p[i])) return false;
    a.put(kKeys[i], p[i]);
  }
  // Same residual as check_ratio_split, computed on doubles with the same compensated sum.
  double residual = road::rel_diff(road_sum(p, n), total);
  for (size_t i = 1; i < n; ++i) {
    const double cross_i = p[i] * t[0], cross_1 = p[0] * t[i];
    residual += std::fabs(cross_i - cross_1) / road::max_with_one({std::fabs(cross_1), std::fabs(cross_i)});
  }
  a.residual = residual;
  return true;
}

// ---- proportions ----

// The four places of n1/d1 = n2/d2, in reading order; one list per thread.
PyResult proportion_positions() {
  // Built once per thread; callers get a copy of the stored result.
  thread_local const PyResult positions = PyValue::list({text("first numerator"), text("first denominator"),
                                                         text("second numerator"), text("second denominator")});
  return positions;
}

PyResult position_index(const PyValue& position) {
  // positions.index(position): a str equal to one of the four texts, found without the call.
  if (position.is(ValueKind::Str)) {
    static constexpr std::string_view kPlaces[] = {"first numerator", "first denominator", "second numerator",
                                                   "second denominator"};
    for (int64_t i = 0; i < 4; ++i)
      if (position.text() == kPlaces[i]) return pyint(i);
  }
  QZ_TRY(PyValue positions, proportion_positions());
  return call_method(positions, "index", std::span<const PyValue>(&position, 1));
}

// [n1, d1, n2, d2] with None in the unknown's place and p, q, r in the others:
// known[:i] + [None] + known[i:].
PyResult proportion_slots(const PyValue& p, const PyValue& q, const PyValue& r, const PyValue& position) {
  // Example: position "second numerator" gives i = 2, and the slots come out as [p, q, None, r].
  QZ_TRY(PyValue i, position_index(position));
  QZ_TRY(int64_t at, value_to_i64(i));
  ValueVec slots{p, q, r};
  slots.insert(slots.begin() + at, PyValue::none());
  return PyValue::list(std::move(slots));
}

PyResult product_over(const PyValue& x, const PyValue& y, const PyValue& divisor) {
  QZ_TRY(PyValue prod, value_mul(x, y));
  return value_truediv(prod, divisor);
}

constexpr const char* kNonzeroRatioMessage =
    "no solution: the unknown denominator would have to make a nonzero ratio equal to 0";

PyResult proc_proportion_solve(std::span<const PyValue> args) {
  const PyValue &p = args[0], &q = args[1], &r = args[2], &position = args[3];
  QZ_CHECK(require_finite_inputs({{"p", p}, {"q", q}, {"r", r}}));
  QZ_TRY(PyValue slots, proportion_slots(p, q, r, position));
  const ValueVec s = slots.items();
  const PyValue &n1 = s[0], &d1 = s[1], &n2 = s[2], &d2 = s[3];
  const PyValue zero = pyint(0);
  // The None slot never equals 0, so only known denominators are tested here; an unknown
  // denominator is tested after solving.
  if (value_eq(d1, zero) || value_eq(d2, zero)) return refuse("a denominator must not be 0");
  QZ_TRY(PyValue i, position_index(position));
  PyValue x;
  // Each branch solves n1·d2 = n2·d1 for the unknown place. Example: p = 2, q = 3, r = 4 at "first
  // numerator" gives slots [None, 2, 3, 4] and n1 = 3·2/4 = 1.5.
  if (value_eq(i, pyint(0))) {
    QZ_TRY(x, product_over(n2, d1, d2));
  } else if (value_eq(i, pyint(1))) {
    // n2 is the divisor in this branch, so a 0 is refused before the division.
    if (value_eq(n2, zero)) return refuse(kNonzeroRatioMessage);
    QZ_TRY(x, product_over(n1, d2, n2));
  } else if (value_eq(i, pyint(2))) {
    QZ_TRY(x, product_over(n1, d2, d1));
  } else {
    if (value_eq(n1, zero)) return refuse(kNonzeroRatioMessage);
    QZ_TRY(x, product_over(n2, d1, n1));
  }
  const bool unknown_is_denominator = i.as_int() == 1 || i.as_int() == 3;  // i in (1, 3)
  // With the known denominator nonzero, this happens when the other numerator is 0.
  if (unknown_is_denominator && value_eq(x, zero)) return refuse("no solution (the unknown denominator would be 0)");
  return dict_of({{"x", x}});
}

// Fills the unknown's place with the answer, then returns |n1·d2 − n2·d1| / max(1, |n1·d2|,
// |n2·d1|).
PyResult check_proportion_solve(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue p, item(in, "p"));
  QZ_TRY(PyValue q, item(in, "q"));
  QZ_TRY(PyValue r, item(in, "r"));
  QZ_TRY(PyValue position, item(in, "position"));
  QZ_TRY(PyValue slots, proportion_slots(p, q, r, position));
  QZ_TRY(PyValue x, item(out, "x"));
  // slots[slots.index(None)] = x: the one None is the unknown's place.
  ValueVec s = slots.items();
  for (PyValue& slot : s)
    if (slot.is_none()) {
      slot = x;
      break;
    }
  const PyValue &n1 = s[0], &d1 = s[1], &n2 = s[2], &d2 = s[3];
  QZ_TRY(PyValue left, value_mul(n1, d2));
  QZ_TRY(PyValue right, value_mul(n2, d1));
  QZ_TRY(PyValue miss, abs_diff(left, right));
  QZ_TRY(PyValue left_again, value_mul(n1, d2));
  QZ_TRY(PyValue left_size, value_abs(left_again));
  QZ_TRY(PyValue right_again, value_mul(n2, d1));
  QZ_TRY(PyValue right_size, value_abs(right_again));
  QZ_TRY(PyValue scale, max_with_one({left_size, right_size}));
  return value_truediv(miss, scale);
}

bool road_proportion_solve(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 10;
  if (!road::reals(in, 3)) return false;
  static constexpr std::string_view kPlaces[] = {"first numerator", "first denominator", "second numerator",
                                                 "second denominator"};
  size_t at = 0;
  while (at < 4 && in.text[3] != kPlaces[at]) ++at;
  if (at == 4) return false;
  // n1, d1, n2, d2 with the unknown's place filled in below.
  double s[4] = {};
  // The three inputs fill the other places in order. Example: at = 2 gives s = {x0, x1, _, x2}.
  for (size_t i = 0, k = 0; i < 4; ++i)
    if (i != at) s[i] = in.x[k++];
  double &n1 = s[0], &d1 = s[1], &n2 = s[2], &d2 = s[3];
  // The unknown's place holds 0 until it is solved, so its own denominator is left out of this
  // test.
  if ((at != 1 && d1 == 0.0) || (at != 3 && d2 == 0.0)) return false;
  double x;
  switch (at) {
    case 0: x = n2 * d1 / d2; break;
    case 1:
      if (n2 == 0.0) return false;
      x = n1 * d2 / n2;
      break;
    case 2: x = n1 * d2 / d1; break;
    default:
      if (n1 == 0.0) return false;
      x = n2 * d1 / n1;
  }
  // Same rule as the procedure: a solved denominator of 0 is refused.
  if ((at == 1 || at == 3) && x == 0.0) return false;
  a.put("x", x);
  // Writing x into its place through s makes the references n1, d1, n2, d2 see it for the
  // residual.
  s[at] = x;
  const double left = n1 * d2, right = n2 * d1;
  a.residual = std::fabs(left - right) / road::max_with_one({std::fabs(left), std::fabs(right)});
  return true;
}

// ---- unit rates ----

constexpr const char* kRateRangeMessage = "quantities must be positive and amounts not negative";

// n <= 0 or c < 0, tested in that order.
Res<bool> bad_offer(const PyValue& n, const PyValue& c) {
  // When the quantity is at or below 0, the amount is not compared.
  QZ_TRY(bool no_quantity, value_le(n, pyint(0)));
  if (no_quantity) return true;
  return value_lt(c, pyint(0));
}

// exact(c) / exact(n): the quotient of the decimal texts as written.
PyResult exact_rate(const PyValue& c, const PyValue& n) {
  // Exact fractions, so two rates that differ only past float precision are still ordered
  // correctly.
  QZ_TRY(PyValue ec, to_exact_fraction(c));
  QZ_TRY(PyValue en, to_exact_fraction(n));
  return value_truediv(ec, en);
}

// |rate × n − c| / max(1.0, |c|)
PyResult rate_miss(const PyValue& rate, const PyValue& n, const PyValue& c) {
  QZ_TRY(PyValue prod, value_mul(rate, n));
  QZ_TRY(PyValue miss, abs_diff(prod, c));
  QZ_TRY(PyValue size, value_abs(c));
  QZ_TRY(PyValue scale, max_with_one({size}));
  return value_truediv(miss, scale);
}

PyResult proc_unit_rate_compare(std::span<const PyValue> args) {
  const PyValue &n1 = args[0], &c1 = args[1], &n2 = args[2], &c2 = args[3];
  // Only the first offer is required; the second is tested below, once both of its values are
  // known to be given.
  QZ_CHECK(require_finite_inputs({{"n1", n1}, {"c1", c1}}));
  QZ_TRY(bool bad_first, bad_offer(n1, c1));
  if (bad_first) return refuse(kRateRangeMessage);
  QZ_TRY(PyValue rate1, value_truediv(c1, n1));
  PyValue result = dict_of({{"unit_rate_1", rate1}});
  const PyValue none = PyValue::none();
  // With neither value given, the answer holds only the first rate; with one of the two given, it
  // is refused.
  if (value_is(n2, none) && value_is(c2, none)) return result;
  if (value_is(n2, none) || value_is(c2, none))
    return refuse("the second offer needs both its quantity and its amount");
  QZ_CHECK(require_finite_inputs({{"n2", n2}, {"c2", c2}}));
  QZ_TRY(bool bad_second, bad_offer(n2, c2));
  if (bad_second) return refuse(kRateRangeMessage);
  QZ_TRY(PyValue rate2, value_truediv(c2, n2));
  QZ_CHECK(value_setitem(result, text("unit_rate_2"), rate2));
  QZ_TRY(PyValue e1, exact_rate(c1, n1));
  QZ_TRY(PyValue e2, exact_rate(c2, n2));
  const char* better;
  // Exactly equal rates fall to "equal".
  QZ_TRY(bool first_lower, value_lt(e1, e2));
  if (first_lower) {
    better = "first";
  } else {
    QZ_TRY(bool second_lower, value_lt(e2, e1));
    better = second_lower ? "second" : "equal";
  }
  QZ_CHECK(value_setitem(result, text("better"), text(better)));
  return result;
}

// Sums each rate's miss, adds 1.0 in place of everything else when the second rate is missing from
// the answer, and adds a mismatch of the better label.
PyResult check_unit_rate_compare(const PyValue& in, const PyValue& out) {
  QZ_TRY(PyValue n1, item(in, "n1"));
  QZ_TRY(PyValue c1, item(in, "c1"));
  QZ_TRY(PyValue rate1, item(out, "unit_rate_1"));
  QZ_TRY(PyValue residual, rate_miss(rate1, n1, c1));
  QZ_TRY(PyValue n2_given, dict_get(in, "n2", PyValue::none()));
  // Only n2 decides whether a second offer was given.
  if (value_is(n2_given, PyValue::none())) return residual;
  QZ_TRY(bool has_rate2, value_contains(out, text("unit_rate_2")));
  if (!has_rate2) return num(1.0);
  QZ_TRY(PyValue rate2, item(out, "unit_rate_2"));
  QZ_TRY(PyValue n2, item(in, "n2"));
  QZ_TRY(PyValue c2, item(in, "c2"));
  QZ_TRY(PyValue second, rate_miss(rate2, n2, c2));
  QZ_TRY(residual, value_iadd(residual, second));
  // c1/n1 against c2/n2 exactly, cross-multiplied (both quantities are positive).
  QZ_TRY(PyValue ec1, to_exact_fraction(c1));
  QZ_TRY(PyValue en2, to_exact_fraction(n2));
  QZ_TRY(PyValue lhs, value_mul(ec1, en2));
  QZ_TRY(PyValue ec2, to_exact_fraction(c2));
  QZ_TRY(PyValue en1, to_exact_fraction(n1));
  QZ_TRY(PyValue rhs, value_mul(ec2, en1));
  QZ_TRY(PyValue d, value_sub(lhs, rhs));
  const char* expected;
  QZ_TRY(bool below, value_lt(d, pyint(0)));
  if (below) {
    expected = "first";
  } else {
    QZ_TRY(bool above, value_lt(pyint(0), d));
    expected = above ? "second" : "equal";
  }
  QZ_TRY(PyValue better, dict_get(out, "better", PyValue::none()));
  // A wrong or missing better label adds a true boolean, counting one as in Python arithmetic; a
  // matching label adds zero.
  return value_iadd(residual, PyValue::boolean(!value_eq(better, text(expected))));
}

}  // namespace

// Each row pairs a name and its parameter list, with c, n2 and c2 defaulting to None, with its
// procedure and check; unit_rate_compare is given no float-road function.
void add_ratio_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"ratio_split", {{"total"}, {"a"}, {"b"}, {"c", default_none}}, proc_ratio_split, check_ratio_split,
                  road_ratio_split});
  rows.push_back({"proportion_solve", {{"p"}, {"q"}, {"r"}, {"position"}}, proc_proportion_solve,
                  check_proportion_solve, road_proportion_solve});
  rows.push_back({"unit_rate_compare", {{"n1"}, {"c1"}, {"n2", default_none}, {"c2", default_none}},
                  proc_unit_rate_compare, check_unit_rate_compare});
}

}  // namespace corvane
