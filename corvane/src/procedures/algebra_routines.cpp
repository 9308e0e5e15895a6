// Routines shared by the algebra procedures and their checks: the inequality
// text, coefficient trimming, exact evaluation and the rational-root search,
// exact elimination and the sign of a surd.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "algebra_ops.hpp"
#include "corvane/algebra.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane {

using namespace qz;
using algebra_ops::I;

namespace {

// Membership by equality, as a runtime set keeps its members.
bool holds(const ValueVec& set, const PyValue& x) {
  // Linear search, so each lookup costs one value_eq per member; it lets values of different kinds
  // that compare equal, such as 2 and Fraction(2), count as one member.
  for (const PyValue& m : set)
    if (value_eq(m, x)) return true;
  return false;
}

void add_member(ValueVec& set, const PyValue& x) {
  // Keeps the first of several equal values and the order of first arrival.
  if (!holds(set, x)) set.push_back(x);
}

PyResult at(const ValueVec& row, size_t i) {
  // A row shorter than the index gives an index error, not undefined behaviour.
  if (i >= row.size()) return PyError::index();
  return row[i];
}

// sign(z) = (0 < z) - (z < 0): an int.
PyResult sign_of(const PyValue& z) {
  QZ_TRY(bool pos, value_lt(I(0), z));
  QZ_TRY(bool neg, value_lt(z, I(0)));
  // The two bools subtract as ints, so the result is -1, 0 or 1.
  return value_sub(PyValue::boolean(pos), PyValue::boolean(neg));
}

}  // namespace

std::string inequality_text(std::string_view lo, std::string_view hi, bool strict, bool between) {
  std::string out;
  // Its exact length: a text as short as "-5 < x < 2" then stays within the string itself.
  const size_t op_size = strict ? 1 : 2;
  // Between-form adds " ", " x ", " " around two operators (5 + 2·op); the other form adds "x ", "
  // ", " or x ", " " (10 + 2·op). For "-5 < x < 2": 2 + 1 + 5 + 2 = 10.
  out.reserve(lo.size() + hi.size() + (between ? 5 + 2 * op_size : 10 + 2 * op_size));
  if (between) {
    const char* op = strict ? "<" : "<=";
    out.append(lo).append(" ").append(op).append(" x ").append(op).append(" ").append(hi);
  } else {
    out.append("x ").append(strict ? "<" : "<=").append(" ").append(lo);
    out.append(" or x ").append(strict ? ">" : ">=").append(" ").append(hi);
  }
  return out;
}

PyResult inequality_solution_text(const PyValue& lower, const PyValue& upper, const PyValue& rel,
                                  const PyValue& between) {
  // Each bound as format(x, ".10g").
  QZ_TRY(PyValue lo_text, value_format(lower, ".10g"));
  QZ_TRY(PyValue hi_text, value_format(upper, ".10g"));
  // Only "<" and ">" are strict; "<=", ">=" and any other value give the non-strict operators.
  bool strict = algebra_ops::text_is_one_of(rel, "<", ">");
  return value_new_str(inequality_text(lo_text.text(), hi_text.text(), strict, value_truth(between)));
}

PyResult trim_coefficients(const PyValue& coefficients) {
  QZ_TRY(ValueVec items, value_to_vec(coefficients));
  PyValue list = PyValue::list(std::move(items));
  ValueVec& v = list.items();
  for (;;) {
    // Stops at one entry, so an all-zero list such as [0, 0] becomes [0], never empty; 0.0 matches
    // the int 0 too.
    QZ_TRY(bool several, value_lt(I(1), I(static_cast<int64_t>(v.size()))));
    if (!several || !value_eq(v.front(), I(0))) break;
    v.erase(v.begin());
  }
  return list;
}

