// Capability family: vectors, polar coordinates, conic sections, binomial terms and complex
// numbers. This file holds the rows, the helpers the family shares and the binomial term.
#include <cmath>
#include <limits>

#include "procedures/precalculus_common.hpp"
#include "qz/runtime/methods.hpp"
#include "qz/multiprecision/mpf.hpp"

namespace corvane {

using namespace qz;

// Appends one row per procedure: its name, its parameter names (with defaults where given), the
// procedure, its check and, for most rows, a road function; binomial_coefficient_term,
// complex_arithmetic and de_moivre_power are registered with no road function.
void add_precalculus_rows(std::vector<NativeRow>& rows) {
  rows.push_back({"vector_magnitude_direction", {{"x"}, {"y"}}, proc_vector_magnitude_direction,
                  check_vector_magnitude_direction, road_vector_magnitude_direction});
  rows.push_back({"vector_dot_angle", {{"u"}, {"v"}}, proc_vector_dot_angle, check_vector_dot_angle,
                  road_vector_dot_angle});
  rows.push_back({"rectangular_to_polar", {{"x"}, {"y"}}, proc_rectangular_to_polar, check_rectangular_to_polar,
                  road_rectangular_to_polar});
  rows.push_back({"polar_to_rectangular", {{"r"}, {"theta"}, {"unit"}}, proc_polar_to_rectangular,
                  check_polar_to_rectangular, road_polar_to_rectangular});
  // Only h and k carry default_zero here, so a parabola may be given by orientation and m alone.
  rows.push_back({"parabola_focus_directrix", {{"orientation"}, {"m"}, {"h", default_zero}, {"k", default_zero}},
                  proc_parabola_focus_directrix, check_parabola_focus_directrix, road_parabola_focus_directrix});
  rows.push_back({"ellipse_parameters", {{"h"}, {"k"}, {"A"}, {"B"}}, proc_ellipse_parameters,
                  check_ellipse_parameters, road_ellipse_parameters});
  rows.push_back({"hyperbola_parameters", {{"h"}, {"k"}, {"A"}, {"B"}, {"orientation"}}, proc_hyperbola_parameters,
                  check_hyperbola_parameters, road_hyperbola_parameters});
  rows.push_back({"binomial_coefficient_term", {{"a"}, {"b"}, {"n"}, {"k"}}, proc_binomial_coefficient_term,
                  check_binomial_coefficient_term});
  rows.push_back({"complex_arithmetic", {{"a"}, {"b"}, {"c"}, {"d"}, {"op"}}, proc_complex_arithmetic,
                  check_complex_arithmetic});
  rows.push_back({"complex_modulus_argument", {{"a"}, {"b"}}, proc_complex_modulus_argument,
                  check_complex_modulus_argument, road_complex_modulus_argument});
  rows.push_back({"de_moivre_power", {{"a"}, {"b"}, {"n"}}, proc_de_moivre_power, check_de_moivre_power});
  rows.push_back({"complex_nth_roots", {{"a"}, {"b"}, {"n"}}, proc_complex_nth_roots, check_complex_nth_roots,
                  road_complex_nth_roots});
}

// ---- shared helpers ----

namespace {

// Builds the two-word list into the caller's slot only while the slot is None, so each slot is
// filled once and later calls return what it already holds.
PyValue thread_word_list(const char* first, const char* second, PyValue& slot) {
  if (slot.is_none()) slot = PyValue::list({PyValue::str(first), PyValue::str(second)});
  return slot;
}

}  // namespace

// thread_local gives each thread its own slot; the list is built on that thread's first call and
// never shared across threads.
PyValue angle_unit_words() {
  thread_local PyValue words;
  return thread_word_list("degrees", "radians", words);
}

PyValue orientation_words() {
  thread_local PyValue words;
  return thread_word_list("vertical", "horizontal", words);
}

namespace precalc {

// The two parts go to value_complex as a two-element span, so x is the real part and y the
// imaginary part.
PyResult complex_of(const PyValue& x, const PyValue& y) {
  const PyValue parts[] = {x, y};
  return value_complex(parts);
}

PyResult call1(const PyValue& f, const PyValue& x) { return value_call(f, std::span<const PyValue>(&x, 1)); }

// max_of runs first so its errors propagate. A comparison with NaN is false, so a running maximum
// can pass over a NaN depending on where it sits; the scan afterwards makes any Float NaN win
// outright.
PyResult max_keeping_nan(std::initializer_list<PyValue> values) {
  QZ_TRY(PyValue best, max_of(values));
  for (const PyValue& v : values)
    if (v.is(ValueKind::Float) && std::isnan(v.as_float())) return num(std::numeric_limits<double>::quiet_NaN());
  return best;
}

// Example: x = 1e-3 with refs {0.5} gives 1e-3 / 1 = 1e-3, while refs {200} give 1e-3 / 200 =
// 5e-6.
PyResult abs_over_floor(const PyValue& x, std::initializer_list<PyValue> refs) {
  QZ_TRY(PyValue top, value_abs(x));
  QZ_TRY(PyValue bottom, max_with_one(refs));
  return value_truediv(top, bottom);
}

// Because |y| is never negative, atan2 lands in [0, π]. For example (-1, 0) gives 180 and (0, -2)
// gives 90.
PyResult half_turn_degrees(const PyValue& x, const PyValue& y) {
  // atan2 keeps a small angle's digits, which acos(x / r) loses: x / r rounds to 1.
  QZ_TRY(PyValue size, value_abs(y));
  QZ_TRY(PyValue angle, math_atan2(size, x));
  return math_call("degrees", angle);
}

PyResult square(const PyValue& x) { return value_pow(x, PyValue::integer(2)); }

}  // namespace precalc

// ---- binomial term ----

PyResult proc_binomial_coefficient_term(std::span<const PyValue> args) {
  // a and b may be any finite reals, while n and k are made whole by value_int.
  const PyValue &a = args[0], &b = args[1];
  QZ_CHECK(require_finite_inputs({{"a", a}, {"b", b}}));
  QZ_TRY(PyValue n, value_int(args[2]));
  QZ_TRY(PyValue k, value_int(args[3]));
  const PyValue zero = PyValue::integer(0);
  // k is compared only once n has passed both bounds, so an out-of-range n is refused without
  // looking at k.
  QZ_TRY(bool n_from_zero, value_le(zero, n));
  bool n_in_range = n_from_zero;
  if (n_in_range) {
    QZ_TRY(n_in_range, value_le(n, PyValue::integer(60)));
  }
  bool k_negative = false;
  if (n_in_range) {
    QZ_TRY(k_negative, value_lt(k, zero));
  }
  if (!n_in_range || k_negative) return refuse("n must be a whole number from 0 to 60 and k a whole number >= 0");
  // When k > n the term x^k does not occur in the expansion, so both outputs are 0.0 rather than a
  // refusal.
  QZ_TRY(bool beyond, value_lt(n, k));
  if (beyond) return dict_of({{"coefficient", num(0.0)}, {"binomial", num(0.0)}});
  // The term C(n, k)·A^k·B^(n−k) is formed on exact fractions and rounded once, at the float
  // conversion. For example a = 2, b = 3, n = 3, k = 1 gives 3·2·9 = 54.
  QZ_TRY(PyValue A, to_exact_fraction(a));
  QZ_TRY(PyValue B, to_exact_fraction(b));
  QZ_TRY(PyValue C, math_comb(n, k));
  QZ_TRY(PyValue a_power, value_pow(A, k));
  QZ_TRY(PyValue left, value_mul(C, a_power));
  QZ_TRY(PyValue rest, value_sub(n, k));
  QZ_TRY(PyValue b_power, value_pow(B, rest));
  QZ_TRY(PyValue exact, value_mul(left, b_power));
  QZ_TRY(PyValue coefficient, value_float(exact));
  QZ_TRY(PyValue comb, math_comb(n, k));
  QZ_TRY(PyValue binomial, value_float(comb));
  return dict_of({{"coefficient", coefficient}, {"binomial", binomial}});
}

// Expands (A·x + B)^n term by term and builds Pascal's row n: no formula in common with the procedure.
PyResult check_binomial_coefficient_term(const PyValue& inputs, const PyValue& outputs) {
  // The inputs are reread and converted again, so the check depends only on inputs and outputs.
  QZ_TRY(PyValue n_in, item(inputs, "n"));
  QZ_TRY(PyValue n, value_int(n_in));
  QZ_TRY(PyValue k_in, item(inputs, "k"));
  QZ_TRY(PyValue k, value_int(k_in));
  const PyValue zero = PyValue::integer(0), one = PyValue::integer(1);
  // Starting from Fraction(1) keeps every product with A and B exact.
  QZ_TRY(PyValue unit, value_fraction(std::span<const PyValue>(&one, 1)));
  PyValue P = PyValue::list({unit});
  QZ_TRY(PyValue a_in, item(inputs, "a"));
  QZ_TRY(PyValue A, to_exact_fraction(a_in));
  QZ_TRY(PyValue b_in, item(inputs, "b"));
  QZ_TRY(PyValue B, to_exact_fraction(b_in));
  QZ_TRY(int64_t rounds, value_to_i64(n));
  // After round r, P[i] is the coefficient of x^i in (A·x + B)^r, built as Q[i] = P[i]·B +
  // P[i−1]·A. From [1] this gives [B, A], then [B², 2AB, A²]. A negative n makes no rounds.
  for (int64_t r = 0; r < rounds; ++r) {
    ValueVec Q;
    QZ_TRY(PyValue len, value_len(P));
    QZ_TRY(PyValue stop, value_add(len, one));
    for (int64_t i = 0; i < stop.as_int(); ++i) {
      const PyValue idx = PyValue::integer(i);
      PyValue low = zero, high = zero;
      QZ_TRY(bool has_low, value_lt(idx, len));
      if (has_low) {
        QZ_TRY(PyValue p, value_getitem(P, idx));
        QZ_TRY(low, value_mul(p, B));
      }
      QZ_TRY(bool has_high, value_le(one, idx));
      if (has_high) {
        QZ_TRY(PyValue before, value_sub(idx, one));
        QZ_TRY(PyValue p, value_getitem(P, before));
        QZ_TRY(high, value_mul(p, A));
      }
      QZ_TRY(PyValue sum, value_add(low, high));
      Q.push_back(std::move(sum));
    }
    P = PyValue::list(std::move(Q));
  }
  QZ_TRY(PyValue P_len, value_len(P));
  // If k lies past the last index, the term counts as an exact 0.
  QZ_TRY(bool has_term, value_lt(k, P_len));
  PyValue T;
  if (has_term) {
    QZ_TRY(T, value_getitem(P, k));
  } else {
    QZ_TRY(T, value_fraction(std::span<const PyValue>(&zero, 1)));
  }
  PyValue R = PyValue::list({one});
  for (int64_t r = 0; r < rounds; ++r) {
    // Adding lists concatenates them, so [0] + R and R + [0] are R shifted by one place. Summing
    // them elementwise gives the next row of Pascal's triangle: [1] → [1, 1] → [1, 2, 1].
    QZ_TRY(PyValue left, value_add(PyValue::list({zero}), R));
    QZ_TRY(PyValue right, value_add(R, PyValue::list({zero})));
    ValueVec next;
    for (size_t i = 0; i < left.items().size(); ++i) {
      QZ_TRY(PyValue s, value_add(left.items()[i], right.items()[i]));
      next.push_back(std::move(s));
    }
    R = PyValue::list(std::move(next));
  }
  QZ_TRY(PyValue coefficient, item(outputs, "coefficient"));
  QZ_TRY(PyValue t_float, value_float(T));
  QZ_TRY(PyValue d1, rel_diff(coefficient, t_float));
  // R has n + 1 entries, so it is indexed only when k ≤ n; otherwise 0 is expected.
  QZ_TRY(bool in_row, value_le(k, n));
  PyValue E = zero;
  if (in_row) {
    QZ_TRY(E, value_getitem(R, k));
  }
  QZ_TRY(PyValue binomial, item(outputs, "binomial"));
  QZ_TRY(PyValue d2, rel_diff(binomial, E));
  // The two relative differences add, so an error in either output raises the score.
  return value_add(d1, d2);
}

}  // namespace corvane
