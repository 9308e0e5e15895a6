// Combinations and permutations, computed exactly and reported as floats.
#include <cmath>
#include <cstdint>
#include <string>

#include "corvane/check_math.hpp"
#include "corvane/native.hpp"
#include "qz/runtime/format.hpp"
#include "qz/runtime/math.hpp"

namespace corvane {

using namespace qz;

namespace {

// The largest n whose factorial fits in a double (170! ≈ 7.26e306); one per thread.
PyResult counting_max_n() {
  thread_local const PyResult bound = PyValue::integer(170);
  return bound;
}

// int(x) when float(x) is a whole number >= 0, else a refusal naming it.
PyResult require_whole_count(const PyValue& x, const char* name) {
  auto refusal = [&]() -> PyResult {
    QZ_TRY(PyValue label, value_format(text(name), ""));
    return refuse(label.text() + " must be a whole number >= 0");
  };
  QZ_TRY(PyValue f, value_float(x));
  QZ_TRY(PyValue truncated, value_int(f));
  if (!value_eq(f, truncated)) return refusal();
  QZ_TRY(PyValue again, value_float(x));
  QZ_TRY(bool negative, value_lt(again, PyValue::integer(0)));
  if (negative) return refusal();
  QZ_TRY(PyValue whole, value_float(x));
  return value_int(whole);
}

PyResult proc_counting_choices(std::span<const PyValue> args) {
  QZ_TRY(PyValue n, require_whole_count(args[0], "n"));
  QZ_TRY(PyValue k, require_whole_count(args[1], "k"));
  QZ_TRY(bool k_too_big, value_lt(n, k));
  if (k_too_big) return refuse("k must not exceed n");
  QZ_TRY(PyValue bound, counting_max_n());
  QZ_TRY(bool n_too_big, value_lt(bound, n));
  if (n_too_big) {
    QZ_TRY(PyValue digits, value_format(bound, ""));
    return refuse("n must be at most " + digits.text() + " (the result would not fit in a floating-point number)");
  }
  QZ_TRY(PyValue comb, math_comb(n, k));
  QZ_TRY(PyValue combinations, value_float(comb));
  QZ_TRY(PyValue perm, math_perm(n, k));
  QZ_TRY(PyValue permutations, value_float(perm));
  return dict_of({{"combinations", combinations}, {"permutations", permutations}});
}

// |a − b| / max(1, |b|): exact on ints and Fractions.
PyResult relative_error(std::span<const PyValue> args) {
  const PyValue &a = args[0], &b = args[1];
  QZ_TRY(PyValue miss, abs_diff(a, b));
  QZ_TRY(PyValue size, value_abs(b));
  PyValue cands[] = {PyValue::integer(1), size};
  QZ_TRY(PyValue scale, value_min_max(cands, true));
  return value_truediv(miss, scale);
}

PyResult check_counting_choices(const PyValue& in, const PyValue& out) {
  const PyValue rel = PyValue::function(relative_error);
  QZ_TRY(PyValue n_in, item(in, "n"));
  QZ_TRY(PyValue n, value_int(n_in));
  QZ_TRY(PyValue k_in, item(in, "k"));
  QZ_TRY(PyValue k, value_int(k_in));
  QZ_TRY(PyValue c_out, item(out, "combinations"));
  QZ_TRY(PyValue c, value_fraction(std::span<const PyValue>(&c_out, 1)));
  QZ_TRY(PyValue p_out, item(out, "permutations"));
  QZ_TRY(PyValue p, value_fraction(std::span<const PyValue>(&p_out, 1)));
  // C(n, k)·k! = P(n, k)
  QZ_TRY(PyValue k_fact, math_factorial(k));
  QZ_TRY(PyValue c_k_fact, value_mul(c, k_fact));
  PyValue first[] = {c_k_fact, p};
  QZ_TRY(PyValue r1, value_call(rel, first));
  // P(n, k)·(n − k)! = n!
  QZ_TRY(PyValue rest, value_sub(n, k));
  QZ_TRY(PyValue rest_fact, math_factorial(rest));
  QZ_TRY(PyValue p_rest_fact, value_mul(p, rest_fact));
  QZ_TRY(PyValue n_fact, math_factorial(n));
  PyValue second[] = {p_rest_fact, n_fact};
  QZ_TRY(PyValue r2, value_call(rel, second));
  PyValue both[] = {r1, r2};
  return value_min_max(both, true);
}

// Up to n = 18 every factorial is below 2^53: C(n, k) and P(n, k) are exact doubles, so are
// the check's products, and its residual is 0.
bool road_counting_choices(const RoadInputs& in, FloatAnswer& a) {
  a.steps = 14;
  const double n = in.x[0], k = in.x[1];
  // Whole numbers, 0 <= k <= n <= 18; the runtime refuses or computes every other request.
  if (in.none[0] || in.none[1] || !(0.0 <= k && k <= n && n <= 18.0) || n != std::trunc(n) || k != std::trunc(k))
    return false;
  const uint64_t top = static_cast<uint64_t>(n), chosen = static_cast<uint64_t>(k);
  uint64_t permutations = 1, k_factorial = 1;
  for (uint64_t i = 0; i < chosen; ++i) {
    permutations *= top - i;
    k_factorial *= i + 1;
  }
  a.put("combinations", static_cast<double>(permutations / k_factorial));
  a.put("permutations", static_cast<double>(permutations));
  a.residual = 0.0;
  return true;
}

}  // namespace

void add_counting_rows(std::vector<NativeRow>& rows) {
  rows.push_back(
      {"counting_choices", {{"n"}, {"k"}}, proc_counting_choices, check_counting_choices, road_counting_choices});
}

}  // namespace corvane