PyResult eval_poly_exact(const PyValue& coefficients, const PyValue& x) {
  QZ_TRY(ValueVec cs, value_to_vec(coefficients));
  PyValue zero = I(0);
  // Horner's rule, highest coefficient first, starting from Fraction(0). For [1, -3, 2] at 2: 1,
  // then -1, then 0.
  QZ_TRY(PyValue acc, value_fraction(std::span<const PyValue>(&zero, 1)));
  for (const PyValue& c : cs) {
    QZ_TRY(PyValue scaled, value_mul(acc, x));
    QZ_TRY(acc, value_add(scaled, c));
  }
  return acc;
}

PyResult positive_divisors(const PyValue& n) {
  QZ_TRY(PyValue m, value_abs(n));
  // Trial division only up to isqrt(|n|), each hit i also yielding |n| // i. For 12: 1, 12, 2, 6,
  // 3, 4, sorted to [1, 2, 3, 4, 6, 12]; for 9, the second 3 is dropped; 0 gives an empty list.
  QZ_TRY(PyValue root, math_isqrt(m));
  QZ_TRY(int64_t top, value_to_i64(root));
  ValueVec ds;
  for (int64_t i = 1; i <= top; ++i) {
    QZ_TRY(PyValue rest, value_mod(m, I(i)));
    if (!value_eq(rest, I(0))) continue;
    QZ_TRY(PyValue co, value_floordiv(m, I(i)));
    add_member(ds, I(i));
    add_member(ds, co);
  }
  return value_sorted(PyValue::list(std::move(ds)), false);
}

namespace {

// Candidates are first tested modulo the prime 2^61 - 1: q^deg * f(p/q) is an integer, and one
// that is not 0 there is not 0. Only the few that pass are evaluated in exact fractions, so a
// constant and a leading coefficient with hundreds of divisors each (several hundred thousand
// candidates) stay within milliseconds.
constexpr uint64_t kPrime = (uint64_t{1} << 61) - 1;

uint64_t fold(uint64_t x) {
  // 2^61 is 1 modulo kPrime, so the bits above 61 are added to the low 61; the sum is below
  // 2·kPrime, so one subtraction finishes.
  x = (x & kPrime) + (x >> 61);
  return x >= kPrime ? x - kPrime : x;
}

uint64_t mul_mod(uint64_t a, uint64_t b) {
  unsigned __int128 x = static_cast<unsigned __int128>(a) * b;
  // The 122-bit product is split the same way: low 61 bits plus the rest, under 2^62, then folded
  // once more.
  return fold((static_cast<uint64_t>(x) & kPrime) + static_cast<uint64_t>(x >> 61));
}

uint64_t residue(int64_t v) {
  // Negatives map to kPrime minus the residue of their magnitude: -3 gives kPrime - 3; negating
  // through uint64 keeps INT64_MIN in range.
  uint64_t m = (v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v)) % kPrime;
  return v < 0 && m != 0 ? kPrime - m : m;
}

Res<uint64_t> residue_of(const PyValue& v) {
  // Values beyond int64 fall back to the runtime's own modulo.
  if (Res<int64_t> small = value_to_i64(v)) return residue(*small);
  QZ_TRY(PyValue m, value_mod(v, I(static_cast<int64_t>(kPrime))));
  QZ_TRY(int64_t r, value_to_i64(m));
  return static_cast<uint64_t>(r);
}

// False when q^deg * f(p/q) is certainly not 0; scaled[i] holds c[i] * q^i.
bool may_vanish(const std::vector<uint64_t>& scaled, uint64_t p) {
  uint64_t acc = scaled[0];
  // Horner in p over scaled[i] = c[i]·q^i gives the sum of c[i]·q^i·p^(deg-i), which is
  // q^deg·f(p/q) modulo kPrime, with c[0] the leading coefficient.
  for (size_t i = 1; i < scaled.size(); ++i) acc = fold(mul_mod(acc, p) + scaled[i]);
  return acc == 0;
}

}  // namespace

