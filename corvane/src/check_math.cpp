// Arithmetic steps shared by the capability families.
#include "corvane/check_math.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "qz/runtime/methods.hpp"

namespace corvane {

using namespace qz;

PyResult max_of(std::initializer_list<PyValue> values) {
  return value_min_max(std::span<const PyValue>(values.begin(), values.size()), true);
}

PyResult min_of(std::initializer_list<PyValue> values) {
  return value_min_max(std::span<const PyValue>(values.begin(), values.size()), false);
}

// 1.0 goes first so that it wins ties: for scales {1} (an int) the result is the float 1.0.
PyResult max_with_one(std::initializer_list<PyValue> scales) {
  // A few scales in practice: the candidates are kept on the stack.
  constexpr size_t kOnStack = 8;
  // Eight or more scales plus the leading 1.0 would not fit the eight stack slots, so they go to a
  // vector.
  if (scales.size() >= kOnStack) {
    ValueVec all{num(1.0)};
    all.insert(all.end(), scales.begin(), scales.end());
    return value_min_max(all, true);
  }
  PyValue all[kOnStack];
  all[0] = num(1.0);
  std::copy(scales.begin(), scales.end(), all + 1);
  return value_min_max(std::span<const PyValue>(all, scales.size() + 1), true);
}

PyResult abs_diff(const PyValue& a, const PyValue& b) {
  QZ_TRY(PyValue d, value_sub(a, b));
  return value_abs(d);
}

// The floor of the smallest normal double keeps a = b = 0 from dividing by zero (0 / floor = 0);
// for 1e-300 and 2e-300 the gap is 1e-300 / 2e-300 = 0.5.
PyResult rel_gap(const PyValue& a, const PyValue& b) {
  QZ_TRY(PyValue gap, abs_diff(a, b));
  QZ_TRY(PyValue size_a, value_abs(a));
  QZ_TRY(PyValue size_b, value_abs(b));
  QZ_TRY(PyValue scale, max_of({size_a, size_b, num(std::numeric_limits<double>::min())}));
  return value_truediv(gap, scale);
}

double hypotenuse_gap(double h, double x, double y) {
  double size = std::fmax(std::fabs(h), std::fmax(std::fabs(x), std::fabs(y)));
  if (!std::isfinite(size) || !(h != 0)) return std::numeric_limits<double>::quiet_NaN();
  // Dividing by 2^e, with e the exponent of the largest magnitude, puts that magnitude in [1, 2),
  // so no square overflows; h = 5, x = 3 and y = 4 scale by 2^-2 to 1.25, 0.75 and 1 and give 0.
  int e = std::ilogb(size);
  h = std::ldexp(h, -e), x = std::ldexp(x, -e), y = std::ldexp(y, -e);
  return std::fabs((h * h - x * x) - y * y) / (h * h);
}

PyResult mul_add(const PyValue& a, const PyValue& x, const PyValue& b) {
  QZ_TRY(PyValue ax, value_mul(a, x));
  return value_add(ax, b);
}

PyResult as_fraction(const PyValue& x) { return value_fraction(std::span<const PyValue>(&x, 1)); }

PyResult dict_get(const PyValue& dict, const char* key, const PyValue& fallback) {
  const PyValue args[] = {key_str(key), fallback};
  return call_method(dict, "get", args);
}

}  // namespace corvane