Status for_each_rational_root(const PyValue& poly, const std::function<Res<bool>(const PyValue&)>& found) {
  // Candidates are ±p/q with p dividing the constant and q the leading coefficient; a zero
  // constant has no divisors, so no root is reported and the caller must strip zero roots first.
  // The same fraction can come from several pairs (1/1 and 2/2), so found may see a root more than
  // once.
  const ValueVec& c = poly.items();
  std::vector<uint64_t> mod;
  mod.reserve(c.size());
  for (const PyValue& x : c) {
    QZ_TRY(uint64_t r, residue_of(x));
    mod.push_back(r);
  }
  QZ_TRY(PyValue constant, value_int(c.back()));
  QZ_TRY(PyValue leading, value_int(c.front()));
  QZ_TRY(PyValue ps, positive_divisors(constant));
  QZ_TRY(PyValue qs, positive_divisors(leading));
  // For each q the coefficients times its powers, or none when q is too large to reduce.
  std::vector<std::vector<uint64_t>> scaled;
  scaled.reserve(qs.items().size());
  for (const PyValue& q : qs.items()) {
    std::vector<uint64_t>& row = scaled.emplace_back();
    Res<int64_t> q_small = value_to_i64(q);
    // An empty row makes every candidate with this q go straight to the exact test.
    if (!q_small) continue;
    uint64_t q_power = 1;
    for (uint64_t m : mod) {
      row.push_back(mul_mod(m, q_power));
      q_power = mul_mod(q_power, residue(*q_small));
    }
  }
  const PyValue zero = I(0);
  for (const PyValue& p : ps.items()) {
    QZ_TRY(PyValue minus_p, value_neg(p));
    Res<int64_t> p_small = value_to_i64(p);
    for (size_t j = 0; j < qs.items().size(); ++j) {
      const PyValue& q = qs.items()[j];
      for (const PyValue* top : {&p, static_cast<const PyValue*>(&minus_p)}) {
        // Each candidate is charged to the work budget, whichever way it is tested.
        QZ_CHECK(work_step());
        // A nonzero residue proves the candidate is not a root; a zero residue only lets it
        // through to the exact fraction test.
        if (p_small && !scaled[j].empty() && !may_vanish(scaled[j], residue(top == &p ? *p_small : -*p_small)))
          continue;
        PyValue pq[] = {*top, q};
        QZ_TRY(PyValue r, value_fraction(pq));
        QZ_TRY(PyValue v, eval_poly_exact(poly, r));
        if (!value_eq(v, zero)) continue;
        QZ_TRY(bool more, found(r));
        // found returning false ends the whole search early.
        if (!more) return ok_status();
      }
    }
  }
  return ok_status();
}

PyResult find_rational_roots(const PyValue& coefficients) {
  QZ_TRY(ValueVec c, value_to_vec(coefficients));
  ValueVec roots;
  PyValue zero = I(0);
  // Trailing zero coefficients each mean a root at 0; removing them gives a nonzero constant for
  // the divisor search.
  while (c.size() > 1 && value_eq(c.back(), zero)) {
    QZ_TRY(PyValue z, value_fraction(std::span<const PyValue>(&zero, 1)));
    add_member(roots, z);
    c.pop_back();
  }
  if (c.size() > 1) {
    QZ_CHECK(for_each_rational_root(PyValue::list(c), [&roots](const PyValue& r) -> Res<bool> {
      // add_member removes the repeats the search can report before sorting.
      add_member(roots, r);
      return true;
    }));
  }
  return value_sorted(PyValue::set(std::move(roots)), false);
}

PyResult gauss_jordan_solve(const PyValue& augmented) {
  QZ_TRY(PyValue count, value_len(augmented));
  QZ_TRY(int64_t n64, value_to_i64(count));
  const size_t n = static_cast<size_t>(n64);
  QZ_TRY(ValueVec rows, value_to_vec(augmented));
  std::vector<ValueVec> m;
  m.reserve(rows.size());
  for (const PyValue& row : rows) {
    QZ_TRY(ValueVec entries, value_to_vec(row));
    ValueVec exact;
    exact.reserve(entries.size());
    for (const PyValue& v : entries) {
      // Every entry becomes an exact fraction, so elimination carries no rounding and a zero pivot
      // test is exact.
      QZ_TRY(PyValue f, to_exact_fraction(v));
      exact.push_back(std::move(f));
    }
    m.push_back(std::move(exact));
  }
  const PyValue zero = I(0);
  for (size_t col = 0; col < n; ++col) {
    // The pivot is the first nonzero entry at or below the diagonal; n stays as the marker for
    // none.
    size_t pivot = n;
    for (size_t r = col; r < n; ++r) {
      QZ_TRY(PyValue e, at(m[r], col));
      if (!value_eq(e, zero)) {
        pivot = r;
        break;
      }
    }
    if (pivot == n) return refuse("the system has no unique solution (its determinant is 0)");
    std::swap(m[col], m[pivot]);
    // Rows above the pivot are cleared too, leaving a diagonal matrix, so each unknown is its
    // row's constant over its diagonal entry.
    for (size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      QZ_TRY(PyValue e, at(m[r], col));
      if (value_eq(e, zero)) continue;
      QZ_TRY(PyValue f, value_truediv(e, m[col][col]));
      // Rows of unequal length are cut to the shorter one.
      const size_t width = std::min(m[r].size(), m[col].size());
      ValueVec updated;
      updated.reserve(width);
      for (size_t k = 0; k < width; ++k) {
        QZ_TRY(PyValue fb, value_mul(f, m[col][k]));
        QZ_TRY(PyValue a, value_sub(m[r][k], fb));
        updated.push_back(std::move(a));
      }
      m[r] = std::move(updated);
    }
  }
  ValueVec out;
  out.reserve(n);
  for (size_t r = 0; r < n; ++r) {
    QZ_TRY(PyValue constant, at(m[r], n));
    QZ_TRY(PyValue x, value_truediv(constant, m[r][r]));
    out.push_back(std::move(x));
  }
  return PyValue::list(std::move(out));
}

Res<std::array<PyValue, 3>> squared_equation(const PyValue& a, const PyValue& b, const PyValue& c,
                                              const PyValue& d) {
  // Expands (c x + d)^2 = a x + b into c² x² + (2 c d - a) x + (d² - b) = 0, returned in that
  // order.
  QZ_TRY(PyValue cc, value_mul(c, c));
  QZ_TRY(PyValue two_c, value_mul(I(2), c));
  QZ_TRY(PyValue two_cd, value_mul(two_c, d));
  QZ_TRY(PyValue linear, value_sub(two_cd, a));
  QZ_TRY(PyValue dd, value_mul(d, d));
  QZ_TRY(PyValue constant, value_sub(dd, b));
  return std::array<PyValue, 3>{cc, linear, constant};
}

PyResult surd_sign(const PyValue& u, const PyValue& v, const PyValue& w) {
  const PyValue zero = I(0);
  // The value judged is u + v·√w: with no surd part only u decides.
  if (value_eq(v, zero) || value_eq(w, zero)) return sign_of(u);
  // Terms with like signs decide at once.
  QZ_TRY(bool u_non_neg, value_le(zero, u));
  if (u_non_neg) {
    QZ_TRY(bool v_pos, value_lt(zero, v));
    if (v_pos) return I(1);
  }
  QZ_TRY(bool u_non_pos, value_le(u, zero));
  if (u_non_pos) {
    QZ_TRY(bool v_neg, value_lt(v, zero));
    if (v_neg) return value_neg(I(1));
  }
  QZ_TRY(PyValue uu, value_mul(u, u));
  QZ_TRY(PyValue vv, value_mul(v, v));
  QZ_TRY(PyValue vvw, value_mul(vv, w));
  // Opposite signs: the term with the larger square wins. For u = -3, v = 2, w = 2: 9 - 8 = 1 > 0,
  // so the sign of u, -1; equal squares cancel to 0.
  QZ_TRY(PyValue t, value_sub(uu, vvw));
  if (value_eq(t, zero)) return I(0);
  QZ_TRY(bool rational_dominates, value_lt(zero, t));
  return sign_of(rational_dominates ? u : v);
}

}  // namespace corvane
